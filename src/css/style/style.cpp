// Property ids, logical properties, declaration records and value access,
// declaration blocks and the declaration builder, and the cascade's global
// cells.
#include "css/style/style.h"
#include "css/values/values.h"
#include "css/values/calc_records.h"
#include "css/values/color.h"
#include "css/values/gradient.h"
#include "css/values/grid.h"

#include <cstddef>
#include <cstring>

#include "vclock/vclock.h"
#include "std/text/math.h"

namespace cascade {

namespace {

gc::TypeReg<Decl> reg_decl(gc::kTypeDecl, "Decl", 0,
                           {offsetof(Decl, value), offsetof(Decl, name)});
// Rule is declared beside the declarations it holds; registering it here
// means every program that makes declarations can also make rules.
gc::TypeReg<Rule> reg_rule(gc::kTypeRule, "Rule", 0,
                           {offsetof(Rule, sels), offsetof(Rule, decls), offsetof(Rule, next), offsetof(Rule, cq)});

// ---------------------------------------------------------------------------
// Property names
// ---------------------------------------------------------------------------

struct PropName {
  const char* name;
  uint8_t len;
  uint8_t id;
};

// Every property name in search order. Places 1-130 are tried before the
// logical longhands, places 131-155 after them.
constexpr PropName kPlaces[] = {
    {"display", 7, 0},
    {"color", 5, 1},
    {"font-size", 9, 2},
    {"margin-top", 10, 3},
    {"margin-right", 12, 4},
    {"margin-bottom", 13, 5},
    {"margin-left", 11, 6},
    {"padding-top", 11, 7},
    {"padding-right", 13, 8},
    {"padding-bottom", 14, 9},
    {"padding-left", 12, 10},
    {"border-top-width", 16, 11},
    {"border-right-width", 18, 12},
    {"border-bottom-width", 19, 13},
    {"border-left-width", 17, 14},
    {"border-top-style", 16, 27},
    {"border-right-style", 18, 28},
    {"border-bottom-style", 19, 29},
    {"border-left-style", 17, 30},
    {"border-top-color", 16, 31},
    {"border-right-color", 18, 32},
    {"border-bottom-color", 19, 33},
    {"border-left-color", 17, 34},
    {"width", 5, 15},
    {"height", 6, 16},
    {"min-width", 9, 17},
    {"max-width", 9, 18},
    {"min-height", 10, 19},
    {"max-height", 10, 20},
    {"top", 3, 21},
    {"right", 5, 22},
    {"bottom", 6, 23},
    {"left", 4, 24},
    {"line-height", 11, 25},
    {"flex-basis", 10, 26},
    {"position", 8, 35},
    {"float", 5, 36},
    {"clear", 5, 37},
    {"box-sizing", 10, 38},
    {"overflow-x", 10, 39},
    {"overflow-y", 10, 133},
    {"text-align", 10, 40},
    {"vertical-align", 14, 41},
    {"white-space", 11, 42},
    {"flex-direction", 14, 43},
    {"flex-wrap", 9, 44},
    {"grid-template-columns", 21, 78},
    {"grid-template-rows", 18, 79},
    {"grid-template-areas", 19, 80},
    {"grid-auto-columns", 17, 81},
    {"grid-auto-rows", 14, 82},
    {"grid-auto-flow", 14, 83},
    {"grid-column-start", 17, 84},
    {"grid-column-end", 15, 85},
    {"grid-row-start", 14, 86},
    {"grid-row-end", 12, 87},
    {"row-gap", 7, 88},
    {"column-gap", 10, 89},
    {"grid-row-gap", 12, 88},
    {"grid-column-gap", 15, 89},
    {"justify-items", 13, 90},
    {"justify-self", 12, 91},
    {"table-layout", 12, 92},
    {"border-collapse", 15, 93},
    {"caption-side", 12, 96},
    {"empty-cells", 11, 97},
    {"flex-grow", 9, 45},
    {"flex-shrink", 11, 46},
    {"z-index", 7, 47},
    {"order", 5, 48},
    {"justify-content", 15, 49},
    {"align-items", 11, 50},
    {"align-self", 10, 51},
    {"align-content", 13, 52},
    {"background-color", 16, 53},
    {"border-top-left-radius", 22, 54},
    {"border-top-right-radius", 23, 55},
    {"border-bottom-right-radius", 26, 56},
    {"border-bottom-left-radius", 25, 57},
    {"opacity", 7, 58},
    {"box-shadow", 10, 59},
    {"text-shadow", 11, 60},
    {"background-image", 16, 61},
    {"background-size", 15, 109},
    {"background-position", 19, 110},
    {"background-repeat", 17, 111},
    {"fill", 4, 108},
    {"stroke", 6, 138},
    {"stroke-width", 12, 139},
    {"stroke-opacity", 14, 140},
    {"mask-image", 10, 107},
    {"-webkit-mask-image", 18, 107},
    {"mask", 4, 107},
    {"-webkit-mask", 12, 107},
    {"mix-blend-mode", 14, 62},
    {"visibility", 10, 63},
    {"background-clip", 15, 64},
    {"-webkit-background-clip", 23, 64},
    {"-webkit-text-fill-color", 23, 1},
    {"clip-path", 9, 112},
    {"filter", 6, 123},
    {"backdrop-filter", 15, 124},
    {"-webkit-backdrop-filter", 23, 124},
    {"-webkit-line-clamp", 18, 125},
    {"-webkit-box-orient", 18, 126},
    {"object-position", 15, 142},
    {"object-fit", 10, 127},
    {"-webkit-clip-path", 17, 112},
    {"clip-rule", 9, 114},
    {"clip", 4, 113},
    {"content", 7, 115},
    {"text-transform", 14, 116},
    {"letter-spacing", 14, 117},
    {"text-overflow", 13, 118},
    {"border-image", 12, 130},
    {"scrollbar-gutter", 16, 129},
    {"pointer-events", 14, 132},
    {"cursor", 6, 131},
    {"container-type", 14, 134},
    {"contain", 7, 136},
    {"isolation", 9, 141},
    {"content-visibility", 18, 137},
    {"container-name", 14, 135},
    {"text-wrap", 9, 128},
    {"text-wrap-style", 15, 128},
    {"text-wrap-mode", 14, 128},
    {"outline-width", 13, 119},
    {"outline-style", 13, 120},
    {"outline-color", 13, 121},
    {"outline-offset", 14, 122},
    {"aspect-ratio", 12, 65},
    {"margin-trim", 11, 66},
    {"font-family", 11, 67},
    {"font-weight", 11, 68},
    {"font-style", 10, 69},
    {"text-decoration", 15, 70},
    {"text-decoration-line", 20, 70},
    {"list-style-type", 15, 71},
    {"transform", 9, 72},
    {"transform-origin", 16, 73},
    {"transition", 10, 74},
    {"list-style", 10, 71},
    {"animation", 9, 106},
    {"animation-name", 14, 98},
    {"animation-duration", 18, 99},
    {"animation-timing-function", 25, 100},
    {"animation-delay", 15, 101},
    {"animation-iteration-count", 25, 102},
    {"animation-direction", 19, 103},
    {"animation-fill-mode", 19, 104},
    {"animation-play-state", 20, 105},
    {"transition-property", 19, 74},
    {"transition-duration", 19, 75},
    {"transition-delay", 16, 76},
    {"transition-timing-function", 26, 77},
};
constexpr size_t kPlaceCount = sizeof(kPlaces) / sizeof(kPlaces[0]);
constexpr size_t kEarlyPlaces = 130;
static_assert(kPlaceCount == 155);

constexpr PropName kLogical[] = {
    {"margin-block-start", 18, 3},
    {"margin-block-end", 16, 5},
    {"margin-inline-start", 19, 6},
    {"margin-inline-end", 17, 4},
    {"padding-block-start", 19, 7},
    {"padding-block-end", 17, 9},
    {"padding-inline-start", 20, 10},
    {"padding-inline-end", 18, 8},
    {"inline-size", 11, 15},
    {"block-size", 10, 16},
    {"min-inline-size", 15, 17},
    {"min-block-size", 14, 19},
    {"max-inline-size", 15, 18},
    {"max-block-size", 14, 20},
    {"inset-block-start", 17, 21},
    {"inset-block-end", 15, 23},
    {"inset-inline-start", 18, 24},
    {"inset-inline-end", 16, 22},
    {"border-block-start-width", 24, 11},
    {"border-block-end-width", 22, 13},
    {"border-inline-start-width", 25, 14},
    {"border-inline-end-width", 23, 12},
    {"border-start-start-radius", 25, 54},
    {"border-start-end-radius", 23, 55},
    {"border-end-end-radius", 21, 56},
    {"border-end-start-radius", 23, 57},
    {"border-block-start-color", 24, 31},
    {"border-block-end-color", 22, 33},
    {"border-inline-start-color", 25, 34},
    {"border-inline-end-color", 23, 32},
    {"border-block-start-style", 24, 27},
    {"border-block-end-style", 22, 29},
    {"border-inline-start-style", 25, 30},
    {"border-inline-end-style", 23, 28},
};

struct PairName {
  const char* name;
  uint8_t len;
  uint8_t start;
  uint8_t end;
};

constexpr PairName kPairs[] = {
    {"margin-block", 12, 3, 5},   {"margin-inline", 13, 6, 4}, {"padding-block", 13, 7, 9},
    {"padding-inline", 14, 10, 8}, {"inset-block", 11, 21, 23}, {"inset-inline", 12, 24, 22},
};

// The longest table name.
constexpr uint64_t kMaxName = 26;

// Copies the name into buf with A-Z folded to a-z; code points outside ASCII
// become 0, which no table name holds. Answers the length, or a value past
// kMaxName when the name is too long to match anything.
uint64_t fold_name(const Chain* name, char* buf) {
  uint64_t n = node::chain_len(name);
  if (n > kMaxName) return n;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(name));
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t c = node::run_char(&r);
    buf[i] = c < 0x80 ? static_cast<char>(node::ascii_small(c)) : '\0';
  }
  return n;
}

