// The computed style record: constructors, anonymous-box styles, the root
// marker, the side records, the accessors that derive a value, shadow
// reach, the gradient angle for a box and the transform matrix.
#include <cstddef>
#include <cstring>

#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/style/style_internal.h"
#include "std/text/math.h"

namespace cascade {

namespace {

gc::TypeReg<Style> reg_style(gc::kTypeStyle, "Style", 0,
                             {offsetof(Style, bg_image),
                              offsetof(Style, mask_image),
                              offsetof(Style, mask_grad),
                              offsetof(Style, mask_rad),
                              offsetof(Style, bg_next),
                              offsetof(Style, border_image),
                              offsetof(Style, clip_path),
                              offsetof(Style, clip_alt),
                              offsetof(Style, grid_columns),
                              offsetof(Style, grid_rows),
                              offsetof(Style, grid_areas),
                              offsetof(Style, grid_auto_columns),
                              offsetof(Style, grid_auto_rows),
                              offsetof(Style, grid_place),
                              offsetof(Style, vars),
                              offsetof(Style, anim_decls),
                              offsetof(Style, placeholder_style),
                              offsetof(Style, before_style),
                              offsetof(Style, after_style),
                              offsetof(Style, anon_parent),
                              offsetof(Style, content),
                              offsetof(Style, tx_side),
                              offsetof(Style, flt_side)});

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
uint32_t contents_seen_flag = 0;

bool contents_seen() {
  return contents_seen_flag != 0;
}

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

void root_fs_set(double size) {
  root_font_size = size;
}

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

uint64_t style_alloc_n() {
  return style_count;
}
uint64_t anon_stat(uint32_t which) {
  return which != 0 ? anon_kept : anon_created;
}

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

bool unit_pct(uint32_t unit) {
  return unit == kUnitPercent || unit == kUnitCalc;
}

void style_set_overflow_x(Style* s, uint32_t code) {
  s->overflow_x = code;
  overflow_resolve(s);
}

void style_set_overflow_y(Style* s, uint32_t code) {
  s->overflow_y = code;
  overflow_resolve(s);
}

void style_set_overflow(Style* s, uint32_t code) {
  s->overflow = code;
}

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
// Shadow reach, gradient angle and transform matrix
// ---------------------------------------------------------------------------

double fabs_s(double x) {
  return x < 0 ? 0 - x : x;
}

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
