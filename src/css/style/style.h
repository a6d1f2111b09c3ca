// The computed style record (Style) of one element, pseudo-element,
// anonymous box, background layer or mask gradient, with its side records
// (AnimDecls, TxSide, FltSide), its constructors and the anonymous-box
// styles, the root-element marker and root font size, the allocation
// counters, and the accessors every consumer of style reads (an index past
// an array is a fault that ends the process).
//
// Everything here runs on the page thread. Operations that allocate answer a
// status (0 ok, 1 out of memory).
#pragma once

#include <cstdint>

#include "css/style/decl.h"
#include "dom/node/node.h"
#include "lib/gc/heap.h"
#include "lib/gc/rt.h"

namespace cascade {

struct VarMap;

struct AnimDecls;
struct TxSide;
struct FltSide;

// Unit codes of length slots and the other unit fields.
enum Unit : uint32_t {
  kUnitPx = 0,
  kUnitPercent = 1,
  kUnitAuto = 2,
  kUnitNone = 3,
  kUnitNormal = 4,
  kUnitNumber = 5,
  kUnitCalc = 6,  // px part in lengths, percentage part in pcts
  kUnitMinContent = 7,
  kUnitMaxContent = 8,
  kUnitFitContent = 9,
  kUnitStretch = 10,
};

inline constexpr uint32_t kLengthSlots = 28;

// The computed style of one element, pseudo-element, anonymous box,
// background layer or mask gradient. Colours are straight 0xAARRGGBB,
// angles radians, times seconds. The codes of every keyword field are
// listed beside it.
struct Style {
  double lengths[kLengthSlots];  // slot = property id - 3 for ids 3-26; 24 row-gap, 25 column-gap,
                                 // 26/27 border spacing
  uint32_t units[kLengthSlots];
  uint32_t colors[7];  // 0 text, 1-4 borders (top, right, bottom, left), 5 background, 6 fill
  uint32_t fill_kind;  // 0 not given, 1 colour, 2 none
  uint32_t fill_own;
  uint32_t stroke_kind;  // 0 not given, 1 colour, 2 none
  uint32_t stroke_own;
  uint32_t stroke_color;
  double stroke_width;
  uint32_t stroke_width_set;
  double stroke_opacity;
  uint32_t stroke_opacity_set;
  uint32_t border_styles[4];  // border-style codes: 0 none ... 9 outset
  double radii[8];            // corner c: 2c horizontal, 2c + 1 vertical
  uint32_t radius_units[8];
  uint32_t gradient_colors[12];
  double gradient_pos[12];
  uint32_t gradient_pos_pct[12];
  double gradient_pos_calc[12];
  double box_shadow[4];   // x, y, blur, spread
  double text_shadow[3];  // x, y, blur
  double opacity;
  double gradient_angle;
  uint32_t gradient_corner;  // 0 none; 1 + 2 (right) + 4 (bottom)
  uint32_t box_shadow_color;
  uint32_t text_shadow_color;
  uint32_t gradient_kind;  // 0 none, 1 linear, 2 radial, 3 conic
  uint32_t gradient_count;
  gc::Field<Cv> bg_image;
  gc::Field<Cv> mask_image;
  gc::Field<Cv> mask_grad;
  gc::Field<Style> mask_rad;
  gc::Field<Style> bg_next;
  uint32_t bg_img_above;
  gc::Field<void> border_image;
  double border_image_slice;
  uint32_t line_clamp;
  uint32_t line_clamp_set;   // 1 when the line clamp applies (a legacy vertical box)
  uint32_t display_variant;  // 0 plain, 1 legacy vertical box, 2 flow-root
  uint32_t object_fit;       // 0 fill, 1 contain, 2 cover, 3 none, 4 scale-down
  double object_position[2];
  uint32_t object_position_units[2];
  uint32_t gradient_repeating;
  uint32_t gradient_shape;
  double gradient_geo[6];
  gc::Field<void> clip_path;
  gc::Field<void> clip_alt;
  uint32_t clip_rule;
  double bg_size[2];
  uint32_t bg_size_units[2];
  double bg_pos[2];
  uint32_t bg_pos_units[2];
  uint32_t bg_size_keyword;  // 0 none, 1 cover, 2 contain
  uint32_t bg_repeat;        // 0 repeat, 1 no-repeat, 2 repeat-x, 3 repeat-y
  uint32_t bg_geo_set;
  uint32_t has_box_shadow;
  uint32_t box_shadow_inset;
  uint32_t root_parent;
  uint32_t more_shadow_count;  // at most 3
  double more_shadows[12];
  uint32_t more_shadow_colors[3];
  uint32_t more_shadow_inset[3];
  uint32_t has_text_shadow;
  uint32_t blend_mode;       // 0 normal ... 8 plus-lighter
  uint32_t visibility;       // 0 visible, 1 hidden, 2 collapse
  uint32_t background_clip;  // 0 border-box, 1 padding-box, 2 content-box, 3 text
  double font_size;
  uint32_t font_size_fixed;
  uint32_t font_size_keyword;  // 1-8 xx-small to xxx-large, 0 none
  double aspect_ratio;
  uint32_t aspect_ratio_auto;
  uint32_t margin_trim;
  double flex_grow;
  double flex_shrink;
  double z_index;
  double order;
  uint32_t z_index_auto;
  uint32_t justify_content;  // alignment codes 0 auto ... 13 normal
  uint32_t align_items;
  uint32_t align_self;
  uint32_t align_content;
  uint32_t display;     // 0 inline ... 19 contents
  uint32_t position;    // 0 static, 1 relative, 2 absolute, 3 fixed, 4 sticky
  uint32_t float_;      // `float`: 0 none, 1 left, 2 right
  uint32_t clear;       // 0 none, 1 left, 2 right, 3 both
  uint32_t box_sizing;  // 0 content-box, 1 border-box
  uint32_t overflow;    // effective: 0 visible, 1 hidden, 2 scroll, 3 auto
  uint32_t overflow_x;  // 0 visible, 1 hidden, 2 scroll, 3 auto, 4 clip
  uint32_t overflow_y;
  uint32_t text_align;      // 0 left, 1 right, 2 center, 3 justify
  uint32_t vertical_align;  // 0 baseline, 1 top, 2 bottom, 3 middle, 4 text-top, 5 text-bottom
  uint32_t white_space;     // 0 normal, 1 pre, 2 nowrap, 3 pre-wrap, 4 pre-line
  uint32_t flex_direction;  // 0 row, 1 row-reverse, 2 column, 3 column-reverse
  uint32_t flex_wrap;       // 0 nowrap, 1 wrap, 2 wrap-reverse
  double pcts[kLengthSlots];
  uint32_t families[16];  // 0 ends; 1-15 generic codes; 16+ name hashes
  uint32_t generic;       // 9 none
  uint32_t weight;
  uint32_t font_style;       // 0 normal, 1 italic, 2 oblique
  uint32_t decoration;       // 1 underline, 2 overline, 4 line-through
  uint32_t list_style;       // 0 none, 1 disc ... 8 upper-roman
  uint32_t transform_count;  // at most 8
  uint32_t has_transform;
  double transform_origin[2];
  uint32_t transform_origin_units[2];
  uint32_t transition_property;  // 0 none, 1 all, else property id + 2
  uint32_t
      transition_timing;  // 0 linear, 1 ease, 2 ease-in, 3 ease-out, 4 ease-in-out, 5 cubic-bezier
  double transition_duration;
  double transition_delay;
  double transition_bezier[4];
  gc::Field<void> grid_columns;
  gc::Field<void> grid_rows;
  gc::Field<void> grid_areas;
  gc::Field<void> grid_auto_columns;
  gc::Field<void> grid_auto_rows;
  gc::Field<void> grid_place;
  uint32_t grid_flow;
  uint32_t justify_items;
  uint32_t justify_self;
  uint32_t table_layout;     // 0 auto, 1 fixed
  uint32_t border_collapse;  // 0 separate, 1 collapse
  uint32_t caption_side;
  uint32_t empty_cells;
  gc::Field<VarMap> vars;
  gc::Field<AnimDecls> anim_decls;
  gc::Field<Style> placeholder_style;
  gc::Field<Style> before_style;
  gc::Field<Style> after_style;
  gc::Field<Style> anon_parent;
  gc::Field<Cv> content;
  uint32_t text_transform;  // 0 none, 1 uppercase, 2 lowercase, 3 capitalize
  double letter_spacing;
  uint32_t text_wrap;         // 0 wrap, 1 balance, 2 pretty, 3 nowrap
  uint32_t cursor;            // 0-35
  uint32_t pointer_events;    // 0 auto, 1 none
  uint32_t scrollbar_gutter;  // 0 auto, 1 stable, 2 stable both-edges
  uint32_t text_overflow;     // 0 clip, 1 ellipsis
  double outline_width;
  uint32_t outline_style;
  uint32_t outline_color;
  double outline_offset;
  uint32_t container_type;  // 0 normal, 1 inline-size, 2 size
  uint64_t container_name0;
  uint64_t container_name1;
  uint32_t contain;  // 1 size, 2 inline-size, 4 layout, 8 paint, 0x10 style, 0x20 isolate
  gc::Field<TxSide> tx_side;
  gc::Field<FltSide> flt_side;
};

// Counters and cells of the style record.
extern uint64_t style_count;
extern uint64_t anon_created;
extern uint64_t anon_kept;
extern double root_font_size;
extern uint8_t computing_root;
// Set once a display value "contents" has been read; never cleared.
extern uint32_t contents_seen_flag;
bool contents_seen();

Result<Style> style_new();
Result<Style> style_initial();
Result<Style> style_root();
void root_fs_set(double size);
void mark_root_element(const node::Node* n, const Style* parent);
Result<Style> style_anonymous(Style* parent);
Result<Style> style_anonymous_keep(Style* prev, Style* parent);
// Copies the inherited paint fields (text and fill colours, fill and stroke
// paint, stroke width and opacity with their set flags) from parent to s;
// elements and anonymous boxes start from them alike.
void style_inherit_paint(Style* s, const Style* parent);
uint64_t style_alloc_n();
uint64_t anon_stat(uint32_t which);
// ---------------------------------------------------------------------------
// Side records
// ---------------------------------------------------------------------------

inline constexpr uint32_t kAnimProps = 13;

// Winning declarations of the transition and animation properties 74-77,
// 98-106, in that order, with their cascade order numbers.
struct AnimDecls {
  gc::Field<Decl> decls[kAnimProps];
  uint32_t orders[kAnimProps];
};

// Transform functions: kind 1 translate, 2 scale, 3 rotate, 4 skew, 5 matrix.
struct TxSide {
  uint32_t kinds[8];
  double args[48];  // function i uses 6i .. 6i + 5
  uint32_t arg_units[48];
};

// filter and backdrop-filter lists.
struct FltSide {
  uint32_t filter_count;
  uint32_t filter_kinds[6];  // 1 blur ... 10 drop-shadow
  double filter_values[6];
  double filter_x[6];
  double filter_y[6];
  uint32_t filter_colors[6];
  uint32_t backdrop_count;
  uint32_t backdrop_kinds[6];
  double backdrop_values[6];
};

Result<AnimDecls> animdecls_new();
Decl* animdecls_get(const AnimDecls* a, uint64_t j);
uint32_t animdecls_order(const AnimDecls* a, uint64_t j);
Result<TxSide> txside_new();
TxSide* style_tx_fresh(Style* s);
Result<FltSide> fltside_new();
FltSide* style_fx_get(Style* s);

// ---------------------------------------------------------------------------
// Style accessors (an index past its array is a fault that ends the process)
// ---------------------------------------------------------------------------

inline uint32_t style_display(const Style* s) {
  return s->display;
}
inline uint32_t style_position(const Style* s) {
  return s->position;
}
inline uint32_t style_float(const Style* s) {
  return s->float_;
}
inline uint32_t style_clear(const Style* s) {
  return s->clear;
}
inline uint32_t style_box_sizing(const Style* s) {
  return s->box_sizing;
}
inline uint32_t style_overflow(const Style* s) {
  return s->overflow;
}
inline uint32_t style_overflow_x(const Style* s) {
  return s->overflow_x;
}
inline uint32_t style_overflow_y(const Style* s) {
  return s->overflow_y;
}
inline uint32_t style_text_align(const Style* s) {
  return s->text_align;
}
inline uint32_t style_vertical_align(const Style* s) {
  return s->vertical_align;
}
inline uint32_t style_white_space(const Style* s) {
  return s->white_space;
}
inline uint32_t style_flex_direction(const Style* s) {
  return s->flex_direction;
}
inline uint32_t style_flex_wrap(const Style* s) {
  return s->flex_wrap;
}
inline double style_flex_grow(const Style* s) {
  return s->flex_grow;
}
inline double style_flex_shrink(const Style* s) {
  return s->flex_shrink;
}
inline double style_z_index(const Style* s) {
  return s->z_index;
}
inline double style_order(const Style* s) {
  return s->order;
}
inline uint32_t style_justify_content(const Style* s) {
  return s->justify_content;
}
inline uint32_t style_align_items(const Style* s) {
  return s->align_items;
}
inline uint32_t style_align_self(const Style* s) {
  return s->align_self;
}
inline uint32_t style_align_content(const Style* s) {
  return s->align_content;
}
inline double style_font_size(const Style* s) {
  return s->font_size;
}
inline uint32_t style_generic(const Style* s) {
  return s->generic;
}
inline uint32_t style_weight(const Style* s) {
  return s->weight;
}
inline uint32_t style_font_style(const Style* s) {
  return s->font_style;
}
inline uint32_t style_decoration(const Style* s) {
  return s->decoration;
}
inline uint32_t style_list_style(const Style* s) {
  return s->list_style;
}
inline double style_opacity(const Style* s) {
  return s->opacity;
}
inline double style_aspect_ratio(const Style* s) {
  return s->aspect_ratio;
}
inline uint32_t style_margin_trim(const Style* s) {
  return s->margin_trim;
}
inline uint32_t style_blend(const Style* s) {
  return s->blend_mode;
}
inline uint32_t style_visibility(const Style* s) {
  return s->visibility;
}
inline uint32_t style_background_clip(const Style* s) {
  return s->background_clip;
}
inline uint32_t style_background(const Style* s) {
  return s->colors[5];
}
inline uint32_t style_bg_repeat(const Style* s) {
  return s->bg_repeat;
}
inline uint32_t style_gradient_kind(const Style* s) {
  return s->gradient_kind;
}
inline uint32_t style_gradient_shape(const Style* s) {
  return s->gradient_shape;
}
inline double style_gradient_angle(const Style* s) {
  return s->gradient_angle;
}
inline uint32_t style_gradient_corner(const Style* s) {
  return s->gradient_corner;
}
inline uint32_t style_gradient_count(const Style* s) {
  return s->gradient_count;
}
inline uint32_t style_box_shadow_color(const Style* s) {
  return s->box_shadow_color;
}
inline uint32_t style_bsh_n(const Style* s) {
  return s->more_shadow_count;
}
inline uint32_t style_text_shadow_color(const Style* s) {
  return s->text_shadow_color;
}
inline uint32_t style_transform_count(const Style* s) {
  return s->transform_count;
}
inline uint32_t style_transition_property(const Style* s) {
  return s->transition_property;
}
inline uint32_t style_transition_timing(const Style* s) {
  return s->transition_timing;
}
inline double style_transition_duration(const Style* s) {
  return s->transition_duration;
}
inline double style_transition_delay(const Style* s) {
  return s->transition_delay;
}
inline Cv* style_content(const Style* s) {
  return s->content;
}
inline uint32_t style_text_transform(const Style* s) {
  return s->text_transform;
}
inline double style_letter_spacing(const Style* s) {
  return s->letter_spacing;
}
inline uint32_t style_text_wrap(const Style* s) {
  return s->text_wrap;
}
inline uint32_t style_cursor(const Style* s) {
  return s->cursor;
}
inline uint32_t style_pevents(const Style* s) {
  return s->pointer_events;
}
inline uint32_t style_scrollbar_gutter(const Style* s) {
  return s->scrollbar_gutter;
}
inline uint32_t style_text_overflow(const Style* s) {
  return s->text_overflow;
}
inline uint32_t style_outline_style(const Style* s) {
  return s->outline_style;
}
inline uint32_t style_outline_color(const Style* s) {
  return s->outline_color;
}
inline double style_outline_offset(const Style* s) {
  return s->outline_offset;
}
inline uint32_t style_ctype(const Style* s) {
  return s->container_type;
}
inline uint64_t style_cname0(const Style* s) {
  return s->container_name0;
}
inline uint64_t style_cname1(const Style* s) {
  return s->container_name1;
}
inline uint32_t style_contain(const Style* s) {
  return s->contain;
}
inline VarMap* style_vars(const Style* s) {
  return s->vars;
}
inline AnimDecls* style_anim(const Style* s) {
  return s->anim_decls;
}

inline bool style_z_auto(const Style* s) {
  return s->z_index_auto == 1;
}
inline bool style_ar_auto(const Style* s) {
  return s->aspect_ratio_auto == 1;
}
inline bool style_has_box_shadow(const Style* s) {
  return s->has_box_shadow != 0;
}
inline bool style_box_shadow_inset(const Style* s) {
  return s->box_shadow_inset != 0;
}
inline bool style_has_text_shadow(const Style* s) {
  return s->has_text_shadow != 0;
}
inline bool style_bg_geo_set(const Style* s) {
  return s->bg_geo_set != 0;
}
inline bool style_gradient_repeating(const Style* s) {
  return s->gradient_repeating != 0;
}
inline bool style_has_transform(const Style* s) {
  return s->has_transform != 0;
}

inline double style_length(const Style* s, uint64_t i) {
  return rt::check_index(i, 28), s->lengths[i];
}
inline uint32_t style_unit(const Style* s, uint64_t i) {
  return rt::check_index(i, 28), s->units[i];
}
inline double style_pct(const Style* s, uint64_t i) {
  return rt::check_index(i, 28), s->pcts[i];
}
inline uint32_t style_color(const Style* s, uint64_t i) {
  return rt::check_index(i, 7), s->colors[i];
}
inline uint32_t style_border_style(const Style* s, uint64_t i) {
  return rt::check_index(i, 4), s->border_styles[i];
}
inline double style_radius(const Style* s, uint64_t i) {
  return rt::check_index(i, 8), s->radii[i];
}
inline uint32_t style_radius_unit(const Style* s, uint64_t i) {
  return rt::check_index(i, 8), s->radius_units[i];
}
inline double style_bg_size(const Style* s, uint64_t i) {
  return rt::check_index(i, 2), s->bg_size[i];
}
uint32_t style_bg_size_unit(const Style* s, uint64_t i);
inline double style_bg_pos(const Style* s, uint64_t i) {
  return rt::check_index(i, 2), s->bg_pos[i];
}
inline uint32_t style_bg_pos_unit(const Style* s, uint64_t i) {
  return rt::check_index(i, 2), s->bg_pos_units[i];
}
inline double style_objpos(const Style* s, uint64_t i) {
  return rt::check_index(i, 2), s->object_position[i];
}
inline uint32_t style_objpos_unit(const Style* s, uint64_t i) {
  return rt::check_index(i, 2), s->object_position_units[i];
}
inline double style_gradient_geo(const Style* s, uint64_t i) {
  return rt::check_index(i, 6), s->gradient_geo[i];
}
inline uint32_t style_gradient_color(const Style* s, uint64_t i) {
  return rt::check_index(i, 12), s->gradient_colors[i];
}
inline double style_gradient_pos(const Style* s, uint64_t i) {
  return rt::check_index(i, 12), s->gradient_pos[i];
}
inline uint32_t style_gradient_pos_pct(const Style* s, uint64_t i) {
  return rt::check_index(i, 12), s->gradient_pos_pct[i];
}
inline double style_gradient_pos_calc(const Style* s, uint64_t i) {
  return rt::check_index(i, 12), s->gradient_pos_calc[i];
}
inline double style_box_shadow(const Style* s, uint64_t i) {
  return rt::check_index(i, 4), s->box_shadow[i];
}
inline double style_text_shadow(const Style* s, uint64_t i) {
  return rt::check_index(i, 3), s->text_shadow[i];
}
inline double style_bsh_v(const Style* s, uint64_t k, uint64_t i) {
  // 4k + i < 12, with k bounded first so that a huge k cannot wrap the sum.
  return rt::check_index(k, 3), rt::check_index(i, 12 - 4 * k), s->more_shadows[4 * k + i];
}
inline uint32_t style_bsh_c(const Style* s, uint64_t k) {
  return rt::check_index(k, 3), s->more_shadow_colors[k];
}
inline bool style_bsh_i(const Style* s, uint64_t k) {
  return rt::check_index(k, 3), s->more_shadow_inset[k] != 0;
}
inline uint32_t style_family(const Style* s, uint64_t i) {
  return rt::check_index(i, 16), s->families[i];
}
inline double style_transform_origin(const Style* s, uint64_t i) {
  return rt::check_index(i, 2), s->transform_origin[i];
}
inline uint32_t style_transform_origin_unit(const Style* s, uint64_t i) {
  return rt::check_index(i, 2), s->transform_origin_units[i];
}
inline double style_transition_bezier(const Style* s, uint64_t i) {
  return rt::check_index(i, 4), s->transition_bezier[i];
}
uint32_t style_transform_op(const Style* s, uint64_t i);
double style_transform_arg(const Style* s, uint64_t i);

// Null-safe readers.
inline Style* style_placeholder(const Style* s) {
  return s == nullptr ? nullptr : s->placeholder_style.get();
}
inline Style* style_before(const Style* s) {
  return s == nullptr ? nullptr : s->before_style.get();
}
inline Style* style_after(const Style* s) {
  return s == nullptr ? nullptr : s->after_style.get();
}
inline uint32_t style_fill_kind(const Style* s) {
  return s == nullptr ? 0 : s->fill_kind;
}
inline uint32_t style_fill_own(const Style* s) {
  return s == nullptr ? 0 : s->fill_own;
}
inline uint32_t style_stroke_kind(const Style* s) {
  return s == nullptr ? 0 : s->stroke_kind;
}
inline uint32_t style_stroke_own(const Style* s) {
  return s == nullptr ? 0 : s->stroke_own;
}
inline uint32_t style_stroke_color(const Style* s) {
  return s == nullptr ? 0 : s->stroke_color;
}
inline double style_stroke_w(const Style* s) {
  return s == nullptr ? 0.0 : s->stroke_width;
}
inline uint32_t style_stroke_wset(const Style* s) {
  return s == nullptr ? 0 : s->stroke_width_set;
}
inline double style_stroke_op(const Style* s) {
  return s == nullptr ? 1.0 : s->stroke_opacity;
}
inline uint32_t style_stroke_oset(const Style* s) {
  return s == nullptr ? 0 : s->stroke_opacity_set;
}
Chain* style_bg_url(const Style* s);
Chain* style_mask_url(const Style* s);
bool style_forms_context(const Style* s);

// Derived readers.
double style_outline_width(const Style* s);
uint32_t style_family_count(const Style* s);
bool unit_pct(uint32_t unit);

// Overflow writers and the derivation of the effective overflow.
void style_set_overflow_x(Style* s, uint32_t code);
void style_set_overflow_y(Style* s, uint32_t code);
void style_set_overflow(Style* s, uint32_t code);
void overflow_resolve(Style* s);

// Shadow reach, gradient angle and transform matrix.
double style_bsh_reach(const Style* s);
double style_gradient_angle_box(const Style* s, double box_width, double box_height);
void transform_matrix(const Style* s, double out[6], double box_width, double box_height);

}  // namespace cascade
