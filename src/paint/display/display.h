// Display lists: the paint command record Cmd and the ordered DisplayList
// that the builders make from a stacking context's paint-order operations
// and the painter runs, first to last. Every CSS decision is taken here:
// geometry snapped, corner radii resolved, background tiles expanded, clips
// and transforms attached, so that the painter never reads the box tree.
//
// The module is split over several files sharing namespace display:
//   cmd.cpp       records, list operations, corner radii and command clips
//   band.cpp      band lists, the band tests, the canvas colour, operation
//                 lists and filter spreads
//   slice.cpp     slice lists with lazily opened layers and clamped clips
//   fixed.cpp     rows covered by viewport-fixed content
//   sublist.cpp   layer sub-lists and the layer-cache marks
//   backdrop.cpp  rows of layers with backdrop filters or filter spreads
//   layer.cpp     layer commands, box shadows, background tile geometry
//   box_emit.cpp  box emission: shadows, backgrounds, images, stage order
//   border.cpp    form-control text, select arrows, border images, borders,
//                 outlines
//   text_emit.cpp text runs, text shadows, decorations, ellipsis runs
//
// Geometry is in CSS pixels (f64), document coordinates while a builder
// runs and band-, slice- or viewport-local after its final shift. Colours
// are 0xAARRGGBB with straight alpha. A clip bound of +-1e9 means none.
// Builders and emitters return a status (0 ok, 1 out of memory, or the
// status of the call that failed); a failed build gives no list. Module
// state (fixed rows, layer-cache marks, backdrop rows, the operation-list
// generation) is plain memory used only on the painting thread.
#pragma once

#include <cstdint>

#include "layout/box/box.h"
#include "layout/stack/stack.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"

