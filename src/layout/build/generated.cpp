// Generated ::before and ::after boxes with the text of the content
// property, and the case mappings of text-transform.
#include "css/style/style.h"
#include "layout/box/length.h"
#include "layout/build/build.h"

namespace build {

namespace {

enum : int32_t {
  kCvIdent = 1,
  kCvString = 5,
  kCvDelim = 11,
  kCvFunction = 43,
  kCvList = 48,
};

bool positioned(const Style* s) {
  uint32_t p = cascade::style_position(s);
  return p == 2 || p == 3;
}

template <uint64_t N>
bool chain_word(const Chain* c, const char (&lit)[N]) {
  return c != nullptr && node::chain_equal_ascii_small(c, lit, N - 1);
}

// Appends the value of the attribute that an attr() identifier names.
uint32_t append_attr(const Chain* ident, const Node* element, const Names* names, Chain* out) {
  uint64_t n = node::chain_len(ident);
  if (n < 1 || n > 63) return 0;
  // The name in the form the names table keeps (each code point in UTF-8,
  // ASCII letters lowered); anything above U+00FF names no attribute.
  uint8_t bytes[126];
  uint64_t len = 0;
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t cp = node::chain_at(ident, i);
    if (cp > 0xFF) return 0;
    if (cp >= 'A' && cp <= 'Z') cp += 0x20;
    if (cp < 0x80) {
      bytes[len++] = static_cast<uint8_t>(cp);
    } else {
      bytes[len++] = static_cast<uint8_t>(0xC0 | (cp >> 6));
      bytes[len++] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    }
  }
  uint32_t atom = names::names_find_bytes(names, bytes, len);
  return chain_append_chain(attr_chain(element, atom, 0), out);
}

}  // namespace

bool pseudo_blocky(const Style* s, bool in_flex_grid) {
  if (s == nullptr) return false;
  if (in_flex_grid) return true;
  if (positioned(s) || cascade::style_float(s) != 0) return false;
  return box::is_block_level(box_kind_in(s, false, false));
}

Result<Box> pseudo_box(Style* s, Node* element, const Names* names, bool in_flex_grid) {
  bool pos = positioned(s);
  uint32_t fl = (!pos && !in_flex_grid) ? cascade::style_float(s) : 0;
  bool blockified = pos || fl != 0;
  int32_t kind = box_kind_in(s, blockified, in_flex_grid);
  Result<Box> r = box::box_new(kind, s, nullptr);
  if (r.status != 0) return r;
  Box* b = r.value;
  uint32_t d = cascade::style_display(s);
  if (pos) b->flags |= box::kFlagAbs;
  if (fl != 0) b->flags |= box::kFlagFloat;
  if (bfc_for(s, kind, blockified, false, in_flex_grid)) b->flags |= box::kFlagBfc;
  bool container = false;
  if (d == 5 || d == 6) {
    b->flags |= box::kFlagFlexBox;
    container = true;
  }
  if (d == 7 || d == 18) {
    b->flags |= box::kFlagGridBox;
    container = true;
  }
  if (in_flex_grid && !pos) b->flags |= box::kFlagItem;

  Result<Chain> text = content_text(cascade::style_content(s), element, names);
  if (text.status != 0) return {text.status, nullptr};
  if (node::chain_empty(text.value)) return r;
  uint32_t tt = cascade::style_text_transform(s);
  Result<node::Text> tn = tt != 0 ? text_transformed(text.value, tt) : node::text_new(text.value);
  if (tn.status != 0) return {tn.status, nullptr};
  tn.value->parent = element;
  Result<Box> tb = box::box_new(box::kTextBox, s, tn.value);
  if (tb.status != 0) return tb;
  uint32_t st;
  if (!container) {
    st = box::box_add(b, tb.value);
  } else {
    Result<cascade::Style> as = cascade::style_anonymous(s);
    if (as.status != 0) return {as.status, nullptr};
    Result<Box> w = box::box_new(box::kAnonBlock, as.value, nullptr);
    if (w.status != 0) return w;
    st = box::box_add(w.value, tb.value);
    if (st == 0) st = box::box_add(b, w.value);
    b->flags |= box::kFlagBlockKids;
  }
  if (st != 0) return {st, nullptr};
  return r;
}

