// The main loop's hand-over to the input handlers (see input_dispatch.h).
#include "browser/shell/input_dispatch.h"

#include "browser/host/base/area.h"
#include "browser/input/input.h"
#include "browser/shell/shell.h"

namespace tavrel_app {

scroll::Scroll shell_scroll;

namespace {

void to_input() {
  ShellInput& s = shell_input;
  s.running = app.running != 0;
  s.dirty = app.dirty != 0;
  s.scroll_moved = app.scroll_moved != 0;
  s.window = app.window;
  s.page = shell_page;
  s.scroll = &shell_scroll;
  s.window_w = app.window_w;
  s.window_h = app.window_h;
  s.page_scale = eff_zoom();
  s.verbose = app.laut;
  s.page_frame_valid = app.page_frame_valid != 0;
  s.first_show_mark = shell.first_show_mark;
  s.band_next = app.band_next;
  s.page_field_focus = 0;
  // Without focus the address field shows the page's address, against
  // which the handlers resolve links.
  if (s.addr_focus == 0 && shell_page != nullptr) {
    const mem::MemBuf& a =
        shell_page->final_address.len > 0 ? shell_page->final_address : shell_page->address;
    s.adr_text.len = 0;
    mem::buf_push_bytes(&s.adr_text, a.data, a.len);
  }
}

void from_input() {
  ShellInput& s = shell_input;
  app.running = s.running ? 1 : 0;
  app.dirty = s.dirty ? 1 : 0;
  app.scroll_moved = s.scroll_moved ? 1 : 0;
  app.page_frame_valid = s.page_frame_valid ? 1 : 0;
  shell.first_show_mark = s.first_show_mark;
  app.band_next = s.band_next;
  if (s.zoom_request != 0) {
    app.zoom_request = s.zoom_request;
    s.zoom_request = 0;
  }
  if (s.chrome_dirty != 0) app.chrome_dirty = 1;
  app.addr_focus = s.addr_focus;
}

}  // namespace

void input_begin() {
  // The input folder's stand-in services start from their reset state (the
  // page answers that it cannot take a click, so links are followed).
  standin_log_reset();
  scroll::scroll_new(&shell_scroll);
  shell_input_new(&shell_input);
  to_input();
}

bool input_dispatch(const shellapi::ShellEvent& ev) {
  to_input();
  switch (ev.kind) {
    case 2:
      key_press(&ev);
      break;
    case 3:
      button_press(&ev);
      break;
    case 6:
      char_typed(&ev);
      break;
    case 7:
      pointer_move(&ev);
      break;
    default:
      return false;
  }
  from_input();
  return true;
}

void input_end() {
  shell_input_free(&shell_input);
  mem::buf_free(&standin_log.find_text);
}

}  // namespace tavrel_app
