// The cursor and pointer-events values: keyword readers, validity tests,
// their computation from the winner table, and the serialised cursor names.
#include "css/values/cursor.h"

#include <cstring>

#include "css/style/decl.h"
#include "css/style/props.h"
#include "css/style/style.h"
#include "css/syntax/tokenizer.h"
#include "css/values/values.h"

namespace cascade {

namespace {

// The cursor keywords, comma-separated; the first 36 are the serialised
// names, the last four prefixed aliases.
constexpr char kCursorWords[] =
    "auto,default,pointer,text,none,context-menu,help,progress,wait,cell,crosshair,"
    "vertical-text,alias,copy,move,no-drop,not-allowed,grab,grabbing,all-scroll,col-resize,"
    "row-resize,n-resize,e-resize,s-resize,w-resize,ne-resize,nw-resize,se-resize,sw-resize,"
    "ew-resize,ns-resize,nesw-resize,nwse-resize,zoom-in,zoom-out,-webkit-grab,"
    "-webkit-grabbing,-webkit-zoom-in,-webkit-zoom-out";
static_assert(sizeof(kCursorWords) - 1 == 374);
constexpr uint64_t kCursorNamesBytes = 311;  // "auto" .. "zoom-out"
constexpr uint32_t kAliasCodes[4] = {17, 18, 34, 35};

// Start and length of word p of the list.
bool cursor_word(uint32_t p, uint64_t* start, uint64_t* len) {
  uint64_t at = 0, word = 0, n = sizeof(kCursorWords) - 1;
  while (at <= n) {
    uint64_t end = at;
    while (end < n && kCursorWords[end] != ',') ++end;
    if (word == p) {
      *start = at;
      *len = end - at;
      return true;
    }
    ++word;
    at = end + 1;
  }
  return false;
}

// Word position -> cursor code.
uint32_t cursor_code_of(uint32_t p) {
  return p < 36 ? p : kAliasCodes[p - 36];
}

const Cv* first_item(const Cv* v) {
  return non_ws_at(v, 0);
}

// inherit (1) or initial (2) for unset, revert and revert-layer.
int32_t effective_keyword(const Cv* item, uint32_t id) {
  int32_t k = keyword_kind(item);
  if (k >= 3) k = property_inherited(id) ? 1 : 2;
  return k;
}

}  // namespace

uint32_t cursor_keyword(const Cv* node) {
  if (node == nullptr || node->kind != tok::kIdent) return kCursorNone;
  uint64_t len = node::chain_len(node->text);
  for (uint32_t p = 0; p < 40; ++p) {
    uint64_t start = 0, n = 0;
    cursor_word(p, &start, &n);
    if (n == len && node::chain_equal_ascii_small(node->text, kCursorWords + start, n))
      return cursor_code_of(p);
  }
  return kCursorNone;
}

bool cursor_value_valid(const Cv* value) {
  uint64_t n = non_ws_count(value);
  if (n == 0) return false;
  if (has_var(value)) return true;
  if (n == 1) {
    const Cv* item = non_ws_at(value, 0);
    return keyword_kind(item) != 0 || cursor_keyword(item) != kCursorNone;
  }
  if (cursor_keyword(non_ws_at(value, n - 1)) == kCursorNone) return false;
  bool image_expected = true;
  uint32_t numbers = 0;
  for (uint64_t i = 0; i + 1 < n; ++i) {
    const Cv* item = non_ws_at(value, i);
    if (image_expected) {
      if (item->kind != tok::kUrl && item->kind != cv::kFunction && item->kind != tok::kFunction)
        return false;
      image_expected = false;
      numbers = 0;
    } else if (item->kind == tok::kNumber && numbers < 2) {
      ++numbers;
    } else if (item->kind == tok::kComma && numbers != 1) {
      image_expected = true;
    } else {
      return false;
    }
  }
  return image_expected;
}

void cursor_compute(const WinnerTable* winners, Style* s) {
  const Decl* d = winners->win_decl[kPropCursor];
  if (d == nullptr) return;
  const Cv* v = d->value;
  int32_t k = effective_keyword(first_item(v), 131);
  if (k == 2) {
    s->cursor = 0;
    return;
  }
  uint32_t code = cursor_keyword(first_item(v));
  uint64_t n = value_count(v);
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t c = cursor_keyword(value_at(v, i));
    if (c != kCursorNone) code = c;
  }
  if (code != kCursorNone) s->cursor = code;
}

void cursor_name_push(uint32_t code, mem::MemBuf* out) {
  if (code >= 36) return;
  uint64_t start = 0, n = 0;
  cursor_word(code, &start, &n);
  if (start + n > kCursorNamesBytes) return;
  mem::buf_push_bytes(out, kCursorWords + start, n);
}

uint32_t pevents_keyword(const Cv* node) {
  if (node == nullptr || node->kind != tok::kIdent) return 3;
  const Chain* t = node->text;
  if (node::chain_equal_ascii_small(t, "auto", 4)) return 0;
  if (node::chain_equal_ascii_small(t, "none", 4)) return 1;
  static const char* const kSvg[] = {"visible", "visiblepainted", "visiblefill", "visiblestroke",
                                     "painted", "fill",           "stroke",      "all"};
  for (const char* w : kSvg)
    if (node::chain_equal_ascii_small(t, w, std::strlen(w))) return 2;
  return 3;
}

bool pevents_value_valid(const Cv* value) {
  uint64_t n = non_ws_count(value);
  if (n == 1) {
    const Cv* item = non_ws_at(value, 0);
    return has_var(value) || keyword_kind(item) != 0 || pevents_keyword(item) != 3;
  }
  return n >= 1 && has_var(value);
}

void pevents_compute(const WinnerTable* winners, Style* s) {
  const Decl* d = winners->win_decl[kPropPointerEvents];
  if (d == nullptr) return;
  const Cv* item = first_item(d->value);
  if (effective_keyword(item, 132) == 2) {
    s->pointer_events = 0;
    return;
  }
  uint32_t k = pevents_keyword(item);
  if (k == 1)
    s->pointer_events = 1;
  else if (k == 0 || k == 2)
    s->pointer_events = 0;
}

}  // namespace cascade