inline bool same(const char* buf, uint64_t n, const char* name, uint8_t len) {
  return n == len && std::memcmp(buf, name, n) == 0;
}

uint32_t logical_folded(const char* buf, uint64_t n) {
  for (const PropName& p : kLogical)
    if (same(buf, n, p.name, p.len)) return p.id;
  return property_unknown;
}

}  // namespace

uint32_t property_id(const Chain* name) {
  char buf[kMaxName];
  uint64_t n = fold_name(name, buf);
  if (n == 0 || n > kMaxName) return property_unknown;
  for (size_t i = 0; i < kEarlyPlaces; ++i)
    if (same(buf, n, kPlaces[i].name, kPlaces[i].len)) return kPlaces[i].id;
  uint32_t id = logical_folded(buf, n);
  if (id != property_unknown) return id;
  for (size_t i = kEarlyPlaces; i < kPlaceCount; ++i)
    if (same(buf, n, kPlaces[i].name, kPlaces[i].len)) return kPlaces[i].id;
  return property_unknown;
}

uint32_t logical_property_id(const Chain* name) {
  char buf[kMaxName];
  uint64_t n = fold_name(name, buf);
  if (n == 0 || n > kMaxName) return property_unknown;
  return logical_folded(buf, n);
}

bool logical_pair(const Chain* name, uint32_t* start_id, uint32_t* end_id) {
  char buf[kMaxName];
  uint64_t n = fold_name(name, buf);
  if (n == 0 || n > kMaxName) return false;
  for (const PairName& p : kPairs) {
    if (same(buf, n, p.name, p.len)) {
      *start_id = p.start;
      *end_id = p.end;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Declaration records and value access
// ---------------------------------------------------------------------------

namespace {
uint8_t rohwerte = 0;  // raw-values switch: values kept without compaction

inline rt::GcVec* kids_of(const Cv* v) { return v->kids.get(); }
}  // namespace

void rawvalues_set(bool on) { rohwerte = on ? 1 : 0; }
bool rohwerte_an() { return rohwerte != 0; }

Cv* value_compact(Cv* value) {
  if (rohwerte != 0) return value;
  if (value == nullptr || value->kind != cv::kList) return value;
  rt::GcVec* k = kids_of(value);
  if (rt::gcvec_length(k) != 1) return value;
  Cv* c = rt::gcvec_read<Cv>(k, 0);
  if (c == nullptr || c->kind == tok::kWhitespace || c->kind == cv::kList) return value;
  return c;
}

Result<Decl> decl_new(uint32_t prop, Cv* value, uint32_t flags) {
  Cv* v = value_compact(value);
  Decl* d = rt::gc_new<Decl>(gc::kTypeDecl);
  if (d == nullptr) return {1, nullptr};
  d->value = v;
  d->prop = prop;
  d->flags = flags;
  return {0, d};
}

Result<Decl> decl_new_custom(Chain* name, Cv* value, uint32_t flags) {
  Decl* d = rt::gc_new<Decl>(gc::kTypeDecl);
  if (d == nullptr) return {1, nullptr};
  d->value = value;
  d->name = name;
  d->prop = property_custom;
  d->flags = flags;
  return {0, d};
}

OkResult decls_append(rt::GcVec* vector, Decl* decl) {
  rt::AppendResult r = rt::gcvec_append_raw(vector, reinterpret_cast<uint64_t>(decl));
  return {r.status, r.status == 0 && r.ok};
}

Result<Cv> single_value(Cv* node) {
  Result<Cv> l = cv::list_new();
  if (l.status != 0) return l;
  if (cv::kids_append(l.value, node) != 0) return {1, nullptr};
  return l;
}

bool ist_wertliste(const Cv* value) { return value != nullptr && value->kind == cv::kList; }

uint64_t value_count(const Cv* value) {
  if (value == nullptr) return 0;
  if (value->kind != cv::kList) return 1;
  return rt::gcvec_length(kids_of(value));
}

Cv* value_at(const Cv* value, uint64_t i) {
  if (value == nullptr) return nullptr;
  if (value->kind != cv::kList) return i == 0 ? const_cast<Cv*>(value) : nullptr;
  return rt::gcvec_read<Cv>(kids_of(value), i);
}

uint64_t non_ws_count(const Cv* value) {
  if (value == nullptr) return 0;
  if (value->kind != cv::kList) return value->kind == tok::kWhitespace ? 0 : 1;
  rt::GcVec* k = kids_of(value);
  uint64_t n = rt::gcvec_length(k), count = 0;
  for (uint64_t i = 0; i < n; ++i) {
    Cv* c = rt::gcvec_read<Cv>(k, i);
    if (c != nullptr && c->kind != tok::kWhitespace) ++count;
  }
  return count;
}

Cv* non_ws_at(const Cv* value, uint64_t i) {
  if (value == nullptr) return nullptr;
  if (value->kind != cv::kList)
    return (i == 0 && value->kind != tok::kWhitespace) ? const_cast<Cv*>(value) : nullptr;
  rt::GcVec* k = kids_of(value);
  uint64_t n = rt::gcvec_length(k), seen = 0;
  for (uint64_t j = 0; j < n; ++j) {
    Cv* c = rt::gcvec_read<Cv>(k, j);
    if (c == nullptr || c->kind == tok::kWhitespace) continue;
    if (seen == i) return c;
    ++seen;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Declaration blocks and the builder
// ---------------------------------------------------------------------------

namespace {

struct BuilderStats {
  uint64_t w_empty, w_ein, w_more, d_custom, d_pending, d_direct, d_cvsum, d_cvroh;
};
BuilderStats stats = {};

inline bool name_is(const Chain* name, const char* lit) {
  return node::chain_equal_ascii_small(name, lit, std::strlen(lit));
}

inline bool is_delim(const Cv* node, uint32_t cp) {
  return node != nullptr && node->kind == tok::kDelim && node::chain_len(node->text) == 1 &&
         node::chain_at(node->text, 0) == cp;
}

OkResult append_one(uint32_t id, Cv* value, bool important, rt::GcVec* out) {
  Result<Decl> d = decl_new(id, value, important ? kDeclImportant : 0);
  if (d.status != 0) return {1, false};
  return decls_append(out, d.value);
}

// One declaration of the id whose value is a new list holding the item.
OkResult append_item(uint32_t id, Cv* item, bool important, rt::GcVec* out) {
  Result<Cv> l = single_value(item);
  if (l.status != 0) return {1, false};
  return append_one(id, l.value, important, out);
}

OkResult expand_all(Cv* value, bool important, rt::GcVec* out) {
  if (non_ws_count(value) != 1) return {0, false};
  Cv* kw = non_ws_at(value, 0);
  int32_t kind = keyword_kind(kw);
  if (kind == 0) return {0, false};
  for (uint32_t id = 0; id < property_count; ++id) {
    Result<Cv> v;
    if (kind == 3)
      v = property_inherited(id) ? made_up_word("inherit", 7) : made_up_initial();
    else
      v = single_value(kw);
    if (v.status != 0) return {1, false};
    OkResult r = append_one(id, v.value, important, out);
    if (r.status != 0) return r;
  }
  return {0, true};
}

bool is_image_item(const Cv* item) {
  if (item->kind == tok::kUrl) return true;
  if (item->kind != cv::kFunction) return false;
  return is_gradient_function(item) || is_url_function(item) || is_image_set_function(item);
}

OkResult expand_background(Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 1 && keyword_kind(non_ws_at(value, 0)) != 0) {
    Cv* kw = non_ws_at(value, 0);
    OkResult r = append_item(53, kw, important, out);
    if (r.status != 0) return r;
    r = append_item(61, kw, important, out);
    if (r.status != 0) return r;
    return {0, true};
  }
  Result<Cv> tr = made_up_word("transparent", 11);
  if (tr.status != 0) return {1, false};
  OkResult r = append_one(53, tr.value, important, out);
  if (r.status != 0) return r;

  Result<Cv> images = cv::list_new();
  if (images.status != 0) return {1, false};
  Result<Cv> positions = cv::list_new();
  if (positions.status != 0) return {1, false};
  Result<Cv> sizes = cv::list_new();
  if (sizes.status != 0) return {1, false};
  uint64_t n_images = 0, n_positions = 0, n_sizes = 0;
  bool after_slash = false, stop_at_comma = false;
  Cv* last_comma = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    Cv* item = non_ws_at(value, i);
    if (item->kind == tok::kComma) {
      if (stop_at_comma) break;
      last_comma = item;
    }
    if (is_delim(item, '/')) {
      after_slash = true;
      continue;
    }
    if (is_image_item(item)) {
      if (n_images > 0 && last_comma != nullptr) {
        if (cv::kids_append(images.value, last_comma) != 0) return {1, false};
      }
      if (cv::kids_append(images.value, item) != 0) return {1, false};
      ++n_images;
      if (item->kind == tok::kUrl || is_url_function(item) || is_image_set_function(item))
        stop_at_comma = true;
      continue;
    }
    if (is_repeat_word(item)) {
      r = append_item(111, item, important, out);
      if (r.status != 0) return r;
      continue;
    }
    uint32_t color = 0;
    if (parse_color_value(item, &color) || is_current_color(item)) {
      r = append_item(53, item, important, out);
      if (r.status != 0) return r;
      continue;
    }
    if (after_slash) {
      if (cv::kids_append(sizes.value, item) != 0) return {1, false};
      ++n_sizes;
    } else {
      if (cv::kids_append(positions.value, item) != 0) return {1, false};
      ++n_positions;
    }
  }
  if (n_images > 0) {
    r = append_one(61, images.value, important, out);
    if (r.status != 0) return r;
  }
  if (n_positions > 0) {
    r = append_one(110, positions.value, important, out);
    if (r.status != 0) return r;
  }
  if (n_sizes > 0) {
    r = append_one(109, sizes.value, important, out);
    if (r.status != 0) return r;
  }
  return {0, true};
}

OkResult expand_container(Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value), slash = n;
  for (uint64_t i = 0; i < n; ++i)
    if (is_delim(non_ws_at(value, i), '/')) slash = i;
  if (slash == 0) return {0, false};
  OkResult r = append_item(135, non_ws_at(value, 0), important, out);
  if (r.status != 0) return r;
  if (slash + 1 < n) {
    r = append_item(134, non_ws_at(value, slash + 1), important, out);
    if (r.status != 0) return r;
  }
  return {0, true};
}

// gap, grid-gap and border-spacing: one or two items to an id pair.
OkResult expand_two(uint32_t first_id, uint32_t second_id, Cv* value, bool important,
                    rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0 || n > 2) return {0, false};
  OkResult r = append_item(first_id, non_ws_at(value, 0), important, out);
  if (r.status != 0) return r;
  r = append_item(second_id, non_ws_at(value, n == 2 ? 1 : 0), important, out);
  if (r.status != 0) return r;
  return {0, true};
}

}  // namespace

bool is_important_word(const Cv* node) {
  return node != nullptr && node->kind == tok::kIdent &&
         node::chain_equal_ascii_small(node->text, "important", 9);
}

bool is_bang_delim(const Cv* node) { return is_delim(node, '!'); }

OkResult expand_logical_pair(uint32_t start_id, uint32_t end_id, Cv* value, bool important,
                             rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0 || n > 2) return {0, false};
  OkResult r = append_item(start_id, non_ws_at(value, 0), important, out);
  if (r.status != 0) return r;
  r = append_item(end_id, non_ws_at(value, n == 2 ? 1 : 0), important, out);
  if (r.status != 0) return r;
  return {0, true};
}

