// Fitting beside floats (see floatfit.h).
#include "layout/floatfit/floatfit.h"

namespace floatfit {

namespace {

// Defaults far beyond any real float edge, and the thresholds that tell
// them from one.
constexpr double kNoLeft = -1000000000.0;
constexpr double kNoRight = 1000000000.0;
constexpr double kLeftSeen = -100000000.0;
constexpr double kRightSeen = 100000000.0;
constexpr int kMaxSteps = 4096;

}  // namespace

bool bfc_edges(const box::FloatCtx* ctx, double* left, double* right, double y, double limit,
               double start_left, double right_term) {
  *left = start_left;
  *right = limit - right_term;
  if (box::float_mark(ctx, 1) == 0 && box::float_mark(ctx, 2) == 0) return false;
  double l = box::float_left_edge_solid(ctx, y, 1.0, kNoLeft);
  double r = box::float_right_edge_solid(ctx, y, 1.0, kNoRight);
  bool has_left = l > kLeftSeen;
  bool has_right = r < kRightSeen;
  if (!has_left && !has_right) return false;
  if (has_left && l > *left) *left = l;
  if (has_right && *right > r - right_term) *right = r - right_term;
  return true;
}

double bfc_fit_y(const box::FloatCtx* ctx, double y, double limit, double start_left,
                 double right_term, double needed) {
  double need = needed - 0.001;
  for (int i = 0; i < kMaxSteps; ++i) {
    double l = 0, r = 0;
    if (!bfc_edges(ctx, &l, &r, y, limit, start_left, right_term)) return y;
    if (r - l >= need) return y;
    double ny = box::float_next_y(ctx, y);
    if (!(ny > y)) return y;
    y = ny;
  }
  return y;
}

}  // namespace floatfit
