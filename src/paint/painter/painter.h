// The display-list painter: the Painter record (a pixel canvas with the
// coverage rasters, scratch buffers, glyph cache, current transform, device
// scale and font set that painting needs), the interpreter that runs a
// DisplayList into it, and the painters of its command kinds: rounded
// rectangles, borders and outlines, images (with the sampling helpers and
// the scaled-copy cache), glyph rasterisation, colour glyphs and text.
// Switches and statistics are process-wide plain words.
//
// The module is split over several files sharing namespace painter:
//   painter.cpp      record, sizing, transform helpers, float helpers
//   stats.cpp        switches and statistics counters
//   run.cpp          the interpreter, its clock and slow-command notes
//   rrect.cpp        rounded rectangles and the path builders
//   border.cpp       borders and outlines
//   sample.cpp       colour mixing and image sampling
//   imgcache.cpp     scaled-image copies and their cache
//   image.cpp        image commands and the per-pixel route
//   image_direct.cpp the direct image route
//   glyph.cpp        glyph rasterisation, code points of a text chain, kerning
//   color_glyph.cpp  colour (COLR and CBDT) glyphs
//   text.cpp         text commands, the glyph walk, the text gradient
//   text_cached.cpp  text from the glyph bitmap cache
// and the stand-ins of services that later subsystems provide:
//   standin_gradient.cpp  gradient commands and colour tables
//   standin_effects.cpp   box shadows, layers and coverage blurs
//
// Geometry of commands is CSS px; the interpreter multiplies it by the
// painter's device scale, and the command's transform then maps device
// points to device points. Painting reports nothing: a shape that does not
// fit the painter's buffers or lies outside the clip is simply not painted.
// Everything runs on the painting thread.
#pragma once

#include <cstdint>

#include "font/raster/gcache.h"
#include "font/raster/raster.h"
#include "font/select/metrics.h"
#include "font/sfnt/ttf.h"
#include "paint/canvas/canvas.h"
#include "paint/display/display.h"
#include "paint/image/decoded.h"

