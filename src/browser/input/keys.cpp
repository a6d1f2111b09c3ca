// Key presses: the chain of targets from modal popups to the page (the
// page's dropdown, the bubble, the file chooser, the shortcuts, the find
// bar, the command list, a focused page field, the address field) and the
// scrolling keys at the end of the chain.
#include "browser/host/base/address.h"
#include "browser/host/base/helpers.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/input/input.h"

namespace tavrel_app {

namespace {

enum Key : int32_t {
  kEscape = 9,
  kBackspace = 22,
  kTab = 23,
  kEnter = 36,
  kF3 = 69,
  kF5 = 71,
  kF6 = 72,
  kF11 = 95,
  kF12 = 96,
  kHome = 110,
  kUp = 111,
  kPageUp = 112,
  kLeft = 113,
  kRight = 114,
  kEnd = 115,
  kDown = 116,
  kPageDown = 117,
  kDelete = 119,
  kPlus = 300,
  kZero = 302,
  kDigit1 = 311,
  kDigit9 = 319,
  kKeyH = 330,
};

domjs::PageHost* host(const ShellInput& s) {
  script::ScriptMachine* m = s.page == nullptr ? nullptr : s.page->machine;
  return m == nullptr ? nullptr : &m->host;
}

node::Document* doc(const ShellInput& s) {
  return s.page == nullptr ? nullptr : s.page->document;
}

void action(ShellInput& s, uint32_t a) {
  s.pending_action = a;
}

bool cmds_open(const ShellInput& s) {
  return s.cmds != nullptr && s.cmds->open != 0;
}

void editor_refresh(ShellInput& s) {
  int64_t uw = chrome::ul(static_cast<int64_t>(s.window_w));
  s.editor->width = chrome::field_text_width_s(uw, s.addr_lock_shown);
  editor::editor_scroll_to_caret(s.editor, s.font_req, s.font_block);
}

bool dropdown_key(ShellInput& s, int32_t k) {
  s.chrome_dirty = 1;
  switch (k) {
    case kEscape:
    case kEnter: {
      int64_t answer = k == kEscape ? -1 : static_cast<int64_t>(dropdown::dd.high);
      s.dropdown_open = 0;
      dropdown::dd.open = 0;
      dd_antwort(host(s), answer);
      return true;
    }
    case kUp:
      dropdown::dd_high();
      return true;
    case kDown:
      dropdown::dd_runter();
      return true;
    case kPageUp:
      dropdown::dd_page(0);
      return true;
    case kPageDown:
      dropdown::dd_page(1);
      return true;
    case kHome:
      dropdown::dd_start();
      return true;
    case kEnd:
      dropdown::dd_end();
      return true;
    default:
      return false;
  }
}

void chooser_key(ShellInput& s, int32_t k) {
  switch (k) {
    case kEscape:
      s.chooser_open = 0;
      domjs::fc_reset();
      fw_abort(s.page == nullptr ? nullptr : s.page->machine);
      break;
    case kUp:
      filewahl::fw_high();
      break;
    case kDown:
      filewahl::fw_runter();
      break;
    case kPageUp:
      filewahl::fw_page(0);
      break;
    case kPageDown:
      filewahl::fw_page(1);
      break;
    case kEnter:
      if (filewahl::fw_enter() == 1) {
        fw_done(host(s));
        s.chooser_open = 0;  // the choice has ended
      }
      break;
    case kBackspace:
      filewahl::fw_back();
      break;
    default:
      break;
  }
  s.chrome_dirty = 1;
}

// Step 21: the address field. True when the key ends the chain here.
bool address_key(ShellInput& s, int32_t k, int32_t st) {
  chrome::SuggestList* l = s.sugg;
  if (l != nullptr && l->open != 0) {
    if (k == kDown) {
      chrome::vor_runter(l);
      return true;
    }
    if (k == kUp) {
      chrome::before_high(l);
      return true;
    }
    if (k == kEscape) {
      l->open = 0;
      l->sel = -1;
      l->drawn_h = 0;
      l->drawn = 0;
      s.page_frame_valid = false;
      s.first_show_mark = 0;
      return true;
    }
    if (k == kEnter && l->sel >= 0) {
      uint64_t n = chrome::vor_adr_n(l, s.cmds, l->sel);
      const uint8_t* p = chrome::vor_adr_p(l, s.cmds, l->sel);
      s.adr_text.len = 0;
      mem::buf_push_bytes(&s.adr_text, p, n);
      l->open = 0;
      l->sel = -1;
      s.addr_focus = 0;
      start_load();
      return true;
    }
  }
  uint32_t ek = key_after_edit(k);
  if (ek == 0 || s.editor == nullptr) return false;
  edit_take(s.editor, &s.adr_text);
  uint32_t r = editor::editor_key(s.editor, ek, mods_after_edit(st));
  edit_back(s.editor, &s.adr_text);
  editor_refresh(s);
  if (ek == 5 || ek == 6) proposal_refresh(s.sugg, s.cmds, &s.adr_text);
  if (r == 3 || r == 5) return false;
  if (r == 4) {
    s.addr_focus = 0;
    if (l != nullptr) l->open = 0, l->sel = -1;
  }
  return true;
}

// Step 22: what no target took.
void last_resort(ShellInput& s, int32_t k) {
  if (k == kEscape) {
    s.addr_focus = 0;
  } else if (k == kEnter && s.addr_focus != 0) {
    s.addr_focus = 0;
    address_amend(&s.adr_text);
    start_load();
  } else if (k == kDown || k == kUp || k == kPageDown || k == kPageUp) {
    anker::anchor_ack();
    double d = (k == kDown || k == kUp) ? 60.0 : 600.0;
    if (k == kUp || k == kPageUp) d = -d;
    if (s.scroll != nullptr) scroll::scroll_kick(s.scroll, d);
    s.scroll_moved = k == kDown || k == kUp;
  }
}

}  // namespace

void key_press(const shellapi::ShellEvent* ev) {
  ShellInput& s = shell_input;
  int32_t k = ev->a, st = ev->state;
  bool shift = (st & 1) != 0, ctrl = (st & 4) != 0, alt = (st & 8) != 0;
  s.dirty = true;
  s.bar_only = 0;
  s.scroll_moved = false;
  int64_t uw = chrome::ul(static_cast<int64_t>(s.window_w));
  // 1. The page's select dropdown.
  if (s.dropdown_open != 0 && dropdown_key(s, k)) return;
  // 2. The bubble.
  if (k == kEscape && s.bubble_open != 0 && s.chooser_open == 0) {
    s.bubble_open = 0;
    s.bubble_owner = 0;
    s.chrome_dirty = 1;
    return;
  }
  // 3. The file chooser takes every key.
  if (s.chooser_open != 0) {
    chooser_key(s, k);
    return;
  }
  // 4. Zoom keys.
  if (k >= kPlus && k <= kZero) {
    if (ctrl) s.zoom_request = static_cast<uint64_t>(k - kPlus + 1);
    return;
  }
  // 5. Alt without Control.
  if (alt && !ctrl && (k == kLeft || k == kRight || k == kHome)) {
    action(s, k == kLeft ? kActBack : (k == kRight ? kActForward : kActHome));
    return;
  }
  // 6. Shift+F12 with profiling.
  if (k == kF12 && shift && s.prof_enabled) {
    if (ctrl) {
      intern_tab(&s.adr_text, "tavrel://konsole?v=prof", 23);
    } else {
      s.prof_overlay = s.prof_overlay != 0 ? 0 : 1;
      s.prof_overlay_at_us = micros();
      s.bar_only = 1;
    }
    return;
  }
  // 7. F12: the developer tools page.
  if (k == kF12) {
    if (intern::ist_intern(s.adr_text.data, s.adr_text.len) == 13) {
      s.pending_arg = s.strip == nullptr ? 0 : static_cast<uint32_t>(s.strip->active);
      action(s, kActClose);
    } else {
      intern_tab(&s.adr_text, "tavrel://konsole", 16);
    }
    return;
  }
  // 8-10. Full screen and reload.
  if (k == kF11) {
    action(s, kActFullscreen);
    return;
  }
  if (k == kEscape && s.fullscreen != 0 && s.chooser_open == 0 && s.bubble_open == 0 &&
      kontext::ctx_menu_open == 0 && s.table_kind == 0 && !cmds_open(s) && s.find_open == 0) {
    action(s, kActFullscreen);
    return;
  }
  if (k == kF5) {
    action(s, kActReload);
    return;
  }
  // 11-12. Tab switching.
  if (ctrl && !alt && (k == kPageUp || k == kPageDown)) {
    action(s, k == kPageUp ? kActPrevTab : kActNextTab);
    return;
  }
  if (ctrl && k == kTab) {
    action(s, shift ? kActPrevTab : kActNextTab);
    return;
  }
  // 13. F6: focus the address field with its text selected.
  if (k == kF6) {
    if (s.cmds != nullptr) s.cmds->open = 0;
    s.addr_focus = 1;
    if (s.editor != nullptr) {
      edit_take(s.editor, &s.adr_text);
      textbuf::tb_select_all(s.editor);
      editor_refresh(s);
    }
    return;
  }
  // 14. The H key (the letter itself comes as a character).
  if (k == kKeyH) {
    if (ctrl) intern_tab(&s.adr_text, "tavrel://verlauf", 16);
    return;
  }
  // 15. Digits: Control+1..8 a tab, Control+9 the last one.
  if (k >= kDigit1 && k <= kDigit9) {
    if (ctrl) {
      s.pending_arg = k == kDigit9 ? 99 : static_cast<uint32_t>(k - kDigit1);
      action(s, kActActivate);
    }
    return;
  }
  // 16-17. Escape closes the context menu, then a table popup or find bar.
  if (k == kEscape && kontext::ctx_menu_open != 0) {
    kontext::ctx_menu_open = 0;
    s.ctx_menu_hover = 0;
    s.chrome_dirty = 1;
    return;
  }
  if (k == kEscape && s.table_kind != 0) {
    if (s.find_open != 0) {
      find_close();
      s.find_open = 0;
    }
    s.table_kind = 0;
    s.chrome_dirty = 1;
    return;
  }
  // 18. The find bar.
  if (s.find_open != 0 && s.addr_focus == 0 && !cmds_open(s)) {
    if (k == kBackspace) {
      find_back();
      find_neu(doc(s), s.scroll, s.window_h, s.window_w);
      s.chrome_dirty = 1;
      return;
    }
    if (k == kEnter || k == kF3) {
      auswahl::find_next(shift ? -1 : 1);
      find_show(doc(s), s.scroll, s.window_h);
      find_table(uw);
      s.chrome_dirty = 1;
      return;
    }
  }
  // 19. The command list.
  if (cmds_open(s) && (k == kUp || k == kDown || k == kEscape)) {
    if (k == kUp)
      chrome::insn_high(s.cmds);
    else if (k == kDown)
      chrome::bef_runter(s.cmds);
    else
      s.cmds->open = 0;
    return;
  }
  // 20. A focused text field of the page.
  if (s.addr_focus == 0 && s.page_field_focus != 0 && s.page_busy == 0 &&
      (s.menu == nullptr || s.menu->open == 0)) {
    uint8_t name[16];
    uint64_t n = in_taste_name(k, name);
    if (n != 0) {
      page_taste(host(s), name, n, 0, in_mods(st));
      return;
    }
  }
  // 21. The address field.
  if (s.addr_focus != 0 && address_key(s, k, st)) return;
  // 22. Last resort.
  last_resort(s, k);
}

}  // namespace tavrel_app
