// STAND-IN for the UI toolkit: dropdown, bubble, file chooser, context
// menu, main menu and the address editor, as the input handlers use them.
#include "browser/input/standin/ui_standin.h"

#include <cstring>

namespace dropdown {

Dropdown dd;

void dd_open(int64_t x, int64_t y, int64_t w, uint64_t count, uint64_t selected) {
  dd = Dropdown{};
  dd.open = 1;
  dd.x = x, dd.y = y, dd.w = w;
  dd.count = count;
  dd.high = selected < count ? selected : 0;
  dd.top = dd.high >= kDdRows ? dd.high - kDdRows + 1 : 0;
}

namespace {
void keep_visible() {
  if (dd.high < dd.top) dd.top = dd.high;
  if (dd.high >= dd.top + kDdRows) dd.top = dd.high - kDdRows + 1;
}
}  // namespace

void dd_high() {
  if (dd.high > 0) --dd.high;
  keep_visible();
}

void dd_runter() {
  if (dd.high + 1 < dd.count) ++dd.high;
  keep_visible();
}

void dd_page(uint32_t down) {
  if (dd.count == 0) return;
  if (down != 0)
    dd.high = dd.high + kDdRows < dd.count ? dd.high + kDdRows : dd.count - 1;
  else
    dd.high = dd.high > kDdRows ? dd.high - kDdRows : 0;
  keep_visible();
}

void dd_start() {
  dd.high = 0;
  keep_visible();
}

void dd_end() {
  dd.high = dd.count > 0 ? dd.count - 1 : 0;
  keep_visible();
}

uint64_t dd_hit(metrics::FontSet*, int64_t, int64_t, int64_t x, int64_t y) {
  if (dd.open == 0) return 0;
  uint64_t rows = dd.count < kDdRows ? dd.count : kDdRows;
  int64_t h = static_cast<int64_t>(rows) * kDdRow + 8;  // 4 units of padding above and below
  if (x < dd.x || x >= dd.x + dd.w || y < dd.y || y >= dd.y + h) return 0;
  int64_t in = y - dd.y - 4;
  if (in < 0 || in >= static_cast<int64_t>(rows) * kDdRow) return 1;
  return 2 + dd.top + static_cast<uint64_t>(in / kDdRow);
}

}  // namespace dropdown

namespace blase {

uint64_t bl_hit(metrics::FontSet*, int64_t w, int64_t x, int64_t y) {
  int64_t bx = w - 330, by = 84;  // under the address row at the right edge
  if (x < bx || x >= bx + 320 || y < by || y >= by + 96) return 0;
  for (int64_t i = 0; i < 2; ++i) {
    int64_t px = bx + 100 + i * 110, py = by + 58;
    if (x >= px && x < px + 100 && y >= py && y < py + 28) return 2 + static_cast<uint64_t>(i);
  }
  return 1;
}

}  // namespace blase