uint32_t place_generated(Box* b, Box* generated, bool blocky, Box** wrapper, bool in_grid,
                         Style* style) {
  if (depends_on_height(generated)) b->flags |= box::kFlagHeightDep;
  if (in_grid && (generated->flags & box::kFlagAbs) == 0) generated->flags |= box::kFlagGridItem;
  bool oof = (generated->flags & (box::kFlagAbs | box::kFlagFloat)) != 0;
  if (!blocky || oof) return box::box_add(b, generated);
  if (box::is_block_level(generated->kind)) {
    *wrapper = nullptr;
    return box::box_add(b, generated);
  }
  if (*wrapper == nullptr) {
    Result<cascade::Style> as = cascade::style_anonymous(style);
    if (as.status != 0) return as.status;
    Result<Box> w = box::box_new(box::kAnonBlock, as.value, nullptr);
    if (w.status != 0) return w.status;
    uint32_t st = box::box_add(b, w.value);
    if (st != 0) return st;
    *wrapper = w.value;
  }
  return box::box_add(*wrapper, generated);
}

uint32_t chain_append_chain(const Chain* source, Chain* destination) {
  uint64_t n = node::chain_len(source);
  if (n == 0) return 0;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(source));
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t st = node::chain_push(destination, node::run_char(&r));
    if (st != 0) return st;
  }
  return 0;
}

Chain* first_ident_arg(const cv::Cv* fn) {
  uint64_t n = cv::cv_kids_count(fn);
  for (uint64_t i = 0; i < n; ++i) {
    const cv::Cv* item = cv::cv_kid(fn, i);
    if (item != nullptr && item->kind == kCvIdent) return item->text;
  }
  return nullptr;
}

Result<Chain> content_text(const cv::Cv* value, const Node* element, const Names* names) {
  Result<Chain> out = node::chain_new();
  if (out.status != 0 || value == nullptr) return out;
  uint64_t n = value->kind == kCvList ? cv::cv_kids_count(value) : 1;
  for (uint64_t i = 0; i < n; ++i) {
    const cv::Cv* item = cv::wertliste_at(value, i);
    if (item == nullptr) continue;
    uint32_t st = 0;
    switch (item->kind) {
      case kCvDelim:
        return out;
      case kCvString:
        st = chain_append_chain(item->text, out.value);
        break;
      case kCvFunction:
        if (chain_word(item->text, "attr")) {
          const Chain* ident = first_ident_arg(item);
          if (ident != nullptr && element != nullptr)
            st = append_attr(ident, element, names, out.value);
        }
        break;
      case kCvIdent:
        if (chain_word(item->text, "open-quote"))
          st = node::chain_push(out.value, 0x201C);
        else if (chain_word(item->text, "close-quote"))
          st = node::chain_push(out.value, 0x201D);
        break;
      default:
        break;
    }
    if (st != 0) return {st, nullptr};
  }
  return out;
}

// ---------------------------------------------------------------------------
// text-transform
// ---------------------------------------------------------------------------

uint32_t tt_upper(uint32_t c) {
  if (c >= 0x61 && c <= 0x7A) return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

uint32_t tt_lower(uint32_t c) {
  if (c >= 0x41 && c <= 0x5A) return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
  if (c >= 0x100 && c <= 0x17E) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149) return c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

bool tt_letter(uint32_t c) {
  if ((c >= 0x61 && c <= 0x7A) || (c >= 0x41 && c <= 0x5A) || (c >= 0x30 && c <= 0x39)) return true;
  if (c < 0xC0) return false;
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x206F) return false;
  if (c >= 0x3000 && c <= 0x303F) return false;
  return true;
}

Result<node::Text> text_transformed(const Chain* c, uint32_t mode) {
  Result<Chain> out = node::chain_new();
  if (out.status != 0) return {out.status, nullptr};
  uint64_t n = node::chain_len(c);
  if (n > 0) {
    node::ChainReader r;
    node::run_start(&r, const_cast<Chain*>(c));
    bool prev_in_word = false;
    for (uint64_t i = 0; i < n; ++i) {
      uint32_t cp = node::run_char(&r);
      uint32_t o = cp;
      if (mode == 1) {
        o = tt_upper(cp);
      } else if (mode == 2) {
        o = tt_lower(cp);
      } else if (mode == 3) {
        bool in_word = tt_letter(cp) || cp == 0x27;
        if (in_word && !prev_in_word) o = tt_upper(cp);
        prev_in_word = in_word;
      }
      uint32_t st = node::chain_push(out.value, o);
      if (st != 0) return {st, nullptr};
    }
  }
  return node::text_new(out.value);
}

}  // namespace build