OkResult append_declaration(Chain* name, Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0)
    ++stats.w_empty;
  else if (n == 1)
    ++stats.w_ein;
  else
    ++stats.w_more;
  uint64_t children = value == nullptr ? 0 : cv::cv_kids_count(value);
  uint32_t flags = important ? kDeclImportant : 0;

  if (is_custom_name(name)) {
    ++stats.d_custom;
    stats.d_cvsum += children;
    stats.d_cvroh += children;
    Result<Decl> d = decl_new_custom(name, value, flags);
    if (d.status != 0) return {1, false};
    OkResult r = decls_append(out, d.value);
    return {r.status, r.status == 0};
  }
  if (has_var(value)) {
    ++stats.d_pending;
    stats.d_cvsum += children;
    stats.d_cvroh += children;
    Result<Decl> d = decl_new_custom(name, value, flags);
    if (d.status != 0) return {1, false};
    d.value->prop = property_pending;
    OkResult r = decls_append(out, d.value);
    return {r.status, r.status == 0};
  }
  uint32_t id = property_id(name);
  if (id != property_unknown) {
    ++stats.d_direct;
    stats.d_cvsum += children;
    OkResult r = append_one(id, value, important, out);
    return {r.status, r.status == 0};
  }

  if (name_is(name, "all")) return expand_all(value, important, out);
  if (name_is(name, "border-radius")) return radius_shorthand(value, important, out);
  if (name_is(name, "outline")) return outline_shorthand(value, important, out);
  if (name_is(name, "font")) return font_shorthand(value, important, out);
  if (name_is(name, "background")) return expand_background(value, important, out);
  uint32_t start_id = 0, end_id = 0;
  if (logical_pair(name, &start_id, &end_id))
    return expand_logical_pair(start_id, end_id, value, important, out);
  if (is_inset_shorthand(name)) return expand_box(21, value, important, out);
  uint32_t group = shorthand_group(name);
  if (group != property_unknown) return expand_box(group, value, important, out);
  if (is_flex_shorthand(name)) return expand_flex(value, important, out);
  if (name_is(name, "container")) return expand_container(value, important, out);
  if (is_overflow_shorthand(name)) return expand_overflow(value, important, out);
  if (name_is(name, "gap") || name_is(name, "grid-gap")) return expand_two(88, 89, value, important, out);
  if (name_is(name, "border-spacing")) return expand_two(94, 95, value, important, out);
  bool column = name_is(name, "grid-column"), row = name_is(name, "grid-row");
  if (column || row || name_is(name, "grid-area"))
    return grid_place_shorthand(value, important, column, row, out);
  if (name_is(name, "grid-template")) return grid_template_shorthand(value, important, out);
  // A grid value with auto-flow goes on to the remaining tests, none of
  // which takes the name grid.
  if (name_is(name, "grid") && !has_auto_flow(value))
    return grid_template_shorthand(value, important, out);
  if (is_flex_flow_shorthand(name)) return expand_flex_flow(value, important, out);
  uint32_t place = place_shorthand(name);
  if (place != property_unknown) return expand_place(place, value, important, out);
  uint32_t side = border_side_shorthand(name);
  if (side < 4) return expand_border_side(side, value, important, out);
  if (is_border_shorthand(name)) return expand_border(value, important, out);
  return {0, false};
}

