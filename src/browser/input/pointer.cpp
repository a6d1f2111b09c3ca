// Pointer moves: the tab drag, the context-menu highlight, the page and
// address-field selection drags, the suggestion and main-menu highlights,
// the chrome control under the pointer, the page's hover state and cursor,
// the bookmarks-bar slot, the window cursor, the repaint decision and the
// tab overview timer. Every stage runs; none consumes the move.
#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/input/input.h"

namespace tavrel_app {

void pointer_move(const shellapi::ShellEvent* ev) {
  ShellInput& s = shell_input;
  int32_t x = ev->x, y = ev->y;
  bool held = (ev->state & 0x100) != 0;
  int64_t uw = chrome::ul(static_cast<int64_t>(s.window_w));
  int64_t uh = chrome::ul(static_cast<int64_t>(s.window_h));
  int64_t ux = chrome::ul(x), uy = chrome::ul(y);
  bool page_changed = false, editor_changed = false, sugg_changed = false, menu_changed = false,
       lz_changed = false;
  double scale = s.page_scale > 0 ? s.page_scale : 1.0;
  double scroll_y = s.scroll == nullptr ? 0.0 : s.scroll->position;
  int64_t px = static_cast<int64_t>(page_x(s.strip)), py = static_cast<int64_t>(page_y(s.strip));
  node::Document* doc = s.page == nullptr ? nullptr : s.page->document;
  box::Box* root = s.page == nullptr ? nullptr : s.page->root;

  // 1. Position.
  s.pointer_x = static_cast<uint32_t>(x);
  s.pointer_y = static_cast<uint32_t>(y);
  // 2. Tab drag: no threshold, the tab moves as soon as the slot changes.
  if (s.drag_tab != kNoDrag) {
    uint64_t n = s.strip == nullptr ? 0 : s.strip->count;
    if (!held) {
      s.drag_tab = kNoDrag;
    } else if (s.strip != nullptr && s.drag_tab < n) {
      uint64_t slot = tab_drag_slot(s.strip, s.window_w, s.window_h, x, y);
      if (slot >= n) slot = n - 1;
      uint64_t target = chrome::tab_move_target(s.strip, s.drag_tab, slot);
      if (target != s.drag_tab) {
        tabs_move_raw(s.strip, s.drag_tab, target);
        s.drag_tab = target;
        acts.session_saved_us = 0;
      }
    }
  }
  // 3. Context-menu highlight.
  if (ctx_menu_open != 0) {
    uint32_t out = 0;
    uint32_t item = kontext::context_hit(s.font_block, uw, uh, ux, uy, &out);
    if (item != s.ctx_menu_hover) {
      s.ctx_menu_hover = item;
      acts.chrome_dirty = 1;
      page_changed = true;
    }
  }
  // 4. Page selection drag.
  if (s.sel_drag != 0) {
    if (!held) {
      s.sel_drag = 0;
    } else if (acts.page_busy == 0 && doc != nullptr) {
      double hx = x > px ? static_cast<double>(x - px) / scale : 0.0;
      double hy = (static_cast<double>(y - py) + scroll_y) / scale;
      auswahl::sel_dehne(doc, hx, hy);
      acts.chrome_dirty = 1;
      page_changed = true;
    }
  }
  // 5. Address-field selection drag.
  if (s.editor != nullptr) {
    if (s.editor->drag != 0 && !held) editor::editor_mouse_up(s.editor);
    if (s.addr_focus != 0 && s.editor->drag != 0) {
      edit_bind(s);
      double ui = s.ui_scale > 0 ? s.ui_scale : 1.0;
      double fx = static_cast<double>(x) / ui -
                  static_cast<double>(chrome::field_text_x_s(uw, s.addr_lock_shown));
      uint32_t r = editor::editor_mouse_drag(s.editor, s.font_req, s.font_block, fx);
      editor::editor_scroll_to_caret(s.editor, s.font_req, s.font_block);
      editor_changed = r == 2;
    }
  }
  int64_t ay = chrome::header_address_y(s.strip);
  // 6. Suggestion list.
  if (s.sugg != nullptr && chrome::vor_an(s.sugg)) {
    int64_t row = chrome::before_hit(s.sugg, uw, uh, ay, ux, uy);
    uint64_t v = static_cast<uint32_t>(row);
    if (v != s.sugg_hover) {
      s.sugg_hover = v;
      sugg_changed = true;
    }
  } else if (s.sugg_hover != kNoSuggRow) {
    s.sugg_hover = kNoSuggRow;
  }
  // 7. Main menu.
  if (s.menu != nullptr && s.menu->open != 0) {
    uint32_t entry = menue::menu_hit(s.menu, uw, uh, ay, ux, uy);
    if (entry != s.menu_hover) {
      s.menu_hover = entry;
      menu_changed = true;
    }
  }
  // 8. Control under the pointer.
  bool on_strip = false;
  if (s.strip != nullptr && s.strip->position == 0) {
    if (s.strip->own_frame != 0)
      on_strip = uy < chrome::tab_line_h(s.strip);
    else if (s.strip->full_screen == 0)
      on_strip = uy < ay;
  }
  uint32_t control = 0;
  if (on_strip) {
    control = static_cast<uint32_t>(tab_click(s.strip, s.window_w, s.window_h, x, y));
    if (control == 313) control = 0;
  } else if (uy >= ay && uy < ay + 40) {
    control = chrome::chrome_hit(uw, ux, uy - ay);
  }
  // 9. Chrome cursor.
  int32_t cursor = control == 4 ? 2 : (control != 0 ? 1 : 0);
  // 10. Page hover and cursor.
  if (acts.page_busy == 0 && doc != nullptr) {
    bool in_page = !on_strip && y >= py && x >= px && s.table_kind == 0;
    double hx = 0, hy = 0;
    if (in_page) {
      hx = static_cast<double>(x - px) / scale;
      hy = (static_cast<double>(y - py) + scroll_y) / scale;
    }
    post_flush_now();
    page::page_set_hover(s.page->driver, doc, root, in_page, hx, hy);
    if (in_page && control == 0)
      cursor = hit::hit_cursor_box(doc, root, s.page->area_atom, 93, 94, hx, hy);
  }
  // 11. Bookmarks bar.
  uint64_t slot = kNoSlot;
  if (s.strip != nullptr && chrome::lz_bar_h(s.strip) > 0 && !on_strip && uy >= ay + 40 &&
      uy < ay + 68)
    slot = lz_hit_slot(uw, ux);
  if (slot != s.lz_hover) {
    s.lz_hover = slot;
    lz_changed = true;
  }
  if (slot != kNoSlot) cursor = 1;
  // 12. The window cursor, on every move.
  s.cursor = cursor;
  if (s.window != nullptr) shellapi::shell_ctl2(s.window, 2, static_cast<uint64_t>(cursor), 0);
  // 13. Repaint decision.
  bool changed = control != s.hover_control || sugg_changed || editor_changed || menu_changed ||
                 page_changed || lz_changed;
  s.bar_only = changed ? (s.page_paint_pending == 0 && !page_changed ? 1 : 0) : 0;
  // 14. Tab overview timer (tabs 0 to 63).
  if (control >= 100 && control < 164) {
    if (control != acts.tab_map) {
      acts.tab_map = control;
      acts.tab_map_at_us = micros();
      s.tab_map_x = static_cast<uint64_t>(ux);
      if (s.table_kind == 3) {
        s.table_kind = 0;
        acts.chrome_dirty = 1;
        changed = true;
      }
    }
  } else if (acts.tab_map != 0) {
    acts.tab_map = 0;
    if (s.table_kind == 3) {
      s.table_kind = 0;
      acts.chrome_dirty = 1;
      changed = true;
    }
  }
  // 15. Outputs.
  s.dirty = changed;
  s.hover_control = control;
  s.scroll_moved = false;
}

}  // namespace tavrel_app
