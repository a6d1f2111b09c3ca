// The receivers of a button press that belong to the page: the wheel, a
// press in the page area (click into the page's scripts, link following,
// text selection, the page context menu) and a press on an open context
// menu with the actions of its items.
#include <cmath>
#include <cstdlib>

#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/load/navigation.h"
#include "browser/host/media/media.h"
#include "browser/host/render/scroll.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/input/input.h"
#include "browser/pipeline/page.h"

namespace tavrel_app {

namespace {

node::Document* doc_of(const ShellInput& s) {
  return s.page == nullptr ? nullptr : s.page->document;
}

box::Box* root_of(const ShellInput& s) {
  return s.page == nullptr ? nullptr : s.page->root;
}

uint32_t atom_of(const ShellInput& s) {
  return s.page == nullptr ? 0 : s.page->area_atom;
}

script::ScriptMachine* machine_of(const ShellInput& s) {
  return s.page == nullptr ? nullptr : s.page->machine;
}

domjs::PageHost* host_of(const ShellInput& s) {
  script::ScriptMachine* m = machine_of(s);
  return m == nullptr ? nullptr : &m->host;
}

double scroll_pos(const ShellInput& s) {
  return s.scroll == nullptr ? 0.0 : s.scroll->position;
}

// A copy of the address text, given back after a link test.
struct Saved {
  mem::MemBuf b;
  explicit Saved(const mem::MemBuf* from) {
    mem::buf_new(&b);
    mem::buf_push_bytes(&b, from->data, from->len);
  }
  void restore(mem::MemBuf* to) const {
    to->len = 0;
    mem::buf_push_bytes(to, b.data, b.len);
  }
  ~Saved() { mem::buf_free(&b); }
};

uint64_t active_tab(const ShellInput& s) {
  return s.strip == nullptr ? 0 : s.strip->active;
}

}  // namespace

void start_load() {
  ShellInput& s = shell_input;
  if (s.editor != nullptr) edit_bind(s);
  if (s.load_hook != nullptr) {
    s.load_hook(&s.adr_text);
  } else if (s.page != nullptr) {
    s.page->address.len = 0;
    mem::buf_push_bytes(&s.page->address, s.adr_text.data, s.adr_text.len);
    load_url(*s.page);
  }
  if (s.scroll != nullptr) {
    s.scroll->position = 0;
    s.scroll->velocity = 0;
  }
}

void wheel_scroll(int32_t b, int32_t x, int32_t y) {
  ShellInput& s = shell_input;
  double d = b == 4 ? -60.0 : 60.0;
  int64_t wx = x, wy = y;
  if (wx == 0 && wy == 0) wx = s.pointer_x, wy = s.pointer_y;
  int64_t px = static_cast<int64_t>(page_x(s.strip)), py = static_cast<int64_t>(page_y(s.strip));
  if (wx > px && wy > py && root_of(s) != nullptr) {
    double scale = s.page_scale > 0 ? s.page_scale : 1.0;
    bool handled = inner_scroll(root_of(s), static_cast<double>(wx - px) / scale,
                                (static_cast<double>(wy - py) + scroll_pos(s)) / scale, d / scale);
    if (handled) {
      s.page_frame_valid = false;
      s.band_next = 0;
      s.wheel_blit = false;
      return;
    }
  }
  anker::anchor_ack();
  s.wheel_blit = s.wheel_blit_opt;
  if (s.scroll != nullptr) scroll::scroll_kick(s.scroll, d);
}

void page_press(int32_t b, int32_t x, int32_t y, int32_t state) {
  ShellInput& s = shell_input;
  double scale = s.page_scale > 0 ? s.page_scale : 1.0;
  int64_t px = static_cast<int64_t>(page_x(s.strip)), py = static_cast<int64_t>(page_y(s.strip));
  // 1-2. Focus leaves the address field; page coordinates.
  s.addr_focus = 0;
  double css_x = x > px ? static_cast<double>(x - px) / scale : 0.0;
  double view_y = static_cast<double>(y - py) / scale;
  double doc_y = (static_cast<double>(y - py) + scroll_pos(s)) / scale;
  // 3. A right click keeps a page field's focus.
  uint32_t was = s.page_field_focus;
  s.page_field_focus = 0;
  if (b == 3) s.page_field_focus = was;
  bool follow = true;
  // 5. A left click into a ready page goes to its scripts first.
  if (b == 1 && acts.page_busy == 0) {
    post_flush_now();
    if (s.page != nullptr && media_bar_click(machine_of(s), s.page->paint_context, css_x, doc_y)) {
      follow = false;
      acts.chrome_dirty = 1;
    } else {
      int32_t r = page_click(machine_of(s), css_x, view_y);
      if (r >= 0) s.page_field_focus = (r & 2) != 0 ? 1 : 0;
      follow = r < 0 || (r & 1) != 0;
      if (s.verbose != 0) {
        int64_t bits = (r >= 0 ? 1 : 0) | (s.page_frame_valid ? 2 : 0);
        sag("ECHO-L", 6, static_cast<int64_t>(micros() / 1000), bits);
      }
      if (r < 0 && s.page_frame_valid) {
        echo_arm_click();
      } else if (r >= 0 && s.page_frame_valid && s.page_field_focus != 0) {
        s.echo_described_mark = s.echo_armed_mark;
        echo_describe();
      }
    }
  }
  // 6. A right click follows nothing.
  if (b == 3) follow = false;
  // 7. Links.
  bool link_followed = false;
  if (follow && (b == 1 || b == 2)) {
    int mode;
    if (b == 2)
      mode = 2;
    else if ((state & 4) != 0)
      mode = (state & 1) != 0 ? 1 : 2;
    else if (acts.page_busy == 0 &&
             page::page_hit_blank(doc_of(s), root_of(s), atom_of(s), css_x, doc_y))
      mode = 1;
    else
      mode = 0;
    Saved copy(&s.adr_text);
    bool found = page::page_hit_link(&s.adr_text, doc_of(s), root_of(s), atom_of(s), css_x, doc_y);
    if (found && mode == 0) {
      start_load();
    } else if (found) {
      tab_request(s.adr_text.data, s.adr_text.len, mode == 1 ? 1 : 0);
      copy.restore(&s.adr_text);
    } else {
      copy.restore(&s.adr_text);
    }
    link_followed = found;
  }
  // 8. Selection.
  if (b == 1) {
    bool had = auswahl::sel_active();
    auswahl::sel.active = 0;
    s.sel_drag = 0;
    if (acts.page_busy == 0 && doc_of(s) != nullptr && s.page_field_focus == 0 && !link_followed) {
      uint64_t now = micros();
      bool dbl = now - s.click_last_us < 450000 && std::abs(x - s.click_last_x) < 6 &&
                 std::abs(y - s.click_last_y) < 6;
      s.click_last_us = now;
      s.click_last_x = x;
      s.click_last_y = y;
      if (dbl) {
        auswahl::sel_word(doc_of(s), css_x, doc_y);
        s.click_last_us = 0;
      } else {
        auswahl::sel_set3(doc_of(s), css_x, doc_y);
        s.sel_drag = 1;
      }
    }
    if (had || auswahl::sel_active()) acts.chrome_dirty = 1;
  }
  // 9. The page context menu.
  if (b == 3 && acts.page_busy == 0) {
    Saved copy(&s.adr_text);
    s.link_len = 0;
    bool found = page::page_hit_link(&s.adr_text, doc_of(s), root_of(s), atom_of(s), css_x, doc_y);
    bool on_link = found && s.adr_text.len < 4000;
    if (on_link) {
      for (uint64_t i = 0; i < s.adr_text.len; ++i) s.link_buf[i] = s.adr_text.data[i];
      s.link_len = s.adr_text.len;
    }
    copy.restore(&s.adr_text);
    s.ctx_css_x = static_cast<int64_t>(css_x);
    s.ctx_css_y = static_cast<int64_t>(view_y);
    uint64_t t = active_tab(s);
    context_build(chrome::ul(x), chrome::ul(y), on_link, auswahl::sel_active(),
                  tabhist::th_can_back(t), tabhist::th_can_fwd(t), s.page_field_focus != 0);
    s.ctx_menu_hover = 0;
    acts.chrome_dirty = 1;
  }
}

namespace {

void inspect_element(ShellInput& s) {
  mem::MemBuf coords, target;
  mem::buf_new(&coords);
  mem::buf_new(&target);
  in_number(&coords, s.ctx_css_x);
  mem::buf_push(&coords, ',');
  in_number(&coords, s.ctx_css_y);
  in_push(&target, "tavrel://konsole?v=dom&sel=", 27);
  bool ok = devtools_eval(machine_of(s), 2, coords.data, coords.len);
  uint64_t n = pay_len();
  if (ok && n != 0) {
    if (n > 60) n = 60;
    for (uint64_t i = 0; i < n; ++i) mem::buf_push(&target, rt_ld8_pay(i));
  }
  devcon::pay_clear();
  intern_tab(&s.adr_text, reinterpret_cast<const char*>(target.data), target.len);
  mem::buf_free(&coords);
  mem::buf_free(&target);
}

void set_action(ShellInput&, uint32_t action, uint32_t arg) {
  acts.pending_action = action;
  acts.pending_arg = arg;
}

}  // namespace

void context_press(int32_t b, int32_t x, int32_t y) {
  ShellInput& s = shell_input;
  uint32_t out = 0;
  uint32_t item = kontext::context_hit(s.font_block, chrome::ul(static_cast<int64_t>(s.window_w)),
                                       chrome::ul(static_cast<int64_t>(s.window_h)), chrome::ul(x),
                                       chrome::ul(y), &out);
  ctx_menu_open = 0;
  s.ctx_menu_hover = 0;
  acts.chrome_dirty = 1;
  if (b != 1 || item == 0) return;
  uint64_t n = s.strip == nullptr ? 0 : s.strip->count;
  uint64_t i = s.ctx_tab;
  switch (item) {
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
      tab_request(s.link_buf, s.link_len, 1);
      break;
    case 5:
      clip_write(s.link_buf, s.link_len);
      break;
    case 6:
      selection_copy(doc_of(s));
      break;
    case 7:
      auswahl::sel_all(doc_of(s));
      break;
    case 8:
      s.find_open = 1;
      s.addr_focus = 0;
      find_neu(doc_of(s), s.scroll, s.window_h, s.window_w);
      break;
    case 9:
      intern_tab(&s.adr_text, "tavrel://quelltext", 18);
      break;
    case 10:
      acts.pending_action = kActPrint;
      break;
    case 11:
      inspect_element(s);
      break;
    case 12:
      page_ctrl(host_of(s), 'x', 0);
      break;
    case 13:
      page_ctrl(host_of(s), 'c', 0);
      break;
    case 14:
      clip_paste_page(machine_of(s));
      break;
    case 20:
      if (s.strip != nullptr && i == s.strip->active)
        acts.pending_action = kActReload;
      else if (i < n)
        set_action(s, kActTabIndex, static_cast<uint32_t>(i));
      break;
    case 21:
      if (i < n && s.strip != nullptr)
        tab_request(s.strip->address[i], chrome::reiter_adr_n(s.strip, i), 1);
      break;
    case 22:
      if (i < n && s.strip != nullptr) {
        uint64_t target = chrome::tab_pin_toggle_target(s.strip, i);
        tabs_move_raw(s.strip, i, target);
        acts.session_saved_us = 0;
      }
      break;
    case 23:
      set_action(s, kActCloseOthers, static_cast<uint32_t>(i));
      break;
    case 24:
      set_action(s, kActCloseTab, static_cast<uint32_t>(i));
      break;
    default:
      break;
  }
}

}  // namespace tavrel_app
