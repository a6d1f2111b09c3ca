// Button presses: the order in which the receivers are asked (the page's
// dropdown, the save-password bubble, the file chooser, the context menu,
// the back and forward buttons, zoom by Control and wheel, the table
// popups, the wheel, the main menu, the command panel, the suggestions, the
// tab strip, the bookmarks bar, the address row, and last the page) and the
// receivers that belong to the chrome.
#include <cstring>

#include "browser/host/base/helpers.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/input/input.h"
#include "window/window.h"

namespace tavrel_app {

uint32_t settings_lage;

namespace {

const char kUpdaterMissing[] = "Aktualisierer (tavrel-update) neben Tavrel fehlt";

void replace_text(mem::MemBuf* b, const void* p, uint64_t n) {
  b->len = 0;
  mem::buf_push_bytes(b, p, n);
}

void replace_adr(ShellInput& s, const char* text) {
  replace_text(&s.adr_text, text, std::strlen(text));
}

script::ScriptMachine* machine(const ShellInput& s) {
  return s.page == nullptr ? nullptr : s.page->machine;
}

domjs::PageHost* host(const ShellInput& s) {
  script::ScriptMachine* m = machine(s);
  return m == nullptr ? nullptr : &m->host;
}

void reset_scroll(ShellInput& s) {
  if (s.scroll != nullptr) s.scroll->position = 0, s.scroll->velocity = 0;
}

void full_repaint(ShellInput& s) {
  s.page_frame_valid = false;
  s.first_show_mark = 0;
}

void update_result(ShellInput& s, uint32_t r) {
  if (r == 2) {
    s.running = false;
  } else if (r == 3) {
    replace_text(&s.status_text, kUpdaterMissing, sizeof kUpdaterMissing - 1);
  }
}

// UI units to device pixels for a signed value (the address row lies off
// screen in full screen).
int64_t ud_s(int64_t units) {
  return units < 0 ? -chrome::ud(-units) : chrome::ud(units);
}

void close_dropdown(ShellInput& s) {
  s.dropdown_open = 0;
  dropdown::dd.open = 0;
}

}  // namespace

void new_tab() {
  ShellInput& s = shell_input;
  if (s.strip == nullptr) return;
  uint64_t n = s.strip == nullptr ? 0 : s.strip->count;
  uint64_t i = chrome::reiter_auf(s.strip);
  if (i >= chrome::kTabs || i < n) return;
  chrome::tab_set_active(s.strip, i);
  tabhist::th_reset(i);
  s.adr_text.len = 0;
  if (s.editor != nullptr) edit_bind(s);
  s.addr_focus = 1;
  reset_scroll(s);
  acts.newtab_page_pending = 1;
}

void layout_rebuild() {
  ShellInput& s = shell_input;
  bar_save(s.strip);
  if (s.layout_hook != nullptr) s.layout_hook();
}

namespace {

void tab_position(ShellInput& s) {
  if (s.strip == nullptr) return;
  uint32_t pos = chrome::tab_toggle(s.strip);
  bar_save(s.strip);
  settings_lage = pos == 1 ? 1 : 0;
  if (settings != nullptr && s.page != nullptr) einst_sichern(&s.page->profile, settings);
  if (s.layout_hook != nullptr) s.layout_hook();
}

void update_command(ShellInput& s) {
  uint32_t a = updcheck::upd_menu(s.update);
  if (a == 0) return;
  update_result(s, update_ausfuehren(s.update, a));
}

void open_new_window(ShellInput& s, bool private_window) {
  static const char kNeu[] = "tavrel://neu";
  window::new_window(s.window, reinterpret_cast<uint64_t>(kNeu), private_window ? 1 : 0);
  ++standin_log.new_windows;
}

void main_menu_click(ShellInput& s, int64_t uw, int64_t uh, int64_t header_y, int64_t ux,
                     int64_t uy) {
  uint32_t entry = menue::menu_hit(s.menu, uw, uh, header_y, ux, uy);
  s.menu->open = 0;
  s.menu_hover = 0;
  if (entry == 0) {
    acts.chrome_dirty = 1;
    return;
  }
  switch (entry) {
    case 1:
      new_tab();
      break;
    case 2:
      tab_position(s);
      break;
    case 3:
      s.zoom_request = 1;
      break;
    case 4:
      s.zoom_request = 2;
      break;
    case 5:
      update_command(s);
      break;
    case 6:
      replace_adr(s, "tavrel://einstellungen");
      start_load();
      break;
    case 7:
      replace_adr(s, "tavrel://ueber");
      start_load();
      break;
    case 8:
      s.running = false;
      break;
    case 9:
      acts.pending_action = kActReopen;
      break;
    case 10:
      intern_tab(&s.adr_text, "tavrel://verlauf", 16);
      break;
    case 11:
      intern_tab(&s.adr_text, "tavrel://lesezeichen", 20);
      break;
    case 12:
      intern_tab(&s.adr_text, "tavrel://downloads", 18);
      break;
    case 13:
      open_new_window(s, false);
      break;
    case 14:
      open_new_window(s, true);
      break;
    case 15:
      intern_tab(&s.adr_text, "tavrel://passwoerter", 20);
      break;
    case 16:
      acts.pending_action = kActPrint;
      break;
    default:
      break;
  }
  full_repaint(s);
}

void command_panel_click(ShellInput& s, int64_t uw, int64_t uh, int64_t ux, int64_t uy) {
  int64_t px, py, pw;
  chrome::cmdbar_rect(uw, uh, &px, &py, &pw);
  int64_t ph = chrome::insn_height(s.cmds);
  if (ux < px || ux >= px + pw || uy < py || uy >= py + ph) {
    s.cmds->open = 0;
    return;
  }
  if (uy < py + 44) return;
  int64_t row = (uy - py - 44) / 34;
  if (row >= static_cast<int64_t>(s.cmds->n)) return;
  chrome::insn_set_choice(s.cmds, row);
  replace_text(&s.adr_text, chrome::insn_hit_adr_p(s.cmds, row),
               chrome::insn_hit_adr_n(s.cmds, row));
  s.cmds->open = 0;
  start_load();
}

void tab_strip_action(ShellInput& s, uint64_t c, int32_t b, int64_t ux, int64_t uy) {
  s.addr_focus = 0;
  if (s.sugg != nullptr) s.sugg->open = 0, s.sugg->sel = -1;
  uint64_t n = s.strip == nullptr ? 0 : s.strip->count;
  if (c == 310 || c == 311) {
    chrome::strip_extra.hover_mark = 0;
    shellapi::shell_ctl2(s.window, c == 310 ? 4 : 5, 0, 0);
  } else if (c == 312) {
    chrome::strip_extra.hover_mark = 0;
    s.running = false;
  } else if (c == 313) {
    shellapi::shell_ctl2(s.window, 6, 0, 0);
  } else if (c == 301) {
    chrome::tab_set_open(s.strip, s.strip->side_shown == 0);
    layout_rebuild();
    full_repaint(s);
  } else if (c == 300) {
    new_tab();
  } else if (c >= 200 && c < 232) {
    if (n > 1)
      acts.pending_action = kActCloseTab, acts.pending_arg = static_cast<uint32_t>(c - 200);
  } else if (c >= 100 && c < 132) {
    uint64_t i = c - 100;
    if (b == 1 && i < n) s.drag_tab = i;
    if (b == 3 && i < n) {
      s.ctx_tab = i;
      tab_context_build(ux, uy, chrome::tab_pinned(s.strip, i), n > 1);
      s.ctx_menu_hover = 0;
      acts.chrome_dirty = 1;
      return;
    }
    if (b == 2) {
      acts.pending_action = kActCloseTab;
      acts.pending_arg = static_cast<uint32_t>(i);
      return;
    }
    if (i < n && i != s.strip->active) {
      chrome::tab_set_active(s.strip, i);
      tab_load(s.strip, &s.adr_text, s.editor);
      if (s.adr_text.len != 0) start_load();
      reset_scroll(s);
    }
  }
}

void bookmarks_click(ShellInput& s, int32_t b, int64_t uw, int64_t ux) {
  int64_t k = lz_hit(uw, ux);
  if (k == -2) {
    if (b == 2) {
      tab_request(reinterpret_cast<const uint8_t*>("tavrel://lesezeichen"), 20, 0);
    } else {
      replace_adr(s, "tavrel://lesezeichen");
      s.addr_focus = 0;
      start_load();
    }
    return;
  }
  if (k < 0 || s.bookmarks == nullptr) return;
  uint64_t n = store::record_urln(s.bookmarks, static_cast<uint64_t>(k));
  if (n == 0) return;
  const uint8_t* p = store::record_urlp(s.bookmarks, static_cast<uint64_t>(k));
  if (b == 2) {
    tab_request(p, n, 0);
    return;
  }
  replace_text(&s.adr_text, p, n);
  s.addr_focus = 0;
  start_load();
}

void address_field_click(ShellInput& s, int32_t x, int32_t state, int64_t uw, int64_t ux,
                         int64_t ry) {
  if (chrome::lock_hit(uw, s.addr_lock_shown, ux, ry)) {
    if (s.menu != nullptr) s.menu->open = 0;
    table_info(s.page == nullptr ? nullptr : s.page->client, chrome::field_x());
    s.table_kind = 1;
    return;
  }
  uint8_t was = s.addr_focus;
  s.addr_focus = 1;
  if (s.editor == nullptr) return;
  edit_bind(s);
  editor::edit_extra.width = chrome::field_text_width_s(uw, s.addr_lock_shown);
  if (was == 0) {
    textbuf::tb_select_all(s.editor);
  } else {
    double scale = s.ui_scale > 0 ? s.ui_scale : 1.0;
    double fx = static_cast<double>(x) / scale -
                static_cast<double>(chrome::field_text_x_s(uw, s.addr_lock_shown));
    editor::editor_mouse_down(s.editor, micros(), adr_measure, s.font_block, (state & 1) != 0, fx);
  }
  editor::editor_scroll_to_caret(s.editor, s.font_req, s.font_block);
}

void address_row_click(ShellInput& s, int32_t x, int32_t state, int64_t uw, int64_t ux, int64_t ry,
                       int64_t header_y) {
  switch (chrome::chrome_hit(uw, ux, ry, header_y)) {
    case 0:
      s.addr_focus = 0;
      break;
    case 1:
      acts.pending_action = kActBack;
      break;
    case 2:
      acts.pending_action = kActForward;
      break;
    case 3:
      acts.pending_action = kActReload;
      break;
    case 4:
      address_field_click(s, x, state, uw, ux, ry);
      break;
    case 5:
      s.addr_focus = 0;
      if (s.cmds != nullptr) s.cmds->open = 0;
      s.menu_hover = 0;
      if (s.menu == nullptr) break;
      if (s.menu->open != 0) {
        s.menu->open = 0;
        acts.chrome_dirty = 1;
      } else {
        s.menu->open = 1;
        s.menu->second = 0;
      }
      break;
    case 6: {
      uint32_t a = updcheck::upd_click(s.update);
      if (a != 0) update_result(s, update_ausfuehren(s.update, a));
      if (chrome::upd_pill_set(updcheck::upd_pill(s.update))) full_repaint(s);
      break;
    }
    case 7:
      stern_toggle();
      break;
    case 8:
      s.zoom_request = 3;
      break;
    case 9:
      if (s.menu != nullptr) s.menu->open = 0;
      table_dl(chrome::dl_x(uw));
      s.table_kind = 2;
      break;
    default:
      break;
  }
}

}  // namespace

void button_press(const shellapi::ShellEvent* ev) {
  ShellInput& s = shell_input;
  int32_t b = ev->a, x = ev->x, y = ev->y, st = ev->state;
  s.dirty = true;
  s.bar_only = 0;
  int64_t uw = chrome::ul(static_cast<int64_t>(s.window_w));
  int64_t uh = chrome::ul(static_cast<int64_t>(s.window_h));
  int64_t ux = chrome::ul(x), uy = chrome::ul(y);
  int64_t header_y = chrome::header_address_y(s.strip);
  // 1. The page's select dropdown takes every press.
  if (s.dropdown_open != 0) {
    if (b == 4 || b == 5) {
      for (int i = 0; i < 3; ++i) b == 4 ? dropdown::dd_high() : dropdown::dd_runter();
    } else if (b >= 1 && b <= 3) {
      uint64_t h = dropdown::dd_hit(s.font_block, uw, uh, ux, uy);
      if (h == 0) {
        close_dropdown(s);
        dd_antwort(host(s), -1);
      } else if (h >= 2 && b == 1) {
        close_dropdown(s);
        dd_antwort(host(s), static_cast<int64_t>(h - 2));
      }
    }
    acts.chrome_dirty = 1;
    return;
  }
  // 2. The save-password bubble.
  if (s.bubble_open != 0 && b == 1) {
    uint64_t h = blase::bl_hit(s.font_block, uw, ux, uy);
    if (h >= 2) {
      pw_blase_taste(h - 2);
      s.bubble_open = 0;  // its buttons close it
      s.bubble_owner = 0;
      acts.chrome_dirty = 1;
      return;
    }
    if (h == 1) return;
  }
  // 3. The file chooser takes every press.
  if (s.chooser_open != 0) {
    if (b == 4 || b == 5) {
      for (int i = 0; i < 3; ++i) b == 4 ? filewahl::fw_high() : filewahl::fw_runter();
    } else if (b == 1) {
      uint64_t h = filewahl::fw_hit(uw, uh, ux, uy);
      if (h == 0) {
        s.chooser_open = 0;
        domjs::fc_reset();
        fw_abort(machine(s));
      } else if (h >= 2) {
        uint64_t line = h - 2, now = micros();
        bool dbl = line == s.chooser_last_line && now - s.chooser_last_click_us < 500000;
        s.chooser_last_click_us = now;
        s.chooser_last_line = line;
        uint32_t r = filewahl::fw_click_line(line, dbl);
        if (r == 2) {
          s.chooser_last_line = kNoChooserLine;
        } else if (r == 1) {
          fw_done(host(s));
          s.chooser_open = 0;  // the choice has ended
        }
      }
    }
    acts.chrome_dirty = 1;
    return;
  }
  // 4. An open context menu.
  if (ctx_menu_open != 0 && b <= 3) {
    context_press(b, x, y);
    return;
  }
  // 5. The tab overview closes on any press.
  if (s.table_kind == 3) {
    s.table_kind = 0;
    acts.chrome_dirty = 1;
  }
  // 6. Back and forward buttons.
  if (b == 8 || b == 9) {
    acts.pending_action = b == 8 ? kActBack : kActForward;
    return;
  }
  // 7. Zoom by Control and wheel.
  if ((b == 4 || b == 5) && (st & 4) != 0) {
    s.zoom_request = b == 4 ? 1 : 2;
    return;
  }
  // 8. Other table popups close on a press.
  if (s.table_kind != 0 && b != 4 && b != 5 && s.table_kind != 5) {
    s.table_kind = 0;
    acts.chrome_dirty = 1;
    return;
  }
  // 9. The wheel.
  if (b == 4 || b == 5) {
    wheel_scroll(b, x, y);
    return;
  }
  // 10-11. Main menu and command panel.
  if (s.menu != nullptr && s.menu->open != 0) {
    main_menu_click(s, uw, uh, header_y, ux, uy);
    return;
  }
  if (s.cmds != nullptr && s.cmds->open != 0) {
    command_panel_click(s, uw, uh, ux, uy);
    return;
  }
  // 12. Address suggestions.
  if (s.sugg != nullptr && chrome::vor_an(s.sugg)) {
    int64_t row = chrome::before_hit(s.sugg, uw, uh, header_y, ux, uy);
    if (row != -1) {
      uint64_t n = chrome::vor_adr_n(s.sugg, s.cmds, row);
      if (n == 0) return;
      replace_text(&s.adr_text, chrome::vor_adr_p(s.sugg, s.cmds, row), n);
      s.sugg->open = 0;
      s.sugg->sel = -1;
      s.addr_focus = 0;
      start_load();
      return;
    }
  }
  if (s.strip != nullptr) {
    // 13. Tab strip.
    uint64_t code = tab_click(s.strip, s.window_w, s.window_h, x, y);
    if (code != 0) {
      tab_strip_action(s, code, b, ux, uy);
      return;
    }
    // 14. Bookmarks bar.
    if (chrome::lz_bar_h(s.strip) > 0 && y >= ud_s(header_y + 40) && y < ud_s(header_y + 68)) {
      bookmarks_click(s, b, uw, ux);
      return;
    }
    // 15. Address row.
    if (y >= ud_s(header_y) && y < ud_s(header_y + 40)) {
      address_row_click(s, x, st, uw, ux, uy - header_y, header_y);
      return;
    }
  }
  // 16. The page.
  page_press(b, x, y, st);
}

}  // namespace tavrel_app