Result<rt::GcVec> parse_block_declarations(Cv* block) {
  rt::VecResult vr = rt::gcvec_new();
  if (vr.status != 0) return {1, nullptr};
  rt::GcVec* out = vr.vec;
  uint64_t n = block == nullptr ? 0 : cv::cv_kids_count(block);
  uint64_t i = 0;
  while (i < n) {
    Cv* c = cv::cv_kid(block, i);
    int32_t kind = c == nullptr ? 0 : c->kind;
    if (kind == tok::kWhitespace || kind == tok::kSemicolon) {
      ++i;
      continue;
    }
    if (kind == tok::kAtKeyword) {
      while (i < n) {
        Cv* s = cv::cv_kid(block, i);
        if (s != nullptr && s->kind == tok::kSemicolon) break;
        ++i;
      }
      continue;
    }
    Chain* name = nullptr;
    bool named = false;
    uint64_t start = i;
    if (kind == tok::kIdent) {
      uint64_t j = i + 1;
      while (j < n) {
        Cv* w = cv::cv_kid(block, j);
        if (w == nullptr || w->kind != tok::kWhitespace) break;
        ++j;
      }
      Cv* next = j < n ? cv::cv_kid(block, j) : nullptr;
      if (next != nullptr && next->kind == tok::kColon) {
        named = true;
        name = c->text;
        start = j + 1;
      } else {
        start = j;
      }
    }
    Result<Cv> list = cv::list_new();
    if (list.status != 0) return {1, nullptr};
    uint32_t state = 0;
    uint64_t bang_at = 0;
    uint64_t k = start;
    for (; k < n; ++k) {
      Cv* item = cv::cv_kid(block, k);
      if (item != nullptr && item->kind == tok::kSemicolon) break;
      if (item == nullptr) continue;
      if (item->kind == tok::kWhitespace) {
        // whitespace leaves the state as it is
      } else if (state == 0 && is_bang_delim(item)) {
        state = 1;
        bang_at = cv::cv_kids_count(list.value);
      } else if (state == 1 && is_important_word(item)) {
        state = 2;
      } else {
        state = 0;
      }
      if (cv::kids_append(list.value, item) != 0) return {1, nullptr};
    }
    i = k < n ? k + 1 : k;
    if (!named) continue;
    bool important = state == 2;
    if (important) cv::cv_truncate(list.value, bang_at);
    OkResult r = append_declaration(name, list.value, important, out);
    if (r.status != 0) return {1, nullptr};
  }
  return {0, out};
}