namespace filewahl {

Chooser fw;

namespace {
constexpr uint64_t kLines = 12;  // (414 - 78) / 28
void keep_visible() {
  if (fw.high < fw.top) fw.top = fw.high;
  if (fw.high >= fw.top + kLines) fw.top = fw.high - kLines + 1;
}
}  // namespace

void fw_high() {
  if (fw.high > 0) --fw.high;
  keep_visible();
}

void fw_runter() {
  if (fw.high + 1 < fw.count) ++fw.high;
  keep_visible();
}

void fw_page(uint32_t down) {
  for (uint64_t i = 0; i < kLines; ++i) down != 0 ? fw_runter() : fw_high();
}

void fw_mark() {
  if (fw.multiple != 0 && fw.high < fw.count && fw.high < 600) fw.marked[fw.high] ^= 1;
}

void fw_char(uint32_t c) {
  if (c < 32 || c > 126 || fw.filter_len >= 90) return;
  fw.filter[fw.filter_len++] = static_cast<uint8_t>(c);
}

void fw_back() {
  if (fw.filter_len > 0)
    --fw.filter_len;
  else if (fw.depth > 0)
    --fw.depth;
}

uint32_t fw_enter() {
  if (fw.high < fw.count && fw.high < 600 && fw.is_folder[fw.high] != 0) {
    ++fw.depth;
    return 0;
  }
  if (fw.count == 0) return 0;
  ++fw.chosen;
  return 1;
}

uint64_t fw_hit(int64_t w, int64_t h, int64_t x, int64_t y) {
  int64_t pw = w < 640 ? w : 640, ph = h < 448 ? h : 448;
  int64_t px = (w - pw) / 2, py = (h - ph) / 2;
  if (x < px || x >= px + pw || y < py || y >= py + ph) return 0;
  int64_t ly = y - py;
  if (ly < 78 || ly >= 414) return 1;
  uint64_t line = fw.top + static_cast<uint64_t>((ly - 78) / 28);
  return line < fw.count ? 2 + line : 1;
}

uint32_t fw_click_line(uint64_t line, bool dbl) {
  if (line >= fw.count) return 0;
  fw.high = line;
  keep_visible();
  if (!dbl) return 0;
  if (line < 600 && fw.is_folder[line] != 0) {
    ++fw.depth;
    return 2;
  }
  ++fw.chosen;
  return 1;
}

}  // namespace filewahl

namespace kontext {

Menu menu;

void menu_begin(int64_t x, int64_t y) {
  menu = Menu{};
  menu.x = x, menu.y = y;
}

bool menu_add(uint32_t id, const char* label, bool enabled) {
  if (menu.n >= kItems) return false;
  menu.id[menu.n] = id;
  menu.label[menu.n] = label;
  menu.enabled[menu.n] = enabled ? 1 : 0;
  ++menu.n;
  return true;
}

void menu_sep() {
  if (menu.n > 0) menu.sep_after[menu.n - 1] = 1;
}

uint32_t context_hit(metrics::FontSet*, int64_t w, int64_t h, int64_t x, int64_t y, uint32_t* out) {
  if (out != nullptr) *out = 0;
  if (menu.n == 0) return 0;
  int64_t total = 8;
  for (uint64_t i = 0; i < menu.n; ++i) total += kRow + (menu.sep_after[i] != 0 ? kSep : 0);
  // Kept inside the window.
  int64_t mx = menu.x + kWidth > w ? w - kWidth : menu.x;
  int64_t my = menu.y + total > h ? h - total : menu.y;
  if (mx < 0) mx = 0;
  if (my < 0) my = 0;
  if (x < mx || x >= mx + kWidth || y < my || y >= my + total) return 0;
  if (out != nullptr) *out = 1;
  int64_t row_y = my + 4;
  for (uint64_t i = 0; i < menu.n; ++i) {
    if (y >= row_y && y < row_y + kRow) return menu.enabled[i] != 0 ? menu.id[i] : 0;
    row_y += kRow + (menu.sep_after[i] != 0 ? kSep : 0);
  }
  return 0;
}

}  // namespace kontext

namespace menue {

uint32_t menu_hit(const Menu* m, int64_t w, int64_t, int64_t header_y, int64_t x, int64_t y) {
  static constexpr uint32_t kEntries[17] = {1,  13, 14, 9, 2, 3, 4, 10, 11,
                                            12, 15, 16, 5, 0, 6, 7, 8};
  if (m == nullptr || m->open == 0) return 0;
  int64_t mx = w - kWidth - 8, my = header_y + 40;
  if (x < mx || x >= mx + kWidth || y < my || y >= my + 17 * kLine) return 0;
  return kEntries[(y - my) / kLine];
}

}  // namespace menue

