// The sfnt font record and everything read through it: opening a font held
// in memory (TrueType, OpenType with CFF or CFF2 outlines, colour-bitmap
// fonts, the first member of a collection), character mapping, advances and
// kerning, glyph outlines emitted into a coverage raster, colour glyphs,
// variable-font instances and glyph variations, and the small shaping
// interface of joining forms and ligatures. All values are in font units;
// every read of the font bytes is bounds-checked and a byte at or past the end
// reads as 0, so a damaged font yields glyph 0, zero metrics and empty
// outlines instead of a failure.
#pragma once

#include <cstdint>

#include "font/raster/raster.h"
#include "font/sfnt/cff.h"

namespace ttf {

// The font record. The caller owns it and the font bytes it borrows.
struct Font {
  const uint8_t* data;
  uint64_t length;
  uint64_t ok;
  uint32_t units_per_em;
  uint32_t glyph_count;
  uint64_t loca;
  uint64_t loca_length;
  int64_t loca_format;
  uint64_t glyf;
  uint64_t glyf_length;
  uint64_t hmtx;
  uint64_t hmtx_length;
  uint32_t hmetric_count;
  uint64_t cmap_subtable;
  uint32_t cmap_format;
  uint64_t kern;
  uint64_t kern_length;
  int32_t ascent;
  int32_t descent;
  int32_t line_gap;
  int32_t outline_kind;  // 0 none, 1 TrueType, 2 CFF, 3 CFF2
  uint64_t gpos;
  uint64_t gpos_length;
  uint64_t gsub;
  uint64_t gsub_length;
  cff::Cff cff;
  uint64_t directory_offset;
  // Colour glyphs (COLR/CPAL layers, CBLC/CBDT bitmaps).
  uint32_t colr_base_count;
  uint64_t colr_base;
  uint64_t colr_layers;
  uint32_t colr_layer_count;
  uint64_t cpal_colors;
  uint32_t cpal_first;
  uint32_t cpal_entries;
  uint32_t cpal_color_count;
  uint64_t cb_index;
  uint32_t cb_index_count;
  uint32_t cb_ppem;
  uint64_t cbdt;
  uint64_t cbdt_length;
  // Cache of the GPOS single-adjustment subtables of the `kern` feature.
  uint32_t single_state;  // 0 not looked for, 1 none, 2 listed
  uint32_t single_count;
  uint64_t single_subtables[4];
  // Variations.
  uint32_t axis_count;
  uint32_t var_active;
  uint32_t axis_tag[6];
  int64_t axis_min[6];
  int64_t axis_default[6];
  int64_t axis_max[6];
  int64_t coords[6];
  uint64_t avar;
  uint64_t gvar;
  uint32_t gvar_glyph_count;
  uint32_t gvar_long_offsets;
  uint64_t gvar_data;
  uint64_t gvar_shared_tuples;
  uint32_t gvar_shared_count;
  uint64_t hvar;
  uint64_t mvar;
  int32_t base_ascent;
  int32_t base_descent;
  int32_t base_line_gap;
};
static_assert(sizeof(Font) <= 2048);

// ---------------------------------------------------------------------------
// Opening, table directory, readers, accessors
// ---------------------------------------------------------------------------

Font* font_new(Font* f);
bool font_init(Font* f, const uint8_t* data, uint64_t length);
bool find_table(const Font* f, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint64_t* off,
                uint64_t* len);
bool tag_eq(const Font* f, uint64_t off, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4);

uint32_t rd8(const Font* f, uint64_t off);
uint32_t rd16(const Font* f, uint64_t off);
int32_t rds16(const Font* f, uint64_t off);
uint32_t rd32(const Font* f, uint64_t off);
int32_t rds32(const Font* f, uint64_t off);
double f2dot14(const Font* f, uint64_t off);
int32_t sbyte(uint32_t b);
int64_t mulfix64(int64_t a, int64_t b);

bool font_ok(const Font* f);
const uint8_t* font_table(const Font* f);
inline constexpr uint64_t font_bytes() {
  return 2048;
}
uint32_t font_upem(const Font* f);
uint32_t font_num_glyphs(const Font* f);
int32_t font_ascent(const Font* f);
int32_t font_descent(const Font* f);
int32_t font_line_gap(const Font* f);
int32_t font_outline_kind(const Font* f);
uint32_t font_cmap_format(const Font* f);
const cff::Cff* font_cff(const Font* f);
bool font_has_gpos(const Font* f);
bool font_has_gsub(const Font* f);
uint64_t font_gpos_off(const Font* f);
uint64_t font_gpos_len(const Font* f);
uint64_t font_gsub_off(const Font* f);
uint64_t font_gsub_len(const Font* f);
bool font_has_kern(const Font* f);
int32_t font_typo_ascent(const Font* f);
int32_t font_typo_descent(const Font* f);
int32_t font_x_height(const Font* f);
int32_t font_avg_char_width(const Font* f);
int32_t font_bbox_width(const Font* f);

// ---------------------------------------------------------------------------
// Character mapping
// ---------------------------------------------------------------------------

void pick_cmap(Font* f, uint64_t cmap);
uint32_t font_glyph_for(const Font* f, uint32_t cp);
uint32_t cmap4(const Font* f, uint64_t sub, uint32_t cp);
uint32_t cmap12(const Font* f, uint64_t sub, uint32_t cp);

// ---------------------------------------------------------------------------
// Advances and kerning
// ---------------------------------------------------------------------------

int32_t font_advance(Font* f, uint32_t g);
int32_t font_lsb(const Font* f, uint32_t g);
int32_t font_kern(const Font* f, uint32_t left, uint32_t right);
int32_t gpos_kern(const Font* f, uint32_t left, uint32_t right);
void gpos_single(Font* f, uint32_t g, int32_t* adv, int32_t* place);
int32_t font_single_adv(Font* f, uint32_t g);
int32_t font_single_place(Font* f, uint32_t g);
int32_t gdef_var_delta(const Font* f, int32_t v);

// ---------------------------------------------------------------------------
// Joining forms and shaping context
// ---------------------------------------------------------------------------

bool joins_left(uint32_t type);
bool joins_right(uint32_t type);
uint32_t arabic_form(uint32_t prev, uint32_t cp, uint32_t next);
uint32_t font_glyph_ctx(const Font* f, uint32_t prev, uint32_t cp, uint32_t next);
uint64_t font_shape_ctx(const Font* f, uint32_t prev, uint32_t cp, uint32_t next, uint32_t* out,
                        uint64_t capacity);
uint64_t font_ligature(const Font* f, const uint32_t* glyphs, uint64_t count, uint32_t* lig);
uint64_t font_ccmp_ligature(const Font* f, const uint32_t* glyphs, uint64_t count, uint32_t* lig);

// ---------------------------------------------------------------------------
// Glyph outlines
// ---------------------------------------------------------------------------

// Points and contour ends loaded so far by points_at into the caller's arrays.
extern int64_t points_loaded;
extern int64_t contours_loaded;

inline constexpr uint64_t font_scratch_needed(uint64_t points, uint64_t contours) {
  return 12 * points + 4 * contours;
}
inline void sc_seti(uint8_t* scratch, uint64_t i, int32_t v) {
  __builtin_memcpy(scratch + 4 * i, &v, 4);
}
inline int32_t sc_geti(const uint8_t* scratch, uint64_t i) {
  int32_t v;
  __builtin_memcpy(&v, scratch + 4 * i, 4);
  return v;
}
inline void pt_set(int64_t* a, uint64_t i, int64_t v) {
  a[i] = v;
}
inline int64_t pt_get(const int64_t* a, uint64_t i) {
  return a[i];
}

bool glyph_range(const Font* f, uint32_t g, uint64_t* off, uint64_t* len);
bool font_glyph_bbox(const Font* f, uint32_t g, int32_t* x_min, int32_t* y_min, int32_t* x_max,
                     int32_t* y_max);
bool outline_at(const Font* f, uint32_t g, raster::Raster* r, uint8_t* scratch,
                uint64_t scratch_size, int32_t depth, double x0, double y0, double s, double m00,
                double m01, double m10, double m11, double dx, double dy);
bool font_outline(const Font* f, uint32_t g, raster::Raster* r, uint8_t* scratch,
                  uint64_t scratch_size, int32_t depth, double x0, double y0, double s);
bool font_outline_m(const Font* f, uint32_t g, raster::Raster* r, uint8_t* scratch,
                    uint64_t scratch_size, int32_t depth, double x0, double y0, double s,
                    double m00, double m01, double m10, double m11);
bool simple(const Font* f, uint32_t g, uint64_t off, int32_t n, raster::Raster* r, uint8_t* scratch,
            uint64_t scratch_size, double x0, double y0, double s, double m00, double m01,
            double m10, double m11, double dx, double dy);
bool composite(const Font* f, uint32_t g, uint64_t off, raster::Raster* r, uint8_t* scratch,
               uint64_t scratch_size, int32_t depth, double x0, double y0, double s, double m00,
               double m01, double m10, double m11, double dx, double dy);
// Emits points first..last of a simple glyph decoded into `scratch`, whose
// point records follow `contours` contour ends.
void emit_contour(raster::Raster* r, const uint8_t* scratch, uint64_t contours, uint64_t first,
                  uint64_t last, double x0, double y0, double s, double m00, double m01, double m10,
                  double m11, double dx, double dy);
inline double devx(double x, double y, double x0, double s, double m0, double m1, double t) {
  return x0 + (x * m0 + y * m1 + t) * s;
}
inline double devy(double x, double y, double y0, double s, double m0, double m1, double t) {
  return y0 - (x * m0 + y * m1 + t) * s;
}
bool points_at(const Font* f, uint32_t g, int64_t* xs, int64_t* ys, int64_t* flags, int64_t* ends,
               int64_t point_cap, int64_t contour_cap, int32_t depth);
int64_t font_points(const Font* f, uint32_t g, int64_t* xs, int64_t* ys, int64_t* flags,
                    int64_t* ends, int64_t point_cap, int64_t contour_cap, int64_t* contours);

// ---------------------------------------------------------------------------
// Colour glyphs
// ---------------------------------------------------------------------------

// Advance in strike pixels of the glyph that font_cbdt_glyph last found.
extern uint32_t last_cb_advance;

void color_tables(Font* f);
bool font_is_color(const Font* f);
bool font_has_colr(const Font* f);
uint32_t font_cb_ppem(const Font* f);
bool font_colr_find(const Font* f, uint32_t glyph, uint32_t* first, uint32_t* count);
void font_colr_layer(const Font* f, uint32_t layer, uint32_t* glyph, uint32_t* palette_index);
bool font_cpal_argb(const Font* f, uint32_t palette_index, uint32_t* argb);
bool font_cbdt_glyph(const Font* f, uint32_t glyph, uint64_t* data_off, uint64_t* data_len,
                     int32_t* width, int32_t* height, int32_t* bearing_x, int32_t* bearing_y);
uint32_t font_cb_advance(const Font* f, uint32_t glyph);
double font_adv_px(Font* f, uint32_t glyph, double size);

// ---------------------------------------------------------------------------
// Font variations: axes and metric deltas
// ---------------------------------------------------------------------------

void vf_init(Font* f, uint64_t fvar);
bool font_is_variable(const Font* f);
bool font_var_axis(const Font* f, uint64_t axis, uint32_t* tag, int64_t* min, int64_t* def,
                   int64_t* max);
int64_t vf_normalize(const Font* f, uint64_t axis, int64_t value);
bool font_var_set(Font* f, int64_t wght, int64_t wdth, int64_t opsz);
void vf_apply_mvar(Font* f);
bool vf_var_active(const Font* f);
int64_t vf_region_scalar(const Font* f, uint64_t region_list, uint32_t index);
int64_t vf_ivs_delta(const Font* f, uint64_t store, uint32_t outer, uint32_t inner);
int64_t vf_hvar_delta(const Font* f, uint32_t glyph);
int64_t vf_adv_static(const Font* f, uint32_t glyph);
int64_t vf_adv_delta(const Font* f, uint32_t glyph);

// ---------------------------------------------------------------------------
// Glyph variations
// ---------------------------------------------------------------------------

// The glyph-variation scratch, shared by all fonts: one glyph is varied at a
// time (4096 outline points or components plus the four phantom points).
inline constexpr uint64_t kVarPoints = 4100;
extern int64_t var_base_x[kVarPoints], var_base_y[kVarPoints];
extern int64_t var_acc_x[kVarPoints], var_acc_y[kVarPoints];
extern int64_t var_delta_x[kVarPoints], var_delta_y[kVarPoints];
extern int64_t var_tuple_x[kVarPoints], var_tuple_y[kVarPoints];
extern uint8_t var_touched[kVarPoints];
extern uint32_t var_points[kVarPoints];
extern uint32_t var_shared_points[kVarPoints];
extern uint32_t var_contour_ends[kVarPoints];
extern int64_t var_contour_count;

// `ends` and `records` are the byte areas of a simple glyph's scratch: n u32
// contour ends, then n point records of three 32-bit words (x, y, flags).
void vf_vary_simple(const Font* f, uint32_t glyph, uint64_t glyph_off, int64_t contours, int64_t n,
                    const uint8_t* ends, uint8_t* records);
void vf_vary_points(const Font* f, uint32_t glyph, uint64_t glyph_off, int64_t contours, int64_t n,
                    int64_t* xs, int64_t* ys, const int64_t* ends, int64_t base, int64_t first_end);
void vf_vary_comp(const Font* f, uint32_t glyph, uint64_t first_component, int64_t* dx,
                  int64_t* dy);
int64_t vf_phantom_adv_delta(const Font* f, uint32_t glyph);
void vf_phantoms(const Font* f, uint32_t glyph, uint64_t glyph_off, int64_t n);
int64_t vf_comp_count(const Font* f, uint64_t first_component);
bool gvar_compute(const Font* f, uint32_t glyph, int64_t n);
int64_t gv_read_points(const Font* f, uint64_t* pos);
void gv_read_deltas(const Font* f, uint64_t* pos, int64_t count, int axis);
int64_t gv_scalar(const Font* f, uint64_t peak, bool intermediate, uint64_t start, uint64_t end);

}  // namespace ttf
