// Start-up stretches after the window: UI fonts and chrome, breathing hooks
// and the address editor with the first frame, profile loads and the first
// page (see setup.h).
#include "browser/setup/setup.h"

#include <cstring>

#include "browser/app/arg_block.h"
#include "browser/host/base/area.h"
#include "browser/host/base/bgrx.h"
#include "browser/host/base/helpers.h"
#include "browser/host/base/ua_sheet.h"
#include "browser/host/load/navigation.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/page.h"
#include "browser/setup/standin_paint.h"
#include "browser/vorrang/vorrang.h"
#include "font/select/fallback.h"
#include "font/select/metrics.h"
#include "net/http/client.h"
#include "paint/painter/painter.h"
#include "window/shellapi.h"
#include "window/window.h"

namespace tavrel_app {

SetupState setup;

// The first argument that begins with the prefix and has a non-empty value
// behind it: the value NUL-terminated in the buffer (the zero counted).
bool opt_text(const rt::ArgBlock* block, const char* prefix, rt::RtBuf* value) {
  uint64_t pn = std::strlen(prefix);
  value->len = 0;
  for (uint64_t i = 1; i < rt::arg_count(block); ++i) {
    const char* a = rt::arg_ptr(block, i);
    if (a == nullptr || std::strncmp(a, prefix, pn) != 0 || a[pn] == 0) continue;
    for (const char* p = a + pn; *p != 0; ++p) rt::buf_push(value, static_cast<uint8_t>(*p));
    rt::buf_push(value, 0);
    return true;
  }
  return false;
}

const char* positional(const rt::ArgBlock* block, uint64_t n) {
  uint64_t seen = 0;
  for (uint64_t i = 1; i < rt::arg_count(block) && n > 0; ++i) {
    const char* a = rt::arg_ptr(block, i);
    if (a == nullptr || (a[0] == '-' && a[1] == '-')) continue;
    if (++seen == n) return a;
  }
  return nullptr;
}
chrome::TabStrip* tabs_published = nullptr;
uint32_t* menu_state_published = nullptr;
mem::MemBuf* window_rows_published = nullptr;
metrics::FontSet* ui_fonts_published = nullptr;
InputContext* pump_context = nullptr;
editor::Editor* editor_published = nullptr;
uint32_t editor_published_word = 0;
LoadFn load_start_fn = load_url_default;

const char* const kUiFontPaths[7] = {
    "C:/Windows/Fonts/segoeui.ttf",
    "C:/Windows/Fonts/arial.ttf",
    "C:/Windows/Fonts/tahoma.ttf",
    "C:/Windows/Fonts/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "tests/data/fonts/KolmSans.ttf",
    "/lib/sans.ttf",
};

static_assert(sizeof(chrome::TabStrip) <= 262144, "the tab strip fits its block");
static_assert(sizeof(chrome::CommandList) <= 262144, "the command list fits its block");
static_assert(sizeof(chrome::SuggestList) <= 1024, "the suggestion list fits its block");

namespace {

constexpr uint64_t kStripBlock = 262144;
constexpr uint64_t kCommandBlock = 262144;
constexpr uint64_t kSuggestBlock = 1024;
constexpr uint64_t kMenuBlock = 64;

// The option's non-empty value as a NUL-terminated text (valid until the
// next lookup); null when the option is absent.
rt::RtBuf g_opt = {};
const char* opt(const rt::ArgBlock* block, const char* prefix) {
  if (!opt_text(block, prefix, &g_opt)) return nullptr;
  return reinterpret_cast<const char*>(g_opt.data);
}
void opt_done() {
  rt::buf_free(&g_opt);
}

// Every decimal digit of an option value run together; 0 without any;
// values past the signed 64-bit range stay at its largest value.
uint64_t digits_of(const char* text) {
  uint64_t v = 0;
  for (const char* p = text; p != nullptr && *p != 0; ++p) {
    if (*p < '0' || *p > '9') continue;
    uint64_t d = static_cast<uint64_t>(*p - '0');
    if (v > (INT64_MAX - d) / 10) return INT64_MAX;
    v = v * 10 + d;
  }
  return v;
}

bool make_canvas(canvas::Canvas* c, uint64_t w, uint64_t h) {
  canvas::canvas_new(c);
  return canvas::canvas_init(c, w, h);
}

// The window for the clipboard hooks of the address editor.
window::Surface* g_clip_window = nullptr;

bool clip_read_hook(mem::MemBuf* out) {
  return clip_read(out);
}
void clip_write_hook(const uint8_t* bytes, uint64_t n) {
  clip_write(bytes, n);
}

// The HTTP client's breathing hook record: network waits on the main
// thread breathe through the network yield point.
void net_breath(uint64_t kind, atem::Hook*) {
  vorrang::vorrang_atem_netz(kind);
}
atem::Hook g_net_hook = {net_breath};

// The records a page load needs that the start-up made: the UI font bytes
// for page build, the user-agent sheet, the font set, the page painter and
// the window size. Members the shell already filled are left as they are.
void page_records(ShellLinks* l) {
  PageContext* pc = l->page;
  if (pc->base_font == nullptr && setup.ui_font_bytes.len != 0) {
    pc->base_font = setup.ui_font_bytes.data;
    pc->base_font_len = setup.ui_font_bytes.len;
  }
  if (pc->ua_sheet.len == 0) {
    mem::buf_push_bytes(&pc->ua_sheet, setup.ua_sheet_text.data, setup.ua_sheet_text.len);
  }
  if (pc->fonts == nullptr) pc->fonts = l->font_block;
  if (pc->painter == nullptr) pc->painter = l->page_painter;
  if (pc->width == 0) pc->width = *l->window_w;
  if (pc->height == 0) pc->height = *l->window_h;
}

}  // namespace

bool clip_read(mem::MemBuf* out) {
  if (g_clip_window == nullptr) return false;
  rt::RtBuf b;
  rt::buf_new(&b);
  static const uint8_t kText[] = "text/plain";
  bool ok = window::clip_get_mime(g_clip_window, kText, sizeof kText - 1, &b);
  if (ok) {
    out->len = 0;
    mem::buf_push_bytes(out, b.data, b.len);
  }
  rt::buf_free(&b);
  return ok;
}

void clip_write(const uint8_t* bytes, uint64_t n) {
  if (g_clip_window != nullptr) window::clip_set(g_clip_window, bytes, n);
}

void setup_reset() {
  std::memset(static_cast<void*>(&setup), 0, sizeof setup);
  setup.sysfonts_on = true;
  setup.own_frame_wanted = true;
  setup.progress_override = -1.0;
  setup.net_nb_mode = 2;
  setup.nb_selftest_status = -1;
  setup.slice_budget_us = 100000;
  setup.session_restore = 1;
  setup.scroll_bench_step = 60;
  setup.dither_on = 1;
  setup.shadow_cache_on = 1;
  tabs_published = nullptr;
  menu_state_published = nullptr;
  window_rows_published = nullptr;
  ui_fonts_published = nullptr;
  pump_context = nullptr;
  editor_published = nullptr;
  editor_published_word = 0;
  g_clip_window = nullptr;
}

void setup_release() {
  SetupState& s = setup;
  pump_context = nullptr;
  tabs_published = nullptr;
  menu_state_published = nullptr;
  window_rows_published = nullptr;
  ui_fonts_published = nullptr;
  editor_published = nullptr;
  editor_published_word = 0;
  g_clip_window = nullptr;
  uipaint::painter_free(&s.chrome.painter);
  s.chrome.ready = 0;
  canvas::canvas_free(&s.chrome_canvas);
  canvas::canvas_free(&s.tab_canvas);
  canvas::canvas_free(&s.popup_canvas);
  editor::editor_free(&s.editor);
  mem::MemBuf* bufs[] = {&s.status_text,   &s.ua_sheet_text, &s.window_rows, &s.ctx_bytes0,
                         &s.tab_rows,      &s.popup_rows,    &s.ctx_bytes1,  &s.bgrx_part,
                         &s.load_extra[0], &s.load_extra[1]};
  for (mem::MemBuf* b : bufs) mem::buf_free(b);
  for (mem::MemBuf& b : s.load_bufs) mem::buf_free(&b);
  rt::buf_free(&s.ui_font_bytes);
  rt::buf_free(&s.dump_path);
  mem::heap_free(s.tabs, kStripBlock);
  mem::heap_free(s.commands, kCommandBlock);
  mem::heap_free(s.suggestions, kSuggestBlock);
  mem::heap_free(s.menu_state, kMenuBlock);
  s.tabs = nullptr, s.commands = nullptr, s.suggestions = nullptr, s.menu_state = nullptr;
  s.ui_fonts = nullptr;
}

int32_t ui_font_read(rt::RtBuf* out) {
  for (int32_t i = 0; i < 7; ++i) {
    out->len = 0;
    if (rt::read_file(kUiFontPaths[i], out)) return i;
  }
  out->len = 0;
  return -1;
}

bool load_url_default(PageContext* pc, const mem::MemBuf* address) {
  if (&pc->address != address) {
    pc->address.len = 0;
    mem::buf_push_bytes(&pc->address, address->data, address->len);
  }
  return load_url(*pc);
}

// ---------------------------------------------------------------------------
// UI fonts and chrome
// ---------------------------------------------------------------------------

int32_t setup_ui_chrome(ShellLinks* l) {
  SetupState& s = setup;
  uint64_t w = *l->window_w, h = *l->window_h;

  // UI font: the first file that opens.
  rt::buf_new(&s.ui_font_bytes);
  ui_font_read(&s.ui_font_bytes);

  // Fallback and system faces.
  rt::RtBuf emoji;
  rt::buf_new(&emoji);
  const char* ev = opt(l->args, "--emoji-font=");
  if (ev != nullptr) {
    for (const char* p = ev; *p != 0; ++p) rt::buf_push(&emoji, static_cast<uint8_t>(*p));
    rt::buf_push(&emoji, 0);
  }
  uint64_t t0 = micros();
  fallback::fallback_init(ev != nullptr ? reinterpret_cast<const char*>(emoji.data) : nullptr);
  rt::buf_free(&emoji);
  const char* sv = opt(l->args, "--sysfonts=");
  s.sysfonts_on = !(sv != nullptr && sv[0] == '0');
  if (s.sysfonts_on) fallback::sysfaces_init();
  s.fallback_ms = (micros() - t0) / 1000;
  sag("FALLBACK", 8, static_cast<int64_t>(fallback::fallback_count()),
      static_cast<int64_t>(s.fallback_ms));

  s.ui_fonts = nullptr;
  if (l->font_block != nullptr) {
    metrics::fontset_new(l->font_block);
    if (s.ui_font_bytes.len != 0 &&
        metrics::fontset_load(l->font_block, s.ui_font_bytes.data, s.ui_font_bytes.len)) {
      fallback::fallback_add_all(l->font_block);
      fallback::sysfaces_add_all(l->font_block);
      s.ui_fonts = l->font_block;
    }
  }
  ui_fonts_published = s.ui_fonts;

  // Chrome bar canvas and drawing record.
  if (!make_canvas(&s.chrome_canvas, w, static_cast<uint64_t>(chrome::ud(chrome::kBarUnits)))) {
    return kExitCanvas;
  }
  std::memset(static_cast<void*>(&s.chrome), 0, sizeof s.chrome);
  uint64_t ch = h < 60 ? 60 : h;
  if (!uipaint::painter_init(&s.chrome.painter, &s.chrome_canvas, w, ch)) return kExitChrome;
  s.chrome.width = w;
  s.chrome.height = ch;
  sym::sym_init();
  s.chrome.ready = 1;

  // Tab strip.
  s.tabs = static_cast<chrome::TabStrip*>(mem::heap_alloc(kStripBlock));
  if (s.tabs == nullptr) return kExitMemory;
  chrome::reiter_neu(s.tabs);
  chrome::reiter_init(s.tabs);
  bar_load(l->args, s.tabs);

  // Own window frame.
  const char* fv = opt(l->args, "--rahmen=");
  s.own_frame_wanted = !(fv != nullptr && fv[0] == '0');
  if (s.own_frame_wanted && (l->window == nullptr || !window::frame_can(l->window))) {
    const char* again = opt(l->args, "--rahmen=");
    if (again != nullptr && again[0] == 'b') {
      chrome::tab_frame_set(s.tabs, true);
      s.tabs->frame_scale = 100;
    }
  }
  uint32_t can = l->window != nullptr && window::frame_can(l->window) ? 1 : 0;
  if (s.own_frame_wanted && can != 0) {
    if (!window::frame_own(l->window, true)) {
      sag("RAHMEN", 6, can, 0);
    } else {
      sag("RAHMEN", 6, can, 1);
      chrome::tab_frame_set(s.tabs, true);
      s.tabs->frame_scale = 100;
      maxi_abgleichen(l->window, s.tabs);
      int64_t cw = 0, chh = 0;
      if (window::content_size(l->window, &cw, &chh) && cw > 0 && chh > 0 &&
          (static_cast<uint64_t>(cw) != *l->window_w ||
           static_cast<uint64_t>(chh) != *l->window_h)) {
        size_new(l->window, l->page_painter, &s.chrome_canvas, &s.chrome, static_cast<uint64_t>(cw),
                 static_cast<uint64_t>(chh), l->window_w, l->window_h);
        w = *l->window_w, h = *l->window_h;
      }
      frame_report(l->window, s.tabs, *l->window_w);
    }
  } else {
    sag("RAHMEN", 6, can, -1);
  }

  // Lists, menu and buffers.
  tabs_published = s.tabs;
  s.commands = static_cast<chrome::CommandList*>(mem::heap_alloc(kCommandBlock));
  if (s.commands == nullptr) return kExitMemory;
  chrome::bef_neu(s.commands);
  chrome::bef_init(s.commands);
  s.suggestions = static_cast<chrome::SuggestList*>(mem::heap_alloc(kSuggestBlock));
  if (s.suggestions == nullptr) return kExitMemory;
  chrome::vor_neu(s.suggestions);
  chrome::vor_init(s.suggestions);
  s.menu_state = static_cast<uint32_t*>(mem::heap_alloc(kMenuBlock));
  if (s.menu_state == nullptr) return kExitMemory;
  std::memset(s.menu_state, 0, 16);
  menu_state_published = s.menu_state;
  if (settings != nullptr && settings->tab_pos == 1) chrome::tab_set_pos(s.tabs, 1);

  if (!make_canvas(&s.tab_canvas, w, h)) return kExitCanvas;
  mem::buf_new(&s.tab_rows);
  if (!make_canvas(&s.popup_canvas, w, h)) return kExitCanvas;
  mem::buf_new(&s.popup_rows);
  mem::buf_new(&s.ctx_bytes0);
  mem::buf_new(&s.ctx_bytes1);
  for (mem::MemBuf& b : s.load_bufs) mem::buf_new(&b);
  mem::buf_new(&s.bgrx_part);
  mem::buf_new(&s.status_text);
  mem::buf_new(&s.ua_sheet_text);
  ua_sheet(&s.ua_sheet_text);
  mem::buf_new(&s.window_rows);
  window_rows_published = &s.window_rows;

  rt::buf_new(&s.dump_path);
  const char* dv = opt(l->args, "--dump=");
  s.dump_on = dv != nullptr;
  if (dv != nullptr) {
    for (const char* p = dv; *p != 0; ++p) rt::buf_push(&s.dump_path, static_cast<uint8_t>(*p));
    rt::buf_push(&s.dump_path, 0);
  }
  const char* bv = opt(l->args, "--balken=");
  s.progress_override = bv != nullptr ? static_cast<double>(digits_of(bv)) / 100.0 : -1.0;

  for (mem::MemBuf& b : s.load_extra) mem::buf_new(&b);

  // The input context.
  InputContext& c = s.input_ctx;
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  c.window = l->window;
  c.chrome_canvas = &s.chrome_canvas;
  c.chrome = &s.chrome;
  c.theme = l->theme;
  c.bytes0 = &s.ctx_bytes0;
  c.address = l->start_address;
  c.status = &s.status_text;
  c.ui_fonts = s.ui_fonts;
  c.width = *l->window_w;
  c.window_rows = &s.window_rows;
  c.page_colour = l->theme != nullptr ? th_page(l->theme) : 0;
  c.tabs = s.tabs;
  c.commands = s.commands;
  c.tab_canvas = &s.tab_canvas;
  c.tab_rows = &s.tab_rows;
  c.popup_canvas = &s.popup_canvas;
  c.popup_rows = &s.popup_rows;
  c.bytes1 = &s.ctx_bytes1;
  c.suggestions = s.suggestions;
  c.marker = 0xFFFFFFFFu;
  c.height = *l->window_h;
  pump_context = &c;
  opt_done();
  return kSetupOk;
}

// ---------------------------------------------------------------------------
// Breathing hooks, network waits, address editor, first frame
// ---------------------------------------------------------------------------

int32_t setup_hooks_editor(ShellLinks* l) {
  SetupState& s = setup;
  vorrang::priority_host_set(l->pump_short, l->input_waits);
  page::page_breath_set(vorrang::vorrang_atem);
  s.slice_budget_us = 6000;
  page::page_scheiben_an(6000);

  s.net_nb_mode = l->net_nb_mode;
  if (l->net_breath != 0) {
    http::http_breath_set(&g_net_hook);
    int64_t fd = l->window != nullptr ? window::event_fd(l->window) : -1;
    if (l->net_wake_fd != 0) http::http_window_fd_set(static_cast<int32_t>(fd));
    if (s.net_nb_mode == 0) {
      http::http_nb_aus();
    } else if (s.net_nb_mode == 2 && (fd < 0 || l->verbose != 0)) {
      uint64_t st = http::http_nb_selftest();
      s.nb_selftest_status = static_cast<int64_t>(st);
      if (st != 0 && fd < 0) http::http_nb_aus();
      sag3("NBSELFTS", 8, static_cast<int64_t>(st), 0, 0);
    }
  }

  // The address editor edits start_address in place. The buffer gets its
  // 2,048 bytes before the editor is bound to it, so the editor never sees a
  // capacity the bytes do not have.
  mem::MemBuf* adr = l->start_address;
  if (adr->cap < 2048) mem::buf_grow(adr, 2048);
  if (adr->cap < 2048) return kExitMemory;
  editor::editor_new(&s.editor);
  if (!editor::editor_init(&s.editor, adr->data, adr->len, 2048)) return kExitMemory;
  edit_take(&s.editor, adr);
  g_clip_window = l->window;
  editor::editor_set_clipboard(&s.editor, clip_read_hook, clip_write_hook);
  editor_published = &s.editor;
  editor_published_word = 1;
  vorrang::priority_operate_set(l->input_fast);
  vorrang::priority_timer_set(l->paint_timer_hook);

  // First frame: the empty page area in the page colour, then the bar.
  uint32_t page_colour = l->theme != nullptr ? th_page(l->theme) : 0xFFFFFF;
  if (l->page_painter != nullptr && l->page_painter->canvas.ok != 0) {
    canvas::canvas_clear(&l->page_painter->canvas, page_colour | 0xFF000000u);
    uint64_t vw = view_w(*l->window_w), vh = view_h(*l->window_h);
    to_bgrx_part(&l->page_painter->canvas, &s.window_rows, vw, vh, page_colour);
    if (l->window != nullptr && s.window_rows.len >= vw * vh * 4) {
      shellapi::shell_blit(l->window, s.window_rows.data, vw, vh, page_x(s.tabs), page_y(s.tabs));
    }
    ++s.paint_serial;
  }
  bar2(-1.0);
  s.startup_us = micros() - l->start_us;
  return kSetupOk;
}

// ---------------------------------------------------------------------------
// Profile loads and the first page
// ---------------------------------------------------------------------------

int32_t setup_profile_first_page(ShellLinks* l) {
  SetupState& s = setup;
  const char* pv = opt(l->args, "--privat=");
  if (pv != nullptr && pv[0] == '1') s.private_mode = 1;
  profile_loads.private_mode = s.private_mode;

  if (l->page != nullptr) profile_dir_set(l->page->profile.data, l->page->profile.len);
  http::HttpClient* client = l->page != nullptr ? l->page->client : nullptr;
  cookies_load(l->args, client);
  dl_load(l->args);
  cache_disk_an(l->args, client);
  h2_an(l->args, client);
  pw_load(l->args);
  ls_path_set(l->args);
  idb_path_set(l->args);

  if (l->address_given) {
    s.session_restore = 0;
  } else {
    const char* sv = opt(l->args, "--sitzung=");
    if (sv != nullptr && sv[0] == 'a') s.session_restore = 0;
  }
  profile_loads.session_off = s.session_restore == 0 ? 1 : 0;
  if (s.session_restore != 0) session_load(l->args, s.tabs, l->start_address);

  if (l->page != nullptr) page_records(l);
  if (l->page != nullptr && load_start_fn != nullptr) {
    s.first_load_started = true;
    load_start_fn(l->page, l->start_address);
  }
  tabhist::th_reset(static_cast<uint64_t>(0));

  frameclock::sched_new(&s.frame_clock);
  frameclock::sched_set_hz(&s.frame_clock, 60);
  frameclock::sched_start(&s.frame_clock, micros());
  scroll::scroll_new(&s.scroll_state);
  s.loop_start_us = micros();

  const char* v = opt(l->args, "--rollbank=");
  if (v != nullptr) s.scroll_bench_jumps = digits_of(v);
  v = opt(l->args, "--rollschritt=");
  if (v != nullptr) s.scroll_bench_step = digits_of(v);
  v = opt(l->args, "--roll=");
  if (v != nullptr && digits_of(v) == 0) s.row_scroll_off = true;
  v = opt(l->args, "--dith=");
  if (v != nullptr && digits_of(v) == 0) s.dither_on = 0;
  v = opt(l->args, "--shcache=");
  if (v != nullptr && digits_of(v) == 0) s.shadow_cache_on = 0;
  painter::painter_set_dither_on(s.dither_on);
  painter::painter_set_shcache(s.shadow_cache_on);
  opt_done();
  return kSetupOk;
}

}  // namespace tavrel_app