namespace editor {

EditExtra edit_extra;

namespace {
constexpr double kAdvance = 8.0;

uint64_t sel_lo(const Editor* e) {
  return e->anchor < e->caret ? e->anchor : e->caret;
}
uint64_t sel_hi(const Editor* e) {
  return e->anchor < e->caret ? e->caret : e->anchor;
}
void keep_undo(Editor* e) {
  EditExtra& x = edit_extra;
  x.undo_len = e->len < sizeof x.undo ? e->len : sizeof x.undo;
  if (x.undo_len != 0) std::memcpy(x.undo, e->text, x.undo_len);
  x.undo_valid = true;
}
// Removes the selected bytes; true when there were any.
bool cut_selection(Editor* e) {
  uint64_t lo = sel_lo(e), hi = sel_hi(e);
  if (lo == hi) return false;
  std::memmove(e->text + lo, e->text + hi, e->len - hi);
  e->len -= hi - lo;
  e->caret = e->anchor = lo;
  return true;
}
bool insert(Editor* e, const uint8_t* p, uint64_t n) {
  cut_selection(e);
  if (e->text == nullptr || e->len + n > e->cap) return false;
  std::memmove(e->text + e->caret + n, e->text + e->caret, e->len - e->caret);
  std::memcpy(e->text + e->caret, p, n);
  e->len += n;
  e->caret += n;
  e->anchor = e->caret;
  return true;
}
bool is_word(uint8_t c) {
  return c != ' ' && c != '/' && c != '.' && c != ':' && c != '?' && c != '&' && c != '=';
}
uint64_t word_left(const Editor* e, uint64_t i) {
  while (i > 0 && !is_word(e->text[i - 1])) --i;
  while (i > 0 && is_word(e->text[i - 1])) --i;
  return i;
}
uint64_t word_right(const Editor* e, uint64_t i) {
  while (i < e->len && !is_word(e->text[i])) ++i;
  while (i < e->len && is_word(e->text[i])) ++i;
  return i;
}
uint64_t index_at(const Editor* e, double x) {
  double v = (x + e->scroll) / kAdvance + 0.5;
  if (v <= 0) return 0;
  uint64_t i = static_cast<uint64_t>(v);
  return i < e->len ? i : e->len;
}
}  // namespace

uint32_t editor_key(Editor* e, uint32_t key, uint32_t mods) {
  bool shift = (mods & 1) != 0, word = (mods & 4) != 0;
  uint64_t to = e->caret;
  switch (key) {
    case 1:
      if (!shift && sel_lo(e) != sel_hi(e))
        to = sel_lo(e);
      else
        to = word ? word_left(e, e->caret) : (e->caret > 0 ? e->caret - 1 : 0);
      break;
    case 2:
      if (!shift && sel_lo(e) != sel_hi(e))
        to = sel_hi(e);
      else
        to = word ? word_right(e, e->caret) : (e->caret < e->len ? e->caret + 1 : e->len);
      break;
    case 3:
      to = 0;
      break;
    case 4:
      to = e->len;
      break;
    case 5:
    case 6: {
      keep_undo(e);
      if (cut_selection(e)) return 1;
      if (key == 5 && e->caret > 0) {
        uint64_t from = word ? word_left(e, e->caret) : e->caret - 1;
        std::memmove(e->text + from, e->text + e->caret, e->len - e->caret);
        e->len -= e->caret - from;
        e->caret = e->anchor = from;
        return 1;
      }
      if (key == 6 && e->caret < e->len) {
        uint64_t end = word ? word_right(e, e->caret) : e->caret + 1;
        std::memmove(e->text + e->caret, e->text + end, e->len - end);
        e->len -= end - e->caret;
        return 1;
      }
      return 2;
    }
    case 7:
      return 3;
    case 8:
      return 4;
    default:
      return 5;
  }
  e->caret = to;
  if (!shift) e->anchor = to;
  return 2;
}

uint32_t editor_char(Editor* e, uint32_t cp, uint32_t mods) {
  bool ctrl = (mods & 4) != 0;
  uint32_t letter =
      cp >= 1 && cp <= 26 ? cp + 'a' - 1 : (ctrl && cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
  if (ctrl || (cp >= 1 && cp <= 26)) {
    switch (letter) {
      case 'a':
        e->anchor = 0, e->caret = e->len;
        return 2;
      case 'c':
      case 'x': {
        uint64_t lo = sel_lo(e), hi = sel_hi(e);
        if (hi > lo && e->clip_write != nullptr) e->clip_write(e->text + lo, hi - lo);
        if (letter == 'c') return 0;
        keep_undo(e);
        return cut_selection(e) ? 1 : 0;
      }
      case 'v': {
        if (e->clip_read == nullptr) return 0;
        mem::MemBuf b;
        mem::buf_new(&b);
        bool ok = e->clip_read(&b);
        if (ok) keep_undo(e);
        ok = ok && insert(e, b.data, b.len);
        mem::buf_free(&b);
        return ok ? 1 : 0;
      }
      case 'z':
      case 'y': {
        EditExtra& x = edit_extra;
        if (!x.undo_valid || x.undo_len > e->cap) return 0;
        std::memcpy(e->text, x.undo, x.undo_len);
        e->len = x.undo_len;
        e->caret = e->anchor = e->len;
        x.undo_valid = false;
        return 1;
      }
      default:
        return 0;
    }
  }
  uint8_t u[4];
  uint64_t n;
  if (cp < 0x80) {
    u[0] = static_cast<uint8_t>(cp), n = 1;
  } else if (cp < 0x800) {
    u[0] = static_cast<uint8_t>(0xC0 | (cp >> 6)), u[1] = static_cast<uint8_t>(0x80 | (cp & 63)),
    n = 2;
  } else if (cp < 0x10000) {
    if (cp >= 0xD800 && cp < 0xE000) return 0;
    u[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
    u[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 63));
    u[2] = static_cast<uint8_t>(0x80 | (cp & 63)), n = 3;
  } else if (cp < 0x110000) {
    u[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
    u[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 63));
    u[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 63));
    u[3] = static_cast<uint8_t>(0x80 | (cp & 63)), n = 4;
  } else {
    return 0;
  }
  keep_undo(e);
  return insert(e, u, n) ? 1 : 0;
}

void editor_mouse_down(Editor* e, uint64_t now_us, Measure, metrics::FontSet*, bool shift,
                       double x) {
  uint64_t i = index_at(e, x);
  uint64_t& last = edit_extra.last_down_us;
  bool dbl = last != 0 && now_us - last < 500000;
  last = now_us;
  if (dbl) {
    e->anchor = i;
    while (e->anchor > 0 && is_word(e->text[e->anchor - 1])) --e->anchor;
    e->caret = i;
    while (e->caret < e->len && is_word(e->text[e->caret])) ++e->caret;
    last = 0;
    return;
  }
  e->caret = i;
  if (!shift) e->anchor = i;
  e->drag = 1;
}

uint32_t editor_mouse_drag(Editor* e, void*, metrics::FontSet*, double x) {
  if (e->drag == 0) return 0;
  e->caret = index_at(e, x);
  return 2;
}

void editor_mouse_up(Editor* e) {
  e->drag = 0;
}

void editor_scroll_to_caret(Editor* e, void*, metrics::FontSet*) {
  double cx = static_cast<double>(e->caret) * kAdvance;
  if (cx < e->scroll) e->scroll = cx;
  double w = edit_extra.width;
  if (w > 0 && cx > e->scroll + w) e->scroll = cx - w;
  if (w <= 0) e->scroll = 0;
}

}  // namespace editor

namespace textbuf {
void tb_select_all(editor::Editor* e) {
  e->anchor = 0;
  e->caret = e->len;
}
}  // namespace textbuf

namespace tavrel_app {

double adr_measure(const uint8_t*, uint64_t n, metrics::FontSet*) {
  return static_cast<double>(n) * 8.0;
}

uint32_t key_after_edit(int32_t key) {
  switch (key) {
    case 113:
      return 1;
    case 114:
      return 2;
    case 110:
      return 3;
    case 115:
      return 4;
    case 22:
      return 5;
    case 119:
      return 6;
    case 36:
      return 7;
    case 9:
      return 8;
    case 23:
      return 9;
    default:
      return 0;
  }
}

uint32_t mods_after_edit(int32_t state) {
  return static_cast<uint32_t>(state & 1) | static_cast<uint32_t>(state & 4);
}

}  // namespace tavrel_app
