// Typed characters: the file chooser, the Control shortcuts (tabs, zoom,
// internal pages, clipboard, find, bars, command list), the find bar, a
// focused page field, the command list and the address field, in that
// order.
#include "browser/host/base/helpers.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/input/input.h"
#include "window/window.h"

namespace tavrel_app {

namespace {

domjs::PageHost* host(const ShellInput& s) {
  script::ScriptMachine* m = s.page == nullptr ? nullptr : s.page->machine;
  return m == nullptr ? nullptr : &m->host;
}

node::Document* doc(const ShellInput& s) {
  return s.page == nullptr ? nullptr : s.page->document;
}

bool cmds_open(const ShellInput& s) {
  return s.cmds != nullptr && s.cmds->open != 0;
}

bool printable(uint32_t c) {
  return c >= 32 && c != 127;
}

void focus_address(ShellInput& s) {
  if (s.cmds != nullptr) s.cmds->open = 0;
  s.addr_focus = 1;
  if (s.editor == nullptr) return;
  edit_take(s.editor, &s.adr_text);
  int64_t uw = chrome::ul(static_cast<int64_t>(s.window_w));
  s.editor->width = chrome::field_text_width_s(uw, s.addr_lock_shown);
  textbuf::tb_select_all(s.editor);
  editor::editor_scroll_to_caret(s.editor, s.font_req, s.font_block);
}

void bars_changed(ShellInput& s) {
  layout_rebuild();
  s.page_frame_valid = false;
  s.first_show_mark = 0;
}

// Step 4: the Control letters in their order; true when one took effect.
bool ctrl_shortcut(ShellInput& s, uint32_t letter, bool shift, bool alt) {
  bool page_free = s.addr_focus == 0 && !cmds_open(s) && s.page_busy == 0;
  if (letter == 't' && shift) {
    s.pending_action = kActReopen;
    return true;
  }
  switch (letter) {
    case 'r':
      s.pending_action = kActReload;
      return true;
    case 'h':
      intern_tab(&s.adr_text, "tavrel://verlauf", 16);
      return true;
    case 'j':
      intern_tab(&s.adr_text, "tavrel://downloads", 18);
      return true;
    case 'o':
      intern_tab(&s.adr_text, "tavrel://lesezeichen", 20);
      return true;
    case 'd':
      stern_toggle();
      s.chrome_dirty = 0;
      return true;
    default:
      break;
  }
  if ((letter == 'a' || letter == 'c' || letter == 'x' || letter == 'z' || letter == 'y') &&
      page_free && s.page_field_focus != 0) {
    page_ctrl(host(s), static_cast<uint8_t>(letter), 2);
    return true;
  }
  if (letter == 'a' && page_free && s.page_field_focus == 0) {
    auswahl::sel_all(doc(s));
    s.chrome_dirty = 1;
    return true;
  }
  if (letter == 'c' && page_free && s.page_field_focus == 0 && auswahl::sel_active()) {
    clip_copy_page(host(s), doc(s));
    return true;
  }
  switch (letter) {
    case 'f':
      if (s.page_busy != 0) return false;
      s.find_open = 1;
      s.addr_focus = 0;
      find_neu(doc(s), s.scroll, s.window_h, s.window_w);
      s.chrome_dirty = 1;
      return true;
    case 'g':
      if (s.find_open == 0) return false;
      auswahl::find_next(1);
      find_show(doc(s), s.scroll, s.window_h);
      find_table(chrome::ul(static_cast<int64_t>(s.window_w)));
      s.chrome_dirty = 1;
      return true;
    case 'v':
      if (!page_free) return false;
      clip_paste_page(s.page == nullptr ? nullptr : s.page->machine);
      return true;
    case 'q':
      s.running = false;
      return true;
    case 't':
      new_tab();
      return true;
    case 'w':
      s.pending_arg = s.strip == nullptr ? 0 : static_cast<uint32_t>(s.strip->active);
      s.pending_action = kActClose;
      return true;
    case 'e':
      if (s.strip != nullptr) {
        chrome::tab_toggle(s.strip);
        bars_changed(s);
      }
      return true;
    case 'b':
      if (s.strip == nullptr) return true;
      if (shift) {
        chrome::lzbar_set(s.strip, s.strip->bookmarks_shown == 0);
        bars_changed(s);
      } else if (s.strip->position == 1) {
        chrome::tab_set_open(s.strip, s.strip->side_shown == 0);
        bars_changed(s);
      }
      return true;
    case 'l':
      focus_address(s);
      return true;
    case 'u':
      if (s.page_busy != 0) return false;
      intern_tab(&s.adr_text, "tavrel://quelltext", 18);
      return true;
    case 'n': {
      static const char kNeu[] = "tavrel://neu";
      window::new_window(s.window, reinterpret_cast<uint64_t>(kNeu), shift ? 1 : 0);
      ++standin_log.new_windows;
      return true;
    }
    case 's':
      if (!shift || s.page_busy != 0) return false;
      s.pending_action = kActScreenshot;
      s.pending_arg = alt ? 1 : 0;
      return true;
    case 'p':
      if (s.page_busy != 0) return false;
      s.pending_action = kActPrint;
      return true;
    case 'k':
      if (s.cmds == nullptr) return true;
      s.cmd_text.len = 0;
      insn_fill(s.cmds);
      chrome::bef_filtern(s.cmds, s.cmd_text.data, 0);
      s.cmds->open = 1;
      s.cmds->choice = 0;
      s.addr_focus = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace

void char_typed(const shellapi::ShellEvent* ev) {
  ShellInput& s = shell_input;
  uint32_t c = static_cast<uint32_t>(ev->a);
  int32_t st = ev->state;
  bool ctrl = (st & 4) != 0, shift = (st & 1) != 0, alt = (st & 8) != 0;
  s.dirty = true;
  s.bar_only = 0;
  s.scroll_moved = false;
  // 1. The file chooser.
  if (s.chooser_open != 0) {
    if (c == ' ')
      filewahl::fw_mark();
    else if (!ctrl)
      filewahl::fw_char(c);
    s.chrome_dirty = 1;
    return;
  }
  // 2-3. Control with a digit or a zoom character.
  if (ctrl && c >= '1' && c <= '9') {
    s.pending_arg = c == '9' ? 99 : c - '1';
    s.pending_action = kActActivate;
    return;
  }
  if (ctrl && (c == '+' || c == '=' || c == '-' || c == '0')) {
    s.zoom_request = c == '-' ? 2 : (c == '0' ? 3 : 1);
    return;
  }
  // 4. Control letters.
  uint32_t letter = ctrl_letter(c, st);
  if (letter != 0 && ctrl_shortcut(s, letter, shift, alt)) {
    s.dirty = true;
    s.bar_only = 0;
    return;
  }
  // 5. The find bar.
  if (s.find_open != 0 && s.addr_focus == 0 && !cmds_open(s) && letter == 0 && printable(c)) {
    find_char(c);
    find_neu(doc(s), s.scroll, s.window_h, s.window_w);
    s.chrome_dirty = 1;
    return;
  }
  // 6. A focused text field of the page.
  if (s.addr_focus == 0 && !cmds_open(s) && s.page_field_focus != 0) {
    if (s.page_busy == 0 && printable(c)) page_taste(host(s), nullptr, 0, c, in_mods(st) & 6);
    return;
  }
  // 7. The command list.
  if (cmds_open(s)) {
    if (c >= 32 && c <= 126) {
      mem::buf_push(&s.cmd_text, static_cast<uint8_t>(c));
      chrome::bef_filtern(s.cmds, s.cmd_text.data, s.cmd_text.len);
    }
    return;
  }
  // 8. The address field.
  if (s.addr_focus != 0 && s.editor != nullptr) {
    edit_take(s.editor, &s.adr_text);
    editor::editor_char(s.editor, c, mods_after_edit(st));
    edit_back(s.editor, &s.adr_text);
    int64_t uw = chrome::ul(static_cast<int64_t>(s.window_w));
    s.editor->width = chrome::field_text_width_s(uw, s.addr_lock_shown);
    editor::editor_scroll_to_caret(s.editor, s.font_req, s.font_block);
    proposal_refresh(s.sugg, s.cmds, &s.adr_text);
    s.bar_only = s.input_priority ? 1 : 0;
  }
}

}  // namespace tavrel_app
