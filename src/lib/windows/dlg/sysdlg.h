// System dialogs as requests: start a file, folder or colour dialog, poll
// its state, take the chosen paths or colour, mark the request handled. The
// dialogs run to their end inside the start operations. `sysdlg` is the
// interface the application calls; `sysdlg_backend` holds the state; the
// `dialog` operations are a direct synchronous interface over the same
// dialog programs.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "lib/windows/dlg/dialogos.h"

namespace sysdlg_backend {

struct DialogRequest {
  uint32_t dlg_state;  // 0 idle, 2 done, 3 canceled, 4 failed
  uint32_t dlg_kind;   // 1 files, 2 folder, 3 colour
  rt::RtBuf dlg_bytes;
  uint64_t dlg_path_offset[256];
  uint64_t dlg_path_length[256];
  uint64_t dlg_path_count;
  uint32_t dlg_colour;
};

DialogRequest* request();
bool sd_native();
bool sd_begin_files(bool several, const uint8_t* accept, uint64_t an, const uint8_t* folder,
                    uint64_t fn);
bool sd_begin_folder(const uint8_t* folder, uint64_t fn);
bool sd_begin_color(uint32_t initial);
bool sd_pending();
uint32_t sd_poll();
uint32_t sd_kind();
void sd_done();
void sd_abort();
uint64_t sd_path_n();
uint64_t sd_path(uint64_t index, uint8_t* buffer, uint64_t capacity);
uint32_t sd_color();
bool sd_helper_requested(uint64_t);
int64_t sd_helper_main(uint64_t);
void reset_result();
uint32_t status_of(dialogos::DialogStatus st);
void take_paths(const uint8_t* out, uint64_t n);

}  // namespace sysdlg_backend

namespace sysdlg {

// The interface the application calls: the operations of sysdlg_backend.
using sysdlg_backend::sd_abort;
using sysdlg_backend::sd_begin_color;
using sysdlg_backend::sd_begin_files;
using sysdlg_backend::sd_begin_folder;
using sysdlg_backend::sd_color;
using sysdlg_backend::sd_done;
using sysdlg_backend::sd_kind;
using sysdlg_backend::sd_native;
using sysdlg_backend::sd_path;
using sysdlg_backend::sd_path_n;
using sysdlg_backend::sd_pending;
using sysdlg_backend::sd_poll;

}  // namespace sysdlg

namespace dialog {

using dialogos::DialogStatus;
using dialogos::Text;

struct FontResult {
  uint32_t size;
  bool bold;
  bool italic;
};

Text backend_name();
Text status_name(DialogStatus st);
DialogStatus open_file(Text title, Text folder, Text filters, rt::RtBuf* out);
DialogStatus open_files(Text title, Text folder, Text filters, rt::RtBuf* out);
DialogStatus save_file(Text title, Text folder, Text name, Text filters, rt::RtBuf* out);
DialogStatus pick_folder(Text title, Text folder, rt::RtBuf* out);
DialogStatus pick_color(Text title, uint32_t initial, uint32_t* out);
DialogStatus pick_font(Text title, Text family, uint32_t size, rt::RtBuf* out_family,
                       FontResult* out);
DialogStatus message(int32_t kind, Text title, Text text, int32_t buttons, int32_t* answer);
DialogStatus confirm(Text title, Text text, bool* yes);

}  // namespace dialog