uint64_t w_empty() { return stats.w_empty; }
uint64_t w_ein() { return stats.w_ein; }
uint64_t w_more() { return stats.w_more; }
uint64_t d_custom() { return stats.d_custom; }
uint64_t d_pending() { return stats.d_pending; }
uint64_t d_direct() { return stats.d_direct; }
uint64_t d_cvsum() { return stats.d_cvsum; }
uint64_t d_cvroh() { return stats.d_cvroh; }

// ---------------------------------------------------------------------------
// Cascade globals
// ---------------------------------------------------------------------------

double vp_width = 0;
double vp_height = 0;
double clip_vp_width = 0;
double clip_vp_height = 0;
uint32_t contents_seen_flag = 0;
uint64_t cascade_counters[kCascadeCounters] = {};

void set_viewport(double width, double height) {
  vp_width = width;
  vp_height = height;
  clip_vp_width = width;
  clip_vp_height = height;
}

double viewport_w() { return vp_width; }
double viewport_h() { return vp_height; }
bool contents_seen() { return contents_seen_flag != 0; }

uint64_t cascade_counter(uint64_t i) { return i < kCascadeCounters ? cascade_counters[i] : 0; }

void cascade_counter_null() {
  for (uint64_t& c : cascade_counters) c = 0;
}

uint64_t kz_now() {
  uint64_t ts[2] = {0, 0};
  vclock::clock_read(1, ts);
  return ts[0] * 1000000 + ts[1] / 1000;
}

double fsqrt_ok(double x) {
  if (x != x) return x;
  if (x == 0) return x;
  if (x > 1e308 && x * 2 == x) return x;
  return math::sqrt(x);
}

}  // namespace cascade
