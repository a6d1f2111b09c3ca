// System dialog requests and the direct dialog interface (see sysdlg.h).
#include "lib/windows/dlg/sysdlg.h"

#include <cstring>

#include "lib/windows/standin/sdfilter_standin.h"

namespace sysdlg_backend {

static DialogRequest g_req;

DialogRequest* request() {
  return &g_req;
}

using dialogos::Text;

void reset_result() {
  g_req.dlg_bytes.len = 0;
  g_req.dlg_path_count = 0;
  g_req.dlg_colour = 0;
}

uint32_t status_of(dialogos::DialogStatus st) {
  if (st == 0) return 2;
  if (st == 1) return 3;
  return 4;
}

void take_paths(const uint8_t* out, uint64_t n) {
  uint64_t start = 0;
  for (uint64_t i = 0; i <= n; ++i) {
    if (i < n && out[i] != '\n') continue;
    uint64_t len = i - start;
    if (len > 0 && g_req.dlg_path_count < 256) {
      g_req.dlg_path_offset[g_req.dlg_path_count] = g_req.dlg_bytes.len;
      g_req.dlg_path_length[g_req.dlg_path_count] = len;
      rt::buf_push_bytes(&g_req.dlg_bytes, out + start, len);
      ++g_req.dlg_path_count;
    }
    start = i + 1;
  }
  if (g_req.dlg_path_count == 0) g_req.dlg_state = 3;
}

bool sd_native() {
  Text n = dialogos::os_name();
  return !(n.n == 4 && memcmp(n.p, "none", 4) == 0);
}

static bool run_paths(uint32_t kind, dialogos::FileDialogMode mode, const char* title, Text filters,
                      Text folder) {
  rt::RtBuf out;
  rt::buf_new(&out);
  dialogos::DialogStatus st =
      dialogos::os_file(mode, dialogos::view(title), folder, Text{nullptr, 0}, filters, &out);
  g_req.dlg_kind = kind;
  g_req.dlg_state = status_of(st);
  if (g_req.dlg_state == 2) take_paths(out.data, out.len);
  rt::buf_free(&out);
  return g_req.dlg_state != 4;
}

bool sd_begin_files(bool several, const uint8_t* accept, uint64_t an, const uint8_t* folder,
                    uint64_t fn) {
  reset_result();
  if (dialogos::choose() == 0) return false;
  rt::RtBuf filters;
  rt::buf_new(&filters);
  sdfilter::accept_to_filters(accept, an, &filters);
  bool r = run_paths(1, several ? 1 : 0, several ? "Dateien w\xC3\xA4hlen" : "Datei w\xC3\xA4hlen",
                     Text{filters.data, filters.len}, Text{folder, fn});
  rt::buf_free(&filters);
  return r;
}

bool sd_begin_folder(const uint8_t* folder, uint64_t fn) {
  reset_result();
  if (dialogos::choose() == 0) return false;
  return run_paths(2, 3, "Ordner w\xC3\xA4hlen", Text{nullptr, 0}, Text{folder, fn});
}

bool sd_begin_color(uint32_t initial) {
  reset_result();
  if (dialogos::choose() == 0) return false;
  uint32_t c = 0;
  dialogos::DialogStatus st =
      dialogos::os_color(dialogos::view("Farbe w\xC3\xA4hlen"), initial & 0xFFFFFF, &c);
  g_req.dlg_kind = 3;
  g_req.dlg_state = status_of(st);
  if (g_req.dlg_state == 2) g_req.dlg_colour = c;
  return g_req.dlg_state != 4;
}

bool sd_pending() {
  return false;
}
uint32_t sd_poll() {
  return g_req.dlg_state;
}
uint32_t sd_kind() {
  return g_req.dlg_kind;
}
void sd_done() {
  g_req.dlg_state = 0;
}
void sd_abort() {
  g_req.dlg_state = 0;
  reset_result();
}
uint64_t sd_path_n() {
  return g_req.dlg_path_count;
}

uint64_t sd_path(uint64_t index, uint8_t* buffer, uint64_t capacity) {
  if (index >= g_req.dlg_path_count) return 0;
  uint64_t len = g_req.dlg_path_length[index];
  if (len + 1 > capacity) return 0;
  memcpy(buffer, g_req.dlg_bytes.data + g_req.dlg_path_offset[index], len);
  buffer[len] = 0;
  return len;
}

uint32_t sd_color() {
  return g_req.dlg_colour;
}
bool sd_helper_requested(uint64_t) {
  return false;
}
int64_t sd_helper_main(uint64_t) {
  return 0;
}

}  // namespace sysdlg_backend

namespace dialog {

Text backend_name() {
  return dialogos::os_name();
}

Text status_name(DialogStatus st) {
  switch (st) {
    case 0:
      return dialogos::view("ok");
    case 1:
      return dialogos::view("canceled");
    case 2:
      return dialogos::view("no backend");
    default:
      return dialogos::view("failed");
  }
}

static const Text kNone{nullptr, 0};

DialogStatus open_file(Text title, Text folder, Text filters, rt::RtBuf* out) {
  return dialogos::os_file(0, title, folder, kNone, filters, out);
}
DialogStatus open_files(Text title, Text folder, Text filters, rt::RtBuf* out) {
  return dialogos::os_file(1, title, folder, kNone, filters, out);
}
DialogStatus save_file(Text title, Text folder, Text name, Text filters, rt::RtBuf* out) {
  return dialogos::os_file(2, title, folder, name, filters, out);
}
DialogStatus pick_folder(Text title, Text folder, rt::RtBuf* out) {
  return dialogos::os_file(3, title, folder, kNone, kNone, out);
}
DialogStatus pick_color(Text title, uint32_t initial, uint32_t* out) {
  uint32_t c = 0;
  DialogStatus st = dialogos::os_color(title, initial & 0xFFFFFF, &c);
  if (st == 0) *out = c;
  return st;
}
DialogStatus pick_font(Text title, Text family, uint32_t size, rt::RtBuf* out_family,
                       FontResult* out) {
  uint32_t sz = 0;
  dialogos::FontStyle style = 0;
  DialogStatus st = dialogos::os_font(title, family, size, out_family, &sz, &style);
  if (st == 0) *out = FontResult{sz, (style & 1) != 0, (style & 2) != 0};
  return st;
}

DialogStatus message(int32_t kind, Text title, Text text, int32_t buttons, int32_t* answer) {
  if (kind < 0 || kind > 3 || buttons < 0 || buttons > 3) return 3;
  dialogos::MessageAnswer a = 0;
  DialogStatus st;
  switch (dialogos::choose()) {
    case 1:
      st = dialogos::zenity_message(kind, title, text, buttons, &a);
      break;
    case 2:
      st = dialogos::kdialog_message(kind, title, text, buttons, &a);
      break;
    case 3:
      st = dialogos::service_message(kind, title, text, buttons, &a);
      break;
    default:
      return 2;
  }
  if (st == 0) *answer = a;
  return st;
}

DialogStatus confirm(Text title, Text text, bool* yes) {
  int32_t a = 0;
  DialogStatus st = message(1, title, text, 2, &a);
  if (st == 0) *yes = a == 3;
  return st;
}

}  // namespace dialog