namespace display {

using box::Box;
using box::TextRun;
using cascade::Style;
using stack::PaintOp;
template <typename T>
using Result = node::Result<T>;

// Command kinds.
enum CmdKind : int32_t {
  kCmdRect = 0,
  kCmdGradient = 1,
  kCmdBorder = 2,
  kCmdText = 3,
  kCmdShadow = 4,
  kCmdClipPush = 5,
  kCmdClipPop = 6,
  kCmdImage = 7,
  kCmdLayerPush = 8,
  kCmdLayerPop = 9,
};

inline constexpr double kNoClip = 1e9;
// Select-arrow and placeholder defaults.
inline constexpr uint32_t kPlaceholderGrey = 0xFF757575u;

// One paint command (collected record, type 1).
struct Cmd {
  gc::Field<Style> style;   // style the kind-specific painter reads (gradient layer, border image)
  gc::Field<Box> box;       // box the command paints
  gc::Field<void> payload;  // text: the TextRun
  double radii[8];          // tl x, tl y, tr x, tr y, br x, br y, bl x, bl y
  double params[8];
  double x, y, w, h;
  double p1, p2;
  double opacity;
  double clip_x0, clip_y0, clip_x1, clip_y1;
  uint32_t color;
  int32_t kind;
  int32_t variant;
  double transform[6];  // a, b, c, d, e, f: x' = a x + c y + e, y' = b x + d y + f
  int32_t has_transform;
  int32_t pos_fixed;
};

// The commands in painting order (collected record, type 2).
struct DisplayList {
  gc::Field<rt::GcVec> cmds;
};

// ---- Commands and lists ----
Result<Cmd> cmd_new(int32_t kind);
Result<DisplayList> dl_new();
Result<DisplayList> dl_single(Cmd* cmd);
uint64_t dl_count(const DisplayList* list);
Cmd* dl_at(const DisplayList* list, uint64_t i);
void dl_shift(DisplayList* list, double dy);
void shift_cmds(rt::GcVec* cmds, uint64_t start, double dy);
void cmds_reverse(rt::GcVec* cmds, uint64_t start, uint64_t end);
// Appends a command; the vector's status.
uint32_t dl_append(DisplayList* list, Cmd* cmd);

// ---- Corner radii and command clips ----
void resolve_radii(const Style* style, double out[8], double width, double height);
inline double rd(const double* radii, uint64_t i) {
  return radii[i];
}
inline void setr(double* radii, uint64_t i, double v) {
  radii[i] = v;
}
double shrink(double f, double length, double sum);
void shrink_radii(double radii[8], double top, double right, double bottom, double left);
double less(double a, double b);
double fabs_d(double x);
bool radius_used(const double radii[8]);
void clip_corners(double radii[8], double code);
void copy_rad(Cmd* cmd, const double radii[8]);
void set_clip(Cmd* cmd, const Box* b);
void set_clip_inner(Cmd* cmd, const Box* b);

// ---- Band lists, band tests, operation lists, filter spreads ----
Result<DisplayList> build_display_list_band(Box* root, uint32_t fallback_color, double width,
                                            double height, double y0, double y1);
Result<DisplayList> build_display_list(Box* root, uint32_t fallback_color, double width,
                                       double height);
uint32_t canvas_color(const Box* root, uint32_t fallback_color);
Result<rt::GcVec> paint_ops_build(Box* root);
uint64_t ops_gen();
// Counts one generation for an operation list built elsewhere.
void ops_gen_bump();
bool op_in_band(const PaintOp* op, double y0, double y1);
bool in_band(const Box* b, double y0, double y1);
double paint_margin(const Box* b);
double effective_alpha(const Box* b);
bool visible(const Box* b);
double layer_spread(const Style* style);
bool has_spread_layer(const rt::GcVec* ops);

// ---- Slice lists ----
Result<DisplayList> build_display_list_slice(Box* root, rt::GcVec* ops, uint32_t fallback_color,
                                             bool with_background, double width, double height,
                                             double y0, double y1, double v, double min_height);
void clamp_clip(rt::GcVec* cmds, uint64_t start, double lo, double hi);

// ---- Fixed-position rows ----
inline constexpr uint64_t kFixedRows = 64;
inline constexpr uint64_t kFixedNotes = 160;
uint32_t fixed_rows_build(rt::GcVec* ops);
void fixed_add(double y0, double y1);
void fixed_merge();
uint64_t fixed_n();
double fixed_y0(uint64_t i);
double fixed_y1(uint64_t i);
void fxd_note(double y0, double y1, double x, double w, int32_t has_transform, int64_t code);
uint64_t fxd_n();
int64_t fxd_get(uint64_t i, uint64_t field);

// ---- Layer sub-lists and layer-cache marks ----
inline constexpr uint64_t kLcacheEntries = 16;
Result<DisplayList> layer_cache_list(const DisplayList* list, uint64_t start, uint64_t end,
                                     double dy);
Result<DisplayList> layer_pass_list(const DisplayList* list, uint64_t start, uint64_t end);
Result<DisplayList> layer_edge_list(const DisplayList* list, uint64_t start, uint64_t end,
                                    double dx, double dy);
uint64_t lcache_find(const Box* b);
void lcache_mark(const Box* b, int32_t mark);
int32_t lcache_cnt(const Box* b);

// ---- Backdrop rows ----
inline constexpr uint64_t kBackdropRows = 16;
uint64_t backdrop_rows(const rt::GcVec* ops, double out_y0[16], double out_y1[16], double v);
void bdr_screen_rect(const Box* b, double out[4]);
double bdr_geom(uint64_t i, uint64_t k);
double bdr_x(uint64_t i, uint64_t k);
int64_t bdr_dbg(uint64_t i, uint64_t k);
void bdr_tm_set(int32_t mode);
void bdr_scope_set(int32_t flag);

// ---- Layers, shadows and background tiles ----
struct TileRect {
  double x, y, w, h;
};
struct Tiles {
  double origin_x, origin_y;
  uint64_t count_x, count_y;
};
inline constexpr double kTileLimit = 256.0;
uint32_t emit_layer(DisplayList* list, Box* b, bool push);
uint32_t emit_box_shadows(DisplayList* list, Box* b, Style* style, const double radii[8],
                          bool inset, double x, double y, double w, double h, double opacity);
bool fixed_layer_below(const DisplayList* list);
TileRect bg_geometrie(const Style* style, bool ratio_only, double ax, double ay, double aw,
                      double ah, double natural_w, double natural_h);
Tiles bg_kacheln(uint32_t repeat, TileRect tile, double ax, double ay, double aw, double ah);
double snap_px(double v);

// ---- Box emission and backgrounds ----
uint32_t emit_box(DisplayList* list, Box* b);
uint32_t emit_box_rect(DisplayList* list, Box* b, double x, double y, double w, double h);

// ---- Text emission ----
uint32_t emit_text(DisplayList* list, Box* b, const rt::GcVec* filter, double band_top,
                   double band_bottom);
Result<TextRun> ellipsis_run(Box* block, TextRun* run);
Result<TextRun> clamp_ellipsis_run(Box* block, TextRun* run);
bool line_in_band(const TextRun* run, double y0, double y1);
bool deko_verschmilzt(const TextRun* prev, const TextRun* next);

}  // namespace display
