// Dialog programs (see dialogos.h).
#include "lib/windows/dlg/dialogos.h"

#include <cstring>

#include "lib/gc/heap.h"
#include "lib/windows/dlg/dialogproto.h"
#include "std/sys/env.h"

namespace dialogos {

Text view(const char* s) {
  return Text{reinterpret_cast<const uint8_t*>(s), strlen(s)};
}
void push_s(rt::RtBuf* out, Text t) {
  if (t.n) rt::buf_push_bytes(out, t.p, t.n);
}

static Text text_of(const rt::RtBuf& b) {
  return Text{b.data, b.len};
}
static bool eq(Text t, const char* s) {
  uint64_t n = strlen(s);
  return t.n == n && (n == 0 || memcmp(t.p, s, n) == 0);
}

// The value of an environment variable, empty when unset or empty. The
// string is a collected record held only in this frame's callers' locals.
static Text env_text(const char* name) {
  rt::GcStr* v = env::get(reinterpret_cast<const uint8_t*>(name), strlen(name));
  if (!v) return Text{nullptr, 0};
  return Text{v->bytes, v->len};
}

bool has_session() {
  return env_text("DISPLAY").n > 0 || env_text("WAYLAND_DISPLAY").n > 0;
}

bool on_path(Text program) {
  rt::RtBuf b;
  rt::buf_new(&b);
  bool found = env::find_executable(program.p, program.n, &b);
  rt::buf_free(&b);
  return found;
}

bool has_sub(Text hay, Text needle) {
  if (needle.n > hay.n) return false;
  for (uint64_t i = 0; i + needle.n <= hay.n; ++i) {
    if (memcmp(hay.p + i, needle.p, needle.n) == 0) return true;
  }
  return false;
}

DialogBackend choose() {
  Text kd = env_text("KOLM_DIALOG");
  if (eq(kd, "none")) return 0;
  if (!has_session()) return 0;
  rt::RtBuf svc;
  rt::buf_new(&svc);
  DialogBackend r = 0;
  if (kd.n > 0) {
    if (eq(kd, "zenity") && on_path(view("zenity"))) r = 1;
    if (eq(kd, "kdialog") && on_path(view("kdialog"))) r = 2;
    if (eq(kd, "service") && service_exe(&svc)) r = 3;
  } else if (has_sub(env_text("XDG_CURRENT_DESKTOP"), view("KDE")) && on_path(view("kdialog"))) {
    r = 2;
  } else if (on_path(view("zenity"))) {
    r = 1;
  } else if (on_path(view("kdialog"))) {
    r = 2;
  } else if (service_exe(&svc)) {
    r = 3;
  }
  rt::buf_free(&svc);
  return r;
}

Text os_name() {
  switch (choose()) {
    case 1:
      return view("zenity");
    case 2:
      return view("kdialog");
    case 3:
      return view("fui");
    default:
      return view("none");
  }
}

static void arg(process::ProcCommand* cmd, Text t) {
  process::add_arg(cmd, t.p, t.n);
}

void arg_kv(process::ProcCommand* cmd, Text key, Text value) {
  rt::RtBuf b;
  rt::buf_new(&b);
  push_s(&b, key);
  push_s(&b, value);
  process::add_arg(cmd, b.data, b.len);
  rt::buf_free(&b);
}

int64_t run_helper(process::ProcCommand* cmd, rt::RtBuf* out) {
  if (cmd->invalid) return -1;
  rt::RtBuf err;
  rt::buf_new(&err);
  process::RunResult r = process::run_io(cmd, nullptr, 0, out, &err, 86400000);
  rt::buf_free(&err);
  if (r.status != process::ProcError::None) return -1;
  return static_cast<int64_t>(static_cast<uint32_t>(r.code));
}

void chomp(rt::RtBuf* b) {
  if (b->len > 0 && b->data[b->len - 1] == '\n') {
    --b->len;
    if (b->len > 0 && b->data[b->len - 1] == '\r') --b->len;
  }
}

DialogStatus plain_status(int32_t code) {
  if (code == 0) return kOk;
  if (code == 1) return kCanceled;
  return kFailed;
}

// Walks a filter list name|patterns|name|patterns; emit(name, patterns)
// for each filter with a name or patterns. `lead` puts a space before the
// first pattern.
template <typename Emit>
static void walk_filters(Text filters, bool lead, Emit emit) {
  rt::RtBuf name, pats;
  rt::buf_new(&name);
  rt::buf_new(&pats);
  bool in_name = true;
  for (uint64_t i = 0; i <= filters.n; ++i) {
    bool end = i == filters.n;
    uint8_t c = end ? '|' : filters.p[i];
    if (in_name && c == '|' && !end) {
      in_name = false;
      continue;
    }
    if (in_name && !end) {
      rt::buf_push(&name, c);
      continue;
    }
    if (!in_name && !end && c != '|') {
      if (c == ';') {
        rt::buf_push(&pats, ' ');
      } else {
        if (lead && pats.len == 0) rt::buf_push(&pats, ' ');
        rt::buf_push(&pats, c);
      }
      continue;
    }
    if (name.len || pats.len) emit(text_of(name), text_of(pats));
    name.len = 0;
    pats.len = 0;
    in_name = true;
  }
  rt::buf_free(&name);
  rt::buf_free(&pats);
}

void filter_zenity(process::ProcCommand* cmd, Text filters) {
  walk_filters(filters, true, [&](Text name, Text pats) {
    rt::RtBuf b;
    rt::buf_new(&b);
    push_s(&b, view("--file-filter="));
    push_s(&b, name);
    push_s(&b, view(" |"));
    push_s(&b, pats);
    process::add_arg(cmd, b.data, b.len);
    rt::buf_free(&b);
  });
}

void filter_kdialog(Text filters, rt::RtBuf* out) {
  bool first = true;
  walk_filters(filters, false, [&](Text name, Text pats) {
    if (!first) rt::buf_push(out, '\n');
    first = false;
    push_s(out, pats);
    rt::buf_push(out, '|');
    push_s(out, name);
  });
}

void put_hex2(rt::RtBuf* out, uint8_t byte) {
  static const char kHex[] = "0123456789abcdef";
  rt::buf_push(out, static_cast<uint8_t>(kHex[byte >> 4]));
  rt::buf_push(out, static_cast<uint8_t>(kHex[byte & 15]));
}

void hex6(uint32_t c, rt::RtBuf* out) {
  rt::buf_push(out, '#');
  put_hex2(out, static_cast<uint8_t>(c >> 16));
  put_hex2(out, static_cast<uint8_t>(c >> 8));
  put_hex2(out, static_cast<uint8_t>(c));
}

bool parse_color(uint32_t* out, Text t) {
  uint64_t i = 0;
  while (i < t.n && (t.p[i] == ' ' || t.p[i] == '\n')) ++i;
  if (i < t.n && t.p[i] == '#') {
    ++i;
    int32_t d[16];
    uint64_t k = 0;
    while (i < t.n && k < 16 && dialogproto::hex_digit(t.p[i]) >= 0)
      d[k++] = dialogproto::hex_digit(t.p[i++]);
    uint32_t r, g, b;
    if (k == 6 || k == 8) {
      r = static_cast<uint32_t>(d[0] * 16 + d[1]);
      g = static_cast<uint32_t>(d[2] * 16 + d[3]);
      b = static_cast<uint32_t>(d[4] * 16 + d[5]);
    } else if (k == 12 || k == 16) {
      const uint64_t step = 4;  // four digits a channel; its first two count
      r = static_cast<uint32_t>(d[0] * 16 + d[1]);
      g = static_cast<uint32_t>(d[step] * 16 + d[step + 1]);
      b = static_cast<uint32_t>(d[2 * step] * 16 + d[2 * step + 1]);
    } else {
      return false;
    }
    *out = (r << 16) | (g << 8) | b;
    return true;
  }
  if (t.n - i < 4 || memcmp(t.p + i, "rgb", 3) != 0) return false;
  while (i < t.n && t.p[i] != '(') ++i;
  if (i >= t.n) return false;
  ++i;
  uint32_t v[3];
  for (int c = 0; c < 3; ++c) {
    while (i < t.n && t.p[i] == ' ') ++i;
    uint64_t digits = 0;
    uint64_t value = 0;
    while (i < t.n && t.p[i] >= '0' && t.p[i] <= '9') {
      if (value <= 255) value = value * 10 + (t.p[i] - '0');
      ++digits;
      ++i;
    }
    if (digits == 0 || value > 255) return false;
    while (i < t.n && t.p[i] == ' ') ++i;
    if (c < 2) {
      if (i >= t.n || t.p[i] != ',') return false;
      ++i;
    }
    v[c] = static_cast<uint32_t>(value);
  }
  *out = (v[0] << 16) | (v[1] << 8) | v[2];
  return true;
}

bool word_is_style(Text w) {
  static const char* kWords[] = {"Bold",       "Italic",    "Oblique",        "Regular",
                                 "Normal",     "Medium",    "Light",          "Semi-Bold",
                                 "Semi-Light", "Heavy",     "Ultra-Bold",     "Book",
                                 "Roman",      "Condensed", "Semi-Condensed", "Expanded"};
  for (const char* s : kWords) {
    if (eq(w, s)) return true;
  }
  return false;
}

bool parse_font(Text t, rt::RtBuf* family, uint32_t* size, FontStyle* style) {
  Text words[24];
  uint64_t n = 0;
  uint64_t i = 0;
  while (i < t.n && n < 24) {
    while (i < t.n && (t.p[i] == ' ' || t.p[i] == '\n')) ++i;
    uint64_t start = i;
    while (i < t.n && t.p[i] != ' ' && t.p[i] != '\n') ++i;
    if (i > start) words[n++] = Text{t.p + start, i - start};
  }
  if (n == 0) return false;
  uint32_t sz = 0;
  if (n >= 2) {
    Text last = words[n - 1];
    uint64_t dots = 0, digits = 0;
    bool only = true;
    for (uint64_t k = 0; k < last.n; ++k) {
      if (last.p[k] == '.') {
        ++dots;
      } else if (last.p[k] >= '0' && last.p[k] <= '9') {
        ++digits;
      } else {
        only = false;
      }
    }
    if (only && dots <= 1 && digits > 0) {
      uint64_t whole = 0;
      uint64_t k = 0;
      for (; k < last.n && last.p[k] != '.'; ++k) {
        whole = whole * 10 + (last.p[k] - '0');
        if (whole > 0xFFFFFFFFull) whole = 0xFFFFFFFFull;  // clamped; never ends the program
      }
      if (k + 1 < last.n && last.p[k + 1] >= '5' && whole < 0xFFFFFFFFull) ++whole;
      sz = static_cast<uint32_t>(whole);
      --n;
    }
  }
  FontStyle st = 0;
  while (n >= 2 && word_is_style(words[n - 1])) {
    Text w = words[n - 1];
    if (eq(w, "Bold") || eq(w, "Semi-Bold") || eq(w, "Heavy") || eq(w, "Ultra-Bold")) st |= 1;
    if (eq(w, "Italic") || eq(w, "Oblique")) st |= 2;
    --n;
  }
  for (uint64_t k = 0; k < n; ++k) {
    if (k) rt::buf_push(family, ' ');
    push_s(family, words[k]);
  }
  *size = sz;
  *style = st;
  return true;
}

// Runs a text dialog and, on ok, leaves the answer without its line end.
static DialogStatus text_answer(process::ProcCommand* cmd, rt::RtBuf* answer) {
  int64_t code = run_helper(cmd, answer);
  process::command_free(cmd);
  DialogStatus st = plain_status(static_cast<int32_t>(code));
  if (st == kOk) {
    chomp(answer);
    if (answer->len == 0) st = kCanceled;
  }
  return st;
}

static void start_path(Text folder, Text name, rt::RtBuf* out) {
  push_s(out, folder);
  if (name.n) {
    if (folder.n && folder.p[folder.n - 1] != '/') rt::buf_push(out, '/');
    push_s(out, name);
  }
}

DialogStatus zenity_file(FileDialogMode mode, Text title, Text folder, Text name, Text filters,
                         rt::RtBuf* out) {
  process::ProcCommand cmd = process::command(reinterpret_cast<const uint8_t*>("zenity"), 6);
  arg(&cmd, view("--file-selection"));
  if (title.n) arg_kv(&cmd, view("--title="), title);
  if (mode == 1) {
    arg(&cmd, view("--multiple"));
    arg(&cmd, view("--separator=\n"));
  } else if (mode == 2) {
    arg(&cmd, view("--save"));
    arg(&cmd, view("--confirm-overwrite"));
  } else if (mode == 3) {
    arg(&cmd, view("--directory"));
  }
  if (folder.n || name.n) {
    rt::RtBuf p;
    rt::buf_new(&p);
    push_s(&p, folder);
    if (folder.n && folder.p[folder.n - 1] != '/') rt::buf_push(&p, '/');
    push_s(&p, name);
    arg_kv(&cmd, view("--filename="), text_of(p));
    rt::buf_free(&p);
  }
  if (mode <= 2) filter_zenity(&cmd, filters);
  rt::RtBuf answer;
  rt::buf_new(&answer);
  DialogStatus st = text_answer(&cmd, &answer);
  if (st == kOk) push_s(out, text_of(answer));
  rt::buf_free(&answer);
  return st;
}

DialogStatus kdialog_file(FileDialogMode mode, Text title, Text folder, Text name, Text filters,
                          rt::RtBuf* out) {
  process::ProcCommand cmd = process::command(reinterpret_cast<const uint8_t*>("kdialog"), 7);
  if (title.n) {
    arg(&cmd, view("--title"));
    arg(&cmd, title);
  }
  switch (mode) {
    case 0:
      arg(&cmd, view("--getopenfilename"));
      break;
    case 1:
      arg(&cmd, view("--multiple"));
      arg(&cmd, view("--separate-output"));
      arg(&cmd, view("--getopenfilename"));
      break;
    case 2:
      arg(&cmd, view("--getsavefilename"));
      break;
    default:
      arg(&cmd, view("--getexistingdirectory"));
      break;
  }
  rt::RtBuf p;
  rt::buf_new(&p);
  start_path(folder, name, &p);
  if (p.len == 0) rt::buf_push(&p, '.');
  arg(&cmd, text_of(p));
  rt::buf_free(&p);
  if (mode <= 2 && filters.n) {
    rt::RtBuf f;
    rt::buf_new(&f);
    filter_kdialog(filters, &f);
    arg(&cmd, text_of(f));
    rt::buf_free(&f);
  }
  rt::RtBuf answer;
  rt::buf_new(&answer);
  DialogStatus st = text_answer(&cmd, &answer);
  if (st == kOk) push_s(out, text_of(answer));
  rt::buf_free(&answer);
  return st;
}

static DialogStatus service_color(Text title, uint32_t initial, uint32_t* out);
static DialogStatus service_font(Text title, Text family, uint32_t size, rt::RtBuf* out_family,
                                 uint32_t* out_size, FontStyle* out_style);

DialogStatus os_file(FileDialogMode mode, Text title, Text folder, Text name, Text filters,
                     rt::RtBuf* out) {
  switch (choose()) {
    case 1:
      return zenity_file(mode, title, folder, name, filters, out);
    case 2:
      return kdialog_file(mode, title, folder, name, filters, out);
    case 3:
      return service_file(mode, title, folder, name, filters, out);
    default:
      return kNoBackend;
  }
}

DialogStatus os_color(Text title, uint32_t initial, uint32_t* out) {
  DialogBackend b = choose();
  if (b == 0) return kNoBackend;
  if (b == 3) return service_color(title, initial, out);
  rt::RtBuf hex;
  rt::buf_new(&hex);
  hex6(initial & 0xFFFFFF, &hex);
  process::ProcCommand cmd;
  if (b == 1) {
    cmd = process::command(reinterpret_cast<const uint8_t*>("zenity"), 6);
    arg(&cmd, view("--color-selection"));
    if (title.n) arg_kv(&cmd, view("--title="), title);
    arg_kv(&cmd, view("--color="), text_of(hex));
  } else {
    cmd = process::command(reinterpret_cast<const uint8_t*>("kdialog"), 7);
    if (title.n) {
      arg(&cmd, view("--title"));
      arg(&cmd, title);
    }
    arg(&cmd, view("--getcolor"));
    arg(&cmd, view("--default"));
    arg(&cmd, text_of(hex));
  }
  rt::buf_free(&hex);
  rt::RtBuf answer;
  rt::buf_new(&answer);
  DialogStatus st = text_answer(&cmd, &answer);
  if (st == kOk) {
    uint32_t c;
    if (parse_color(&c, text_of(answer))) {
      *out = c;
    } else {
      st = kFailed;
    }
  }
  rt::buf_free(&answer);
  return st;
}

DialogStatus os_font(Text title, Text family, uint32_t size, rt::RtBuf* out_family,
                     uint32_t* out_size, FontStyle* out_style) {
  DialogBackend b = choose();
  if (b == 3) return service_font(title, family, size, out_family, out_size, out_style);
  if (b != 1) return kNoBackend;
  process::ProcCommand cmd = process::command(reinterpret_cast<const uint8_t*>("zenity"), 6);
  arg(&cmd, view("--font-selection"));
  if (title.n) arg_kv(&cmd, view("--title="), title);
  rt::RtBuf answer;
  rt::buf_new(&answer);
  DialogStatus st = text_answer(&cmd, &answer);
  if (st == kOk) {
    rt::RtBuf fam;
    rt::buf_new(&fam);
    uint32_t sz;
    FontStyle style;
    if (parse_font(text_of(answer), &fam, &sz, &style)) {
      push_s(out_family, text_of(fam));
      *out_size = sz;
      *out_style = style;
    } else {
      st = kFailed;
    }
    rt::buf_free(&fam);
  }
  rt::buf_free(&answer);
  return st;
}

DialogStatus zenity_message(MessageLevel level, Text title, Text text, MessageButtons buttons,
                            MessageAnswer* out) {
  process::ProcCommand cmd = process::command(reinterpret_cast<const uint8_t*>("zenity"), 6);
  if (buttons == 0) {
    arg(&cmd, view(level == 3 ? "--error" : level == 2 ? "--warning" : "--info"));
  } else if (buttons == 1) {
    arg(&cmd, view("--question"));
    arg(&cmd, view("--ok-label=OK"));
    arg(&cmd, view("--cancel-label=Cancel"));
  } else {
    arg(&cmd, view("--question"));
    arg(&cmd, view("--ok-label=Yes"));
    arg(&cmd, view("--cancel-label=No"));
    if (buttons == 3) arg(&cmd, view("--extra-button=Cancel"));
  }
  if (level == 1 && buttons == 0) arg(&cmd, view("--icon-name=dialog-question"));
  arg(&cmd, view("--no-markup"));
  if (title.n) arg_kv(&cmd, view("--title="), title);
  arg_kv(&cmd, view("--text="), text);
  rt::RtBuf answer;
  rt::buf_new(&answer);
  int64_t code = run_helper(&cmd, &answer);
  process::command_free(&cmd);
  chomp(&answer);
  MessageAnswer a = 0;
  if (code == 0) {
    a = buttons <= 1 ? 1 : 3;
  } else if (code == 1) {
    if (buttons == 0) a = 1;
    if (buttons == 1) a = 2;
    if (buttons == 2) a = 4;
    if (buttons == 3) a = eq(text_of(answer), "Cancel") ? 2 : 4;
  }
  rt::buf_free(&answer);
  if (a == 0) return kFailed;
  *out = a;
  return kOk;
}

DialogStatus kdialog_message(MessageLevel level, Text title, Text text, MessageButtons buttons,
                             MessageAnswer* out) {
  process::ProcCommand cmd = process::command(reinterpret_cast<const uint8_t*>("kdialog"), 7);
  if (title.n) {
    arg(&cmd, view("--title"));
    arg(&cmd, title);
  }
  if (buttons == 0) {
    arg(&cmd, view(level == 3 ? "--error" : level == 2 ? "--sorry" : "--msgbox"));
  } else if (buttons == 1) {
    arg(&cmd, view("--yesno"));
    arg(&cmd, view("--yes-label"));
    arg(&cmd, view("OK"));
    arg(&cmd, view("--no-label"));
    arg(&cmd, view("Cancel"));
  } else if (buttons == 2) {
    arg(&cmd, view("--yesno"));
  } else {
    arg(&cmd, view("--yesnocancel"));
  }
  arg(&cmd, text);
  rt::RtBuf answer;
  rt::buf_new(&answer);
  int64_t code = run_helper(&cmd, &answer);
  process::command_free(&cmd);
  rt::buf_free(&answer);
  MessageAnswer a = 0;
  if (code == 0) {
    a = buttons <= 1 ? 1 : 3;
  } else if (code == 1) {
    a = buttons == 0 ? 1 : buttons == 1 ? 2 : 4;
  } else if (code == 2 && buttons == 3) {
    a = 2;
  }
  if (a == 0) return kFailed;
  *out = a;
  return kOk;
}

DialogStatus os_message(MessageLevel level, Text title, Text text, MessageButtons buttons,
                        MessageAnswer* out) {
  switch (choose()) {
    case 1:
      return zenity_message(level, title, text, buttons, out);
    case 2:
      return kdialog_message(level, title, text, buttons, out);
    case 3:
      return service_message(level, title, text, buttons, out);
    default:
      return kNoBackend;
  }
}

// ---------------------------------------------------------------------------
// The dialog service
// ---------------------------------------------------------------------------

bool service_exe(rt::RtBuf* out) {
  Text named = env_text("KOLM_DIALOG_SERVICE");
  if (named.n) {
    push_s(out, named);
    return true;
  }
  return env::find_executable(reinterpret_cast<const uint8_t*>("dialogd"), 7, out);
}

void dead_child(process::ProcChild* c) {
  *c = process::ProcChild{};
  c->pid = 0;
  c->stdin = -1;
  c->stdout = -1;
  c->stderr = -1;
}

bool service_call(rt::RtBuf* reply, rt::RtBuf* request) {
  rt::RtBuf exe;
  rt::buf_new(&exe);
  if (!service_exe(&exe)) {
    rt::buf_free(&exe);
    return false;
  }
  process::ProcCommand cmd = process::command(exe.data, exe.len);
  process::add_arg(&cmd, reinterpret_cast<const uint8_t*>("--stdio"), 7);
  process::set_stdin(&cmd, 1);
  process::set_stdout(&cmd, 1);
  process::set_stderr(&cmd, 2);
  process::SpawnResult sr = process::spawn(&cmd);
  process::ProcChild child;
  if (sr.error != process::ProcError::None) {
    dead_child(&child);
  } else {
    child = sr.child;
  }
  process::command_free(&cmd);
  rt::buf_free(&exe);
  if (child.pid < 1) return false;
  rt::buf_push(request, '\n');
  int64_t w = process::write_in(&child, request->data, request->len);
  process::close_in(&child);
  bool ok = false;
  if (w == static_cast<int64_t>(request->len)) {
    uint8_t piece[512];
    for (;;) {
      int64_t r = process::read_out(&child, piece, sizeof piece);
      if (r == -4) continue;
      if (r <= 0) break;
      rt::buf_push_bytes(reply, piece, static_cast<uint64_t>(r));
      if (reply->len > 0 && reply->data[reply->len - 1] == '\n') break;
    }
    if (reply->len > 0 && reply->data[reply->len - 1] == '\n') {
      --reply->len;
      ok = true;
    }
  }
  if (!process::wait_timeout(&child, 3000) && child.pid > 0) process::kill(&child);
  process::reap(&child, 0);
  process::close(&child);
  return ok;
}

DialogStatus reply_status(Text reply) {
  rt::RtBuf f;
  rt::buf_new(&f);
  dialogproto::field_at(reply.p, reply.n, 0, &f);
  DialogStatus st = eq(text_of(f), "ok") ? kOk : eq(text_of(f), "cancel") ? kCanceled : kFailed;
  rt::buf_free(&f);
  return st;
}

static void field(rt::RtBuf* req, Text t, bool first = false) {
  dialogproto::push_field(req, t.p, t.n, first);
}

// Runs one service request; the reply in `reply`; the status of the reply
// word, or failed when the exchange failed.
static DialogStatus exchange(rt::RtBuf* req, rt::RtBuf* reply) {
  if (!service_call(reply, req)) return kFailed;
  return reply_status(text_of(*reply));
}

DialogStatus service_file(FileDialogMode mode, Text title, Text folder, Text name, Text filters,
                          rt::RtBuf* out) {
  static const char* kOps[] = {"open_file", "open_files", "save_file", "pick_folder"};
  rt::RtBuf req, reply, f;
  rt::buf_new(&req);
  rt::buf_new(&reply);
  rt::buf_new(&f);
  field(&req, view(kOps[mode >= 0 && mode <= 3 ? mode : 0]), true);
  field(&req, title);
  field(&req, folder);
  if (mode == 2) field(&req, name);
  if (mode != 3) field(&req, filters);
  DialogStatus st = exchange(&req, &reply);
  if (st == kOk) {
    if (dialogproto::field_at(reply.data, reply.len, 1, &f)) {
      push_s(out, text_of(f));
    } else {
      st = kFailed;
    }
  }
  rt::buf_free(&req);
  rt::buf_free(&reply);
  rt::buf_free(&f);
  return st;
}

static DialogStatus service_color(Text title, uint32_t initial, uint32_t* out) {
  rt::RtBuf req, reply, f, num;
  rt::buf_new(&req);
  rt::buf_new(&reply);
  rt::buf_new(&f);
  rt::buf_new(&num);
  field(&req, view("pick_color"), true);
  field(&req, title);
  rt::buf_push_hex_u64(&num, initial & 0xFFFFFF, 6);
  field(&req, text_of(num));
  DialogStatus st = exchange(&req, &reply);
  if (st == kOk) {
    rt::buf_push(&f, '#');
    uint32_t c;
    if (dialogproto::field_at(reply.data, reply.len, 1, &f) && parse_color(&c, text_of(f))) {
      *out = c;
    } else {
      st = kFailed;
    }
  }
  rt::buf_free(&req);
  rt::buf_free(&reply);
  rt::buf_free(&f);
  rt::buf_free(&num);
  return st;
}

static DialogStatus service_font(Text title, Text family, uint32_t size, rt::RtBuf* out_family,
                                 uint32_t* out_size, FontStyle* out_style) {
  rt::RtBuf req, reply, fam, sz, bold, italic, num;
  for (rt::RtBuf* b : {&req, &reply, &fam, &sz, &bold, &italic, &num}) rt::buf_new(b);
  field(&req, view("pick_font"), true);
  field(&req, title);
  field(&req, family);
  rt::buf_push_dec_u64(&num, size);
  field(&req, text_of(num));
  DialogStatus st = exchange(&req, &reply);
  if (st == kOk) {
    if (!dialogproto::field_at(reply.data, reply.len, 1, &fam)) {
      st = kFailed;
    } else {
      push_s(out_family, text_of(fam));
      if (!dialogproto::field_at(reply.data, reply.len, 2, &sz) ||
          !dialogproto::field_at(reply.data, reply.len, 3, &bold) ||
          !dialogproto::field_at(reply.data, reply.len, 4, &italic)) {
        st = kFailed;
      } else {
        uint64_t v = 0;
        for (uint64_t i = 0; i < sz.len && sz.data[i] >= '0' && sz.data[i] <= '9'; ++i) {
          v = v * 10 + (sz.data[i] - '0');
          if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
        }
        *out_size = static_cast<uint32_t>(v);
        FontStyle s = 0;
        if (bold.len && bold.data[0] == '1') s |= 1;
        if (italic.len && italic.data[0] == '1') s |= 2;
        *out_style = s;
      }
    }
  }
  for (rt::RtBuf* b : {&req, &reply, &fam, &sz, &bold, &italic, &num}) rt::buf_free(b);
  return st;
}

MessageAnswer closed_answer(MessageButtons buttons) {
  if (buttons == 1 || buttons == 3) return 2;
  if (buttons == 2) return 4;
  return 1;
}

DialogStatus service_message(MessageLevel level, Text title, Text text, MessageButtons buttons,
                             MessageAnswer* out) {
  rt::RtBuf req, reply, f, num;
  for (rt::RtBuf* b : {&req, &reply, &f, &num}) rt::buf_new(b);
  field(&req, view("message"), true);
  rt::buf_push_dec_u64(&num, static_cast<uint64_t>(level));
  field(&req, text_of(num));
  field(&req, title);
  field(&req, text);
  num.len = 0;
  rt::buf_push_dec_u64(&num, static_cast<uint64_t>(buttons));
  field(&req, text_of(num));
  DialogStatus st = exchange(&req, &reply);
  if (st == kCanceled) {
    *out = closed_answer(buttons);
    st = kOk;
  } else if (st == kOk) {
    if (!dialogproto::field_at(reply.data, reply.len, 1, &f)) {
      st = kFailed;
    } else {
      Text w = text_of(f);
      *out = eq(w, "ans_yes") ? 3 : eq(w, "ans_no") ? 4 : eq(w, "ans_cancel") ? 2 : 1;
    }
  }
  for (rt::RtBuf* b : {&req, &reply, &f, &num}) rt::buf_free(b);
  return st;
}

}  // namespace dialogos
