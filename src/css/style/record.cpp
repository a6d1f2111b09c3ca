// The computed style record: constructors, anonymous-box styles, the root
// marker, the side records and declaration queries, the accessors that
// derive a value, images in style values, cursor and pointer-events values,
// shadow reach, the gradient angle for a box and the transform matrix.
#include <cstddef>
#include <cstring>

#include "css/style/style.h"
#include "css/values/values.h"
#include "css/values/calc_records.h"
#include "std/text/math.h"

namespace cascade {

namespace {

gc::TypeReg<Style> reg_style(
    gc::kTypeStyle, "Style", 0,
    {offsetof(Style, bg_image), offsetof(Style, mask_image), offsetof(Style, mask_grad),
     offsetof(Style, mask_rad), offsetof(Style, bg_next), offsetof(Style, border_image),
     offsetof(Style, clip_path), offsetof(Style, clip_alt), offsetof(Style, grid_columns),
     offsetof(Style, grid_rows), offsetof(Style, grid_areas), offsetof(Style, grid_auto_columns),
     offsetof(Style, grid_auto_rows), offsetof(Style, grid_place), offsetof(Style, vars),
     offsetof(Style, anim_decls), offsetof(Style, placeholder_style), offsetof(Style, before_style),
     offsetof(Style, after_style), offsetof(Style, anon_parent), offsetof(Style, content),
     offsetof(Style, tx_side), offsetof(Style, flt_side)});

gc::TypeReg<AnimDecls> reg_anim(
    gc::kTypeAnimDecls, "AnimDecls", 0,
    {offsetof(AnimDecls, decls) + 0 * 8, offsetof(AnimDecls, decls) + 1 * 8,
     offsetof(AnimDecls, decls) + 2 * 8, offsetof(AnimDecls, decls) + 3 * 8,
     offsetof(AnimDecls, decls) + 4 * 8, offsetof(AnimDecls, decls) + 5 * 8,
     offsetof(AnimDecls, decls) + 6 * 8, offsetof(AnimDecls, decls) + 7 * 8,
     offsetof(AnimDecls, decls) + 8 * 8, offsetof(AnimDecls, decls) + 9 * 8,
     offsetof(AnimDecls, decls) + 10 * 8, offsetof(AnimDecls, decls) + 11 * 8,
     offsetof(AnimDecls, decls) + 12 * 8});
static_assert(sizeof(gc::Field<Decl>) == 8);

gc::TypeReg<TxSide> reg_tx(gc::kTypeTxSide, "TxSide", 0);
gc::TypeReg<FltSide> reg_flt(gc::kTypeFltSide, "FltSide", 0);

// The values that a new record has besides zero.
void set_new_values(Style* s) {
  s->stroke_opacity = 1.0;
  s->opacity = 1.0;
  s->object_position[0] = s->object_position[1] = 50.0;
  s->object_position_units[0] = s->object_position_units[1] = kUnitPercent;
  s->gradient_geo[2] = 0.5;
  s->gradient_geo[4] = 0.5;
  s->bg_size_units[0] = s->bg_size_units[1] = kUnitAuto;
  s->bg_pos_units[0] = s->bg_pos_units[1] = kUnitPercent;
  s->font_size = 16.0;
  s->font_size_keyword = 4;
  s->flex_shrink = 1.0;
  s->z_index_auto = 1;
  s->justify_content = 13;
  s->align_items = 7;
  s->align_content = 7;
  s->generic = 9;
  s->weight = 400;
  s->list_style = 1;
  s->transform_origin[0] = s->transform_origin[1] = 50.0;
  s->transform_origin_units[0] = s->transform_origin_units[1] = kUnitPercent;
  s->transition_timing = 1;
  s->transition_bezier[0] = 0.25;
  s->transition_bezier[1] = 0.1;
  s->transition_bezier[2] = 0.25;
  s->transition_bezier[3] = 1.0;
  s->justify_items = 7;
  s->outline_width = 3.0;
  s->outline_color = 0xFF000000;
}

}  // namespace

uint64_t style_count = 0;
uint64_t anon_created = 0;
uint64_t anon_kept = 0;
double root_font_size = 16.0;
uint8_t computing_root = 0;

Result<Style> style_new() {
  ++style_count;
  Style* s = rt::gc_new<Style>(gc::kTypeStyle);
  if (s == nullptr) return {1, nullptr};
  set_new_values(s);
  return {0, s};
}

Result<Style> style_initial() {
  Result<Style> r = style_new();
  if (r.status != 0) return r;
  Style* s = r.value;
  for (uint32_t slot : {12u, 13u, 14u, 16u, 18u, 19u, 20u, 21u, 23u}) s->units[slot] = kUnitAuto;
  s->units[15] = s->units[17] = kUnitNone;
  s->units[22] = kUnitNormal;
  for (int i = 0; i < 5; ++i) s->colors[i] = 0xFF000000;
  s->colors[5] = 0;
  return r;
}

Result<Style> style_root() {
  Result<Style> r = style_initial();
  if (r.status == 0) r.value->root_parent = 1;
  return r;
}

void root_fs_set(double size) { root_font_size = size; }

void mark_root_element(const node::Node* n, const Style* parent) {
  computing_root = 0;
  if (parent == nullptr || parent->root_parent == 0 || n == nullptr) return;
  const node::Node* p = n->parent;
  if (p == nullptr || p->kind == node::kElement || p->parent.get() != nullptr) return;
  computing_root = 1;
}

void style_inherit_paint(Style* s, const Style* parent) {
  s->colors[0] = parent->colors[0];
  s->colors[6] = parent->colors[6];
  s->fill_kind = parent->fill_kind;
  s->stroke_kind = parent->stroke_kind;
  s->stroke_color = parent->stroke_color;
  s->stroke_width = parent->stroke_width;
  s->stroke_opacity = parent->stroke_opacity;
  s->stroke_width_set = parent->stroke_width_set != 0 ? 1 : 0;
  s->stroke_opacity_set = parent->stroke_opacity_set != 0 ? 1 : 0;
}

Result<Style> style_anonymous(Style* parent) {
  ++anon_created;
  Result<Style> r = style_initial();
  if (r.status != 0 || parent == nullptr) return r;
  Style* s = r.value;
  style_inherit_paint(s, parent);
  s->font_size = parent->font_size;
  s->font_size_fixed = parent->font_size_fixed;
  s->font_size_keyword = parent->font_size_keyword;
  s->lengths[22] = parent->lengths[22];
  s->units[22] = parent->units[22];
  s->text_align = parent->text_align;
  s->white_space = parent->white_space;
  s->visibility = parent->visibility;
  s->text_transform = parent->text_transform;
  s->letter_spacing = parent->letter_spacing;
  s->text_wrap = parent->text_wrap;
  s->cursor = parent->cursor;
  s->pointer_events = parent->pointer_events;
  s->before_style = parent->before_style.get();
  s->after_style = parent->after_style.get();
  for (int i = 0; i < 3; ++i) s->text_shadow[i] = parent->text_shadow[i];
  s->text_shadow_color = parent->text_shadow_color;
  s->has_text_shadow = parent->has_text_shadow;
  for (int i = 0; i < 16; ++i) s->families[i] = parent->families[i];
  s->generic = parent->generic;
  s->weight = parent->weight;
  s->font_style = parent->font_style;
  s->decoration = parent->decoration;
  s->list_style = parent->list_style;
  s->vars = parent->vars.get();
  s->anon_parent = parent;
  return r;
}

Result<Style> style_anonymous_keep(Style* prev, Style* parent) {
  if (prev != nullptr && parent != nullptr && prev->anon_parent.get() == parent) {
    ++anon_kept;
    return {0, prev};
  }
  return style_anonymous(parent);
}

uint64_t style_alloc_n() { return style_count; }
uint64_t anon_stat(uint32_t which) { return which != 0 ? anon_kept : anon_created; }

// ---------------------------------------------------------------------------
// Side records and declaration queries
// ---------------------------------------------------------------------------

Result<AnimDecls> animdecls_new() {
  AnimDecls* a = rt::gc_new<AnimDecls>(gc::kTypeAnimDecls);
  if (a == nullptr) return {1, nullptr};
  return {0, a};
}

Decl* animdecls_get(const AnimDecls* a, uint64_t j) {
  return (a == nullptr || j >= kAnimProps) ? nullptr : a->decls[j].get();
}

uint32_t animdecls_order(const AnimDecls* a, uint64_t j) {
  return (a == nullptr || j >= kAnimProps) ? 0 : a->orders[j];
}

Cv* decl_value(const Decl* d) { return d == nullptr ? nullptr : d->value.get(); }
uint32_t decl_property(const Decl* d) { return d == nullptr ? property_unknown : d->prop; }

Result<TxSide> txside_new() {
  TxSide* t = rt::gc_new<TxSide>(gc::kTypeTxSide);
  if (t == nullptr) return {1, nullptr};
  for (uint32_t& u : t->arg_units) u = kUnitNumber;
  return {0, t};
}

TxSide* style_tx_fresh(Style* s) {
  Result<TxSide> t = txside_new();
  s->tx_side = t.value;
  return t.value;
}

Result<FltSide> fltside_new() {
  FltSide* f = rt::gc_new<FltSide>(gc::kTypeFltSide);
  if (f == nullptr) return {1, nullptr};
  return {0, f};
}

FltSide* style_fx_get(Style* s) {
  if (s->flt_side.get() != nullptr) return s->flt_side;
  Result<FltSide> f = fltside_new();
  s->flt_side = f.value;
  return f.value;
}

bool rule_generates(const rt::GcVec* decls) {
  uint64_t n = rt::gcvec_length(decls);
  for (uint64_t i = 0; i < n; ++i) {
    const Decl* d = rt::gcvec_read<Decl>(decls, i);
    if (d == nullptr) continue;
    if (d->prop == 115) return true;
    if (d->prop == property_pending && node::chain_equal_ascii_small(d->name, "content", 7))
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Accessors that derive a value, and the overflow writers
// ---------------------------------------------------------------------------

uint32_t style_bg_size_unit(const Style* s, uint64_t i) {
  rt::check_index(i, 2);
  if (s->bg_size_keyword == 1) return kUnitNone;
  if (s->bg_size_keyword == 2) return kUnitNormal;
  return s->bg_size_units[i];
}

uint32_t style_transform_op(const Style* s, uint64_t i) {
  rt::check_index(i, 8);
  const TxSide* t = s->tx_side;
  return t == nullptr ? 0 : t->kinds[i];
}

double style_transform_arg(const Style* s, uint64_t i) {
  rt::check_index(i, 48);
  const TxSide* t = s->tx_side;
  return t == nullptr ? 0.0 : t->args[i];
}

Chain* style_bg_url(const Style* s) {
  if (s == nullptr || s->bg_image.get() == nullptr) return nullptr;
  return s->bg_image->text;
}

Chain* style_mask_url(const Style* s) {
  if (s == nullptr || s->mask_image.get() == nullptr) return nullptr;
  return s->mask_image->text;
}

bool style_forms_context(const Style* s) {
  if (s == nullptr) return false;
  return s->has_transform != 0 || s->opacity < 1.0 || (s->contain & 0x20) != 0;
}

double style_outline_width(const Style* s) {
  return (s->outline_style == 0 || s->outline_style == 1) ? 0.0 : s->outline_width;
}

uint32_t style_family_count(const Style* s) {
  uint32_t n = 0;
  while (n < 16 && s->families[n] != 0) ++n;
  return n;
}

bool unit_pct(uint32_t unit) { return unit == kUnitPercent || unit == kUnitCalc; }

void style_set_overflow_x(Style* s, uint32_t code) {
  s->overflow_x = code;
  overflow_resolve(s);
}

void style_set_overflow_y(Style* s, uint32_t code) {
  s->overflow_y = code;
  overflow_resolve(s);
}

void style_set_overflow(Style* s, uint32_t code) { s->overflow = code; }

void overflow_resolve(Style* s) {
  uint32_t x = s->overflow_x, y = s->overflow_y;
  bool y_scrolls = y >= 1 && y <= 3, x_scrolls = x >= 1 && x <= 3;
  uint32_t nx = x, ny = y;
  if (y_scrolls) nx = x == 0 ? 3 : x == 4 ? 1 : x;
  if (x_scrolls) ny = y == 0 ? 3 : y == 4 ? 1 : y;
  s->overflow_x = nx;
  s->overflow_y = ny;
  if (ny == 2 || ny == 3)
    s->overflow = ny;
  else if (ny == 1 || nx == 1)
    s->overflow = 1;
  else if (nx == 4 && ny == 4)
    s->overflow = 1;
  else
    s->overflow = 0;
}

// ---------------------------------------------------------------------------
// Images in style values
// ---------------------------------------------------------------------------

namespace {

bool fn_is(const Cv* node, const char* name, uint64_t n) {
  return node != nullptr && node->kind == cv::kFunction &&
         node::chain_equal_ascii_small(node->text, name, n);
}

}  // namespace

bool is_url_function(const Cv* node) { return fn_is(node, "url", 3); }

Cv* first_string_arg(const Cv* node) {
  uint64_t n = cv::cv_kids_count(node);
  for (uint64_t i = 0; i < n; ++i) {
    Cv* c = cv::cv_kid(node, i);
    if (c != nullptr && c->kind == tok::kString) return c;
  }
  return nullptr;
}

bool is_image_set_function(const Cv* node) {
  return fn_is(node, "image-set", 9) || fn_is(node, "-webkit-image-set", 17);
}

Cv* image_set_image(Cv* node) {
  if (node == nullptr) return nullptr;
  if (node->kind == tok::kUrl || node->kind == tok::kString) return node;
  if (is_url_function(node)) return first_string_arg(node);
  return nullptr;
}

double image_set_resolution(const Cv* node) {
  if (node == nullptr || node->kind != tok::kDimension) return 0.0;
  double v = chain_number(node->text);
  const Chain* u = node->unit;
  if (node::chain_equal_ascii_small(u, "x", 1) || node::chain_equal_ascii_small(u, "dppx", 4))
    return v;
  if (node::chain_equal_ascii_small(u, "dpi", 3)) return v / 96;
  if (node::chain_equal_ascii_small(u, "dpcm", 4)) return v * 2.54 / 96;
  return 0.0;
}

bool chain_has_word(const Chain* text, const char* word, uint64_t n) {
  uint64_t len = node::chain_len(text);
  if (text == nullptr || n > len) return false;
  if (n == 0) return true;
  // Text lengths of the callers are small; a plain window compare suffices.
  for (uint64_t at = 0; at + n <= len; ++at) {
    uint64_t k = 0;
    while (k < n && node::ascii_small(node::chain_at(text, at + k)) ==
                        static_cast<uint8_t>(word[k]))
      ++k;
    if (k == n) return true;
  }
  return false;
}

bool image_set_type_unknown(const Cv* node) {
  if (!fn_is(node, "type", 4)) return false;
  const Cv* s = first_string_arg(node);
  if (s == nullptr) return false;
  const Chain* t = s->text;
  return chain_has_word(t, "avif", 4) || chain_has_word(t, "jxl", 3) ||
         chain_has_word(t, "heic", 4) || chain_has_word(t, "heif", 4);
}

Cv* image_set_pick(const Cv* node) {
  if (node == nullptr) return nullptr;
  uint64_t n = cv::cv_kids_count(node);
  Cv* chosen = nullptr;
  double chosen_res = 0;
  Cv* image = nullptr;
  double res = 1.0;
  bool skipped = false;
  for (uint64_t i = 0; i <= n; ++i) {
    Cv* c = i < n ? cv::cv_kid(node, i) : nullptr;
    if (i == n || (c != nullptr && c->kind == tok::kComma)) {
      if (image != nullptr && !skipped && res > 0) {
        bool take = chosen == nullptr ||
                    (chosen_res < device_density && res > chosen_res) ||
                    (chosen_res >= device_density && res >= device_density && res < chosen_res);
        if (take) {
          chosen = image;
          chosen_res = res;
        }
      }
      image = nullptr;
      res = 1.0;
      skipped = false;
      continue;
    }
    if (c == nullptr || c->kind == tok::kWhitespace) continue;
    Cv* img = image_set_image(c);
    if (img != nullptr) {
      if (image == nullptr) image = img;
    } else if (image_set_type_unknown(c)) {
      skipped = true;
    } else if (c->kind == tok::kDimension) {
      res = image_set_resolution(c);
    }
  }
  return chosen;
}

Chain* style_content_image(const Style* s) {
  if (s == nullptr || s->content.get() == nullptr) return nullptr;
  const Cv* content = s->content;
  if (non_ws_count(content) != 1) return nullptr;
  Cv* item = non_ws_at(content, 0);
  Cv* named = nullptr;
  if (is_image_set_function(item))
    named = image_set_pick(item);
  else if (item->kind == tok::kUrl || is_url_function(item))
    named = image_set_image(item);
  return named == nullptr ? nullptr : named->text.get();
}

// ---------------------------------------------------------------------------
// Cursor and pointer-events values
// ---------------------------------------------------------------------------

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
uint32_t cursor_code_of(uint32_t p) { return p < 36 ? p : kAliasCodes[p - 36]; }

const Cv* first_item(const Cv* v) { return non_ws_at(v, 0); }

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
  const Decl* d = winners->win_decl[131];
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
  const Decl* d = winners->win_decl[132];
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

// ---------------------------------------------------------------------------
// Shadow reach, gradient angle and transform matrix
// ---------------------------------------------------------------------------

double fabs_s(double x) { return x < 0 ? 0 - x : x; }

double tan_of(double x) {
  double c = math::sin(x + math::kHalfPi);
  if (c > -1e-9 && c < 1e-9) return 0.0;
  return math::sin(x) / c;
}

double fxr(const double* base, uint64_t i) {
  uintptr_t b = reinterpret_cast<uintptr_t>(base);
  if (i > (UINTPTR_MAX - b) / 8) rt::panic("address overflow");
  return base[i];
}

void fx_set(double* base, uint64_t i, double value) {
  uintptr_t b = reinterpret_cast<uintptr_t>(base);
  if (i > (UINTPTR_MAX - b) / 8) rt::panic("address overflow");
  base[i] = value;
}

double style_bsh_reach(const Style* s) {
  if (s == nullptr || s->has_box_shadow == 0) return 0.0;
  auto reach = [](const double* v) {
    return fabs_s(v[0]) + fabs_s(v[1]) + 2 * fabs_s(v[2]) + fabs_s(v[3]);
  };
  double best = reach(s->box_shadow);
  uint32_t more = s->more_shadow_count < 3 ? s->more_shadow_count : 3;
  for (uint32_t k = 0; k < more; ++k) {
    double r = reach(s->more_shadows + 4 * k);
    if (r > best) best = r;
  }
  return best;
}

double style_gradient_angle_box(const Style* s, double box_width, double box_height) {
  uint32_t corner = s->gradient_corner;
  if (corner == 0 || box_width <= 0 || box_height <= 0) return s->gradient_angle;
  double sx = (corner & 2) != 0 ? 1 : -1;
  double sy = (corner & 4) != 0 ? 1 : -1;
  return math::atan2(sx * box_height, -(sy * box_width));
}

void transform_matrix(const Style* s, double out[6], double box_width, double box_height) {
  out[0] = 1, out[1] = 0, out[2] = 0, out[3] = 1, out[4] = 0, out[5] = 0;
  const TxSide* t = s->tx_side;
  if (t == nullptr) return;
  uint32_t count = s->transform_count < 8 ? s->transform_count : 8;
  for (uint32_t i = 0; i < count; ++i) {
    const double* p = t->args + 6 * i;
    const uint32_t* u = t->arg_units + 6 * i;
    double m[6] = {1, 0, 0, 1, 0, 0};
    switch (t->kinds[i]) {
      case 1:
        m[4] = u[0] == kUnitPercent ? p[0] * box_width / 100 : p[0];
        m[5] = u[1] == kUnitPercent ? p[1] * box_height / 100 : p[1];
        break;
      case 2:
        m[0] = p[0];
        m[3] = p[1];
        break;
      case 3: {
        double c = math::sin(p[0] + math::kHalfPi), sn = math::sin(p[0]);
        m[0] = c, m[1] = sn, m[2] = -sn, m[3] = c;
        break;
      }
      case 4:
        m[1] = tan_of(p[1]);
        m[2] = tan_of(p[0]);
        break;
      case 5:
        for (int k = 0; k < 6; ++k) m[k] = p[k];
        break;
      default:
        break;
    }
    double a = out[0], b = out[1], c = out[2], d = out[3], e = out[4], f = out[5];
    out[0] = a * m[0] + c * m[1];
    out[1] = b * m[0] + d * m[1];
    out[2] = a * m[2] + c * m[3];
    out[3] = b * m[2] + d * m[3];
    out[4] = a * m[4] + c * m[5] + e;
    out[5] = b * m[4] + d * m[5] + f;
  }
}

}  // namespace cascade