namespace painter {

using canvas::Canvas;
using display::Cmd;
using display::DisplayList;
using gcache::GlyphCache;
using image::DecodedImage;
using metrics::FontReq;
using metrics::FontSet;
using raster::Raster;
using ttf::Font;

inline constexpr uint64_t kOutlineBytes = 1048576;
inline constexpr uint64_t kLutBytes = 16384;
inline constexpr uint64_t kGlyphBufBytes = 4194304;
inline constexpr uint64_t kGcacheSlots = 4096;
inline constexpr uint64_t kGcacheArena = 8388608;

// The paint state. A plain record held by value by its owner; it owns its
// canvas pixels and every buffer below until painter_free.
struct Painter {
  Canvas canvas;  // first: the painter's address is its canvas's address
  Raster ras;     // shapes, clip shapes, blurs, shadows, text
  Raster ras2;    // inner ring shapes, shadow cut-outs, colour-glyph layers, glyphs
  Raster ras3;    // sized, grown and restored with the other two
  double* cells;
  double* cells2;
  double* cells3;
  uint64_t* line_buf;    // (width + height + 8) words for blurs and shadows
  uint8_t* outline_buf;  // scratch of the font outline reader
  uint64_t cells_bytes;  // byte size of each cell buffer
  uint64_t line_bytes;
  FontSet* fonts;  // faces text commands resolve against; may be null
  int64_t ok;
  uint64_t glyph_ink;   // glyph pixels painted with coverage above one half
  double transform[6];  // a, b, c, d, e, f of the command being painted
  int64_t has_transform;
  uint32_t* lut;  // gradient colour table and text scratch (kLutBytes)
  GlyphCache gcache;
  uint8_t* glyph_buf;  // glyph bitmap scratch (kGlyphBufBytes)
  double scale;        // device pixels per CSS pixel
};

// ---------------------------------------------------------------------------
// Record, sizing and transform
// ---------------------------------------------------------------------------

Painter* painter_new(Painter* p);
bool painter_init(Painter* p, uint64_t width, uint64_t height);
bool painter_init_ras(Painter* p, uint64_t width, uint64_t height, uint64_t rows);
void painter_free(Painter* p);
bool painter_ok(const Painter* p);
void painter_set_scale(Painter* p, double s);
double painter_scale(const Painter* p);
Canvas* painter_canvas(Painter* p);
void painter_set_transform(Painter* p, const Cmd* c);
void painter_set_font(Painter* p, FontSet* fonts);
uint64_t painter_glyph_ink(const Painter* p);

double tpx(const Painter* p, double x, double y);
double tpy(const Painter* p, double x, double y);
bool tinv(const Painter* p, double* x, double* y, double X, double Y);
void tbounds(const Painter* p, double* ox0, double* oy0, double* ox1, double* oy1, double x0,
             double y0, double x1, double y1);
bool window(const Painter* p, int64_t* ix, int64_t* iy, int64_t* iw, int64_t* ih, double x0,
            double y0, double x1, double y1);

int64_t clampi(int64_t lo, int64_t hi, double v);
inline constexpr double subpx_f() {
  return 4.0;
}
inline constexpr double kappa() {
  return 0.5522847498307936;
}
double ffloor(double x);
double fceil2(double x);
double fmax4(double a, double b);
double fabs2(double x);
double fsqrt2(double x);

// ---------------------------------------------------------------------------
// Interpreter, clock and slow-command notes
// ---------------------------------------------------------------------------

inline constexpr uint64_t kSlowNotes = 64;
inline constexpr uint64_t kSlowFields = 9;
inline constexpr uint64_t kSlowUs = 400;

uint64_t painter_run(Painter* p, DisplayList* list);
uint64_t pt_us();
void slow_note(const Cmd* c, uint64_t us, uint64_t px);
uint64_t slow_detail(const Cmd* c);
uint64_t painter_slow_n();
uint64_t painter_slow_get(uint64_t i, uint64_t j);
// The end of the last run (0 before the first); the layer code sets it
// before a nested run so that the run does not refill the blur budget.
uint64_t painter_last_run_end();
void painter_last_run_set(uint64_t us);

// ---------------------------------------------------------------------------
// Switches and statistics
// ---------------------------------------------------------------------------

void painter_crop_set(bool on);
bool zuschnitt_an();
void painter_core_store(bool on);
bool painter_kern_direct();
void painter_hint_set(bool on);
void painter_aaa_set(bool on);
bool painter_hint_on();
bool painter_aaa_on();
void painter_imgcache_set(int32_t v);
void painter_imgskia_set(int32_t v);
int32_t painter_imgcache_on();
int32_t painter_imgskia_on();
void painter_img_fast(bool on);
int32_t painter_img_fast_on();
void painter_tmfast_set(int32_t v);
int32_t painter_tmfast_on();
// Reads one start-up option ("--zuschnitt=0", "--paintkern=0", "--imgcache=0",
// "--imgfast=0", "--tmfast=0"); true when the argument was one of them.
bool painter_option(const char* arg);

// Per-kind statistics, indexed by command kind (0 rect, 1 gradient, 2 border,
// 3 text, 4 shadow, 7 image); module state written by the interpreter.
struct KindStats {
  uint64_t t, n, pxs, pxb;
};
KindStats* painter_kind_stats(int32_t kind);
uint64_t painter_t_rect();
uint64_t painter_n_rect();
uint64_t painter_t_grad();
uint64_t painter_t_bord();
uint64_t painter_n_bord();
uint64_t painter_t_text();
uint64_t painter_n_text();
uint64_t painter_t_shad();
uint64_t painter_n_shad();
uint64_t painter_t_img();
uint64_t painter_n_img();
uint64_t painter_pxs_rect();
uint64_t painter_pxb_rect();
uint64_t painter_pxs_grad();
uint64_t painter_pxb_grad();
uint64_t painter_pxs_text();
uint64_t painter_pxb_text();
uint64_t painter_pxs_bord();
uint64_t painter_pxb_bord();
uint64_t painter_pxs_shad();
uint64_t painter_pxb_shad();
uint64_t painter_pxs_img();
uint64_t painter_pxb_img();
uint64_t painter_n_clip();
uint64_t painter_t_clip();
void painter_clip_count(uint64_t n, uint64_t us);
uint64_t painter_gcz_hits();
uint64_t painter_gcz_miss();
uint64_t painter_gcz_clears();
uint64_t painter_gcz_bytes();
void painter_gcz_snapshot(const Painter* p);
uint64_t painter_mgly();
uint64_t painter_mzell();
uint64_t painter_mspar();
uint64_t painter_mb_in();
uint64_t painter_mb_cv();
// Counters of the cached text painter: glyphs, visited and skipped cells,
// direct and canvas blends.
void painter_mcount(uint64_t gly, uint64_t zell, uint64_t spar, uint64_t b_in, uint64_t b_cv);
uint64_t painter_gc_hits(const Painter* p);
uint64_t painter_gc_misses(const Painter* p);
uint64_t painter_gc_clears(const Painter* p);
uint64_t painter_gc_bytes(const Painter* p);
uint64_t painter_gc_count(const Painter* p);
void painter_stats_reset();

// ---------------------------------------------------------------------------
// Rounded rectangles
// ---------------------------------------------------------------------------

void paint_rounded_rect(Painter* p, const double* r, uint32_t colour, double x0, double y0,
                        double x1, double y1, double opacity);
void path_round_rect(Raster* ras, const double* r, double x0, double y0, double x1, double y1);
void path_round_rect_m(Painter* p, Raster* ras, const double* r, double x0, double y0, double x1,
                       double y1);
void arc(Raster* ras, double x0, double y0, double cx, double cy, double x1, double y1);
void marc(Painter* p, Raster* ras, double x0, double y0, double cx, double cy, double x1,
          double y1);
void mline(Painter* p, Raster* ras, double x0, double y0, double x1, double y1);
void inner_radii(const double* in, double* out, double top, double right, double bottom,
                 double left);
void corner_arc(Painter* p, int32_t k, uint32_t colour, double cx0, double cy0, double cx1,
                double cy1, double X0, double Y0, double X1, double Y1, double rx, double ry);
void cap_arc(Painter* p, bool left, uint32_t colour, double cx0, double cy0, double cx1, double cy1,
             double X0, double Y0, double X1, double Y1, double rx, double ry);
uint32_t with_alpha(uint32_t colour, double opacity);
inline double rad_at(const double* r, uint64_t i) {
  return r[i];
}
inline void st(double* r, uint64_t i, double v) {
  r[i] = v;
}
double sub0(double a, double b);

// ---------------------------------------------------------------------------
// Borders and outlines
// ---------------------------------------------------------------------------

void paint_border(Painter* p, const Cmd* c);
void paint_border_split(Painter* p, const Cmd* c, const box::Box* b, const cascade::Style* s,
                        const double* ro, const uint32_t* styles, const uint32_t* colours,
                        const double* widths, double x0, double y0, double x1, double y1);
void paint_ring(Painter* p, const double* ro, const double* ri, const uint32_t* colours, double ox0,
                double oy0, double ox1, double oy1, double ix0, double iy0, double ix1, double iy1,
                const double* widths, const uint32_t* styles, double bx0, double by0, double bx1,
                double by1, double opacity);
int32_t which_side(double px, double py, double x0, double y0, double x1, double y1, double wt,
                   double wr, double wb, double wl);
bool dash_on(uint32_t style, int32_t side, double px, double py, double w);
double side_shade(uint32_t style, int32_t side, bool outer);
uint32_t shade(uint32_t colour, double f);
uint32_t scale8(uint32_t channel, double f);
double split_a(uint32_t style, int32_t pass, int32_t edge);

// ---------------------------------------------------------------------------
// Colour mixing and image sampling
// ---------------------------------------------------------------------------

uint32_t chan(uint32_t c0, uint32_t shift, uint32_t c1, double t);
uint32_t mix(uint32_t c0, uint32_t c1, double t);
uint32_t mixp(uint32_t c0, uint32_t c1, double t);
double dkg(const Cmd* c);
uint32_t mix4(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t w0, uint32_t w1,
              uint32_t w2, uint32_t w3);
void tap_pair(uint64_t n, uint64_t* i0, uint64_t* i1, uint32_t* w, double u, double s);
uint32_t img_sample(const uint32_t* px, uint64_t w, uint64_t h, double x, double y, double sx,
                    double sy);
// Exchanges the R and B bytes: pixel word <-> 0xAARRGGBB colour.
inline uint32_t swap_rb(uint32_t v) {
  return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
}

// ---------------------------------------------------------------------------
// Image scale caches
// ---------------------------------------------------------------------------

inline constexpr uint64_t kIcEntries = 48;
inline constexpr uint64_t kIcBudget = 50331648;
inline constexpr uint64_t kIcMaxPixels = 4194304;

const uint32_t* ic_get(const DecodedImage* img, uint64_t iw, uint64_t ih, uint64_t W, uint64_t H,
                       double sx, double sy);
const uint32_t* ic_get_skia(const DecodedImage* img, uint64_t iw, uint64_t ih, uint64_t tw,
                            uint64_t th, double fx, double fy, double dw, double dh);
uint64_t ic_sum(const uint32_t* px, uint64_t iw, uint64_t ih);
void ic_drop(uint64_t i);
void box_scale(const uint32_t* px, uint64_t iw, uint64_t ih, uint32_t* out, uint64_t W, uint64_t H,
               double sx, double sy);
uint32_t box_cell(const uint32_t* px, uint64_t iw, uint64_t x0, uint64_t x1, uint64_t y0,
                  uint64_t y1);
void mip_down(const uint32_t* px, uint64_t w, uint64_t h, uint32_t* out);
uint32_t skia_tap(const uint32_t* px, uint64_t w, uint64_t h, int64_t x0, int64_t y0, uint32_t qx,
                  uint32_t qy);
uint64_t painter_imgcache_stat(uint32_t which);
uint64_t ic_entries_used();

// ---------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------

void paint_image(Painter* p, Cmd* c);
void paint_image_in(Painter* p, const Cmd* c);

// What the direct route needs of the preparation of paint_image_in.
struct ImgPlan {
  const DecodedImage* img;
  double dx, dy, dw, dh;
  uint64_t W, H, iw, ih;
  uint64_t row_lo, row_hi, col_lo, col_hi;
};
void img_direct(Painter* p, const Cmd* c, const ImgPlan& plan);

// One column of the direct route's column table.
struct ColEntry {
  int64_t x;     // device column
  uint64_t src;  // nearest source column
};
// One entry of a tap table.
struct TapEntry {
  uint64_t a, b;
  uint64_t w;  // weight of the first, 256ths
};
void img_row_fast(const ColEntry* cols, uint64_t col_lo, uint64_t start, uint64_t end,
                  uint32_t mode, const uint32_t* scaled_row, const TapEntry* taps,
                  const uint32_t* row_a, const uint32_t* row_b, uint32_t wy,
                  const uint32_t* nearest_row, uint32_t* dst_row, uint32_t alpha8,
                  uint64_t* counts);

// ---------------------------------------------------------------------------
// Glyph rasterisation
// ---------------------------------------------------------------------------

uint32_t chain_char(const node::Node* text, uint32_t index);
uint64_t painter_hint_count();
uint64_t painter_hint_failed();
bool hint_glyph(Painter* p, Font* font, uint32_t glyph, uint32_t cp, uint32_t size64,
                uint32_t phase, int32_t* left, int32_t* top, uint32_t* width, uint32_t* height);
int32_t paint_core(FontSet* set, uint32_t face, Font* font, uint32_t prev_cp, uint32_t cp,
                   uint32_t prev_glyph, uint32_t glyph);

// ---------------------------------------------------------------------------
// Colour glyphs
// ---------------------------------------------------------------------------

// The integer clip of a text run: the clip box, whether the clip is simple
// and the inner box where every pixel passes unchanged.
struct TextClip {
  int64_t x0, y0, x1, y1;
  bool simple;
  int64_t ix0, iy0, ix1, iy1;
};
bool paint_color_glyph(Painter* p, Font* font, uint32_t face_uid, uint32_t glyph, double pen_x,
                       double baseline, double size, uint32_t colour, double opacity,
                       const TextClip& clip);
bool color_glyph_build(Painter* p, Font* font, uint32_t glyph, double ox, double oy, double size,
                       uint32_t colour, int32_t* left, int32_t* top, uint32_t* width,
                       uint32_t* height);
void colr_layer_into(Painter* p, uint32_t* words, uint64_t rows, uint64_t cols, uint32_t colour);
void words_unpremultiply(uint32_t* words, uint64_t count);
uint32_t clamp255(double v);
void null_words(uint32_t* words, uint64_t count);
uint64_t painter_emoji_drawn();
uint64_t painter_emoji_built();

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

void paint_text(Painter* p, const Cmd* c);
bool paint_text_cached(Painter* p, const Cmd* c);

// The text gradient of a style whose background is clipped to the text.
struct TextGrad {
  bool on;
  bool radial;
  double sn, cs, length, cx, cy, rx, ry;
  uint64_t entries;
};
void text_grad_setup(Painter* p, const Cmd* c, const box::TextRun* run, double ascent,
                     double descent, TextGrad* g);
uint32_t text_grad_at(const Painter* p, const TextGrad* g, double px, double py);
// The coverage-correction row of a text colour and one corrected byte.
uint32_t gamma_row(uint32_t colour);
uint8_t gamma_fix(uint32_t row, uint8_t a);

}  // namespace painter
