// Offscreen layer buffers: blocks of premultiplied pixels in the canvas's
// format into which layers, shadows and backdrops are painted; their content
// box, Gaussian blurs (three box passes per axis, exactly or fast under a
// pixel budget, or on a reduced copy), colour matrices, drop shadows and the
// compositing onto canvas pixels with opacity and blend modes. Main thread
// only. Rectangles are half-open and signed; callers keep them inside the
// buffers.
#pragma once

#include <cstdint>

namespace layer {

// ---------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------

// width * height zeroed pixels from the page heap; null for a size of 0 or
// when the heap gives nothing.
uint32_t* lyr_alloc(uint64_t width, uint64_t height);
void lyr_free(uint32_t* buf, uint64_t width, uint64_t height);
// Box of the non-transparent pixels of the rectangle clipped to the buffer;
// false (outputs untouched) when there are none.
bool lyr_bbox_in(const uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                 int64_t x1, int64_t y1, int64_t* ox0, int64_t* oy0, int64_t* ox1, int64_t* oy1);
bool lyr_bbox(const uint32_t* buf, uint64_t width, uint64_t height, int64_t* ox0, int64_t* oy0,
              int64_t* ox1, int64_t* oy1);
// Reach of a Gaussian blur beyond its content: trunc(3 sigma + 1), 0 for
// sigma <= 0.
int64_t lyr_blur_sigma_extent(double sigma);

// ---------------------------------------------------------------------------
// Three-pass box-blur line kernel
// ---------------------------------------------------------------------------

// The three inclusive index ranges a ranged line blur reads, outermost first.
struct BoxReach {
  int64_t first_lo, first_hi;    // pixels that pass 1 reads
  int64_t second_lo, second_hi;  // pass-1 outputs that pass 2 reads
  int64_t third_lo, third_hi;    // pass-2 outputs that pass 3 reads
};

// Bytes of the scratch block for lines of up to n pixels: n * 40 + 64.
uint64_t bx_scratch_bytes(uint64_t n);

// Blurs n pixels at `line`, `step` bytes apart, in place with three box
// passes of size d (1..1000), using the caller's scratch block.
void bx_line(uint32_t* line, uint64_t step, uint64_t n, uint64_t d, uint64_t* scratch);
void bx_line_slow(uint32_t* line, uint64_t step, uint64_t n, uint64_t d, uint64_t* scratch);
void bx_pass1(const uint64_t* p, uint64_t* l, uint64_t* h, uint64_t n, int64_t lo, int64_t hi);
void bx_pass(const uint64_t* src, uint64_t* dst, uint64_t n, int64_t lo, int64_t hi);
void bx_reach(uint64_t n, uint64_t d, int64_t lo, int64_t hi, BoxReach* out);
// As bx_line, computing and writing only the outputs lo .. hi (inclusive,
// inside the line, d <= 254).
void bx_line_r(uint32_t* line, uint64_t step, uint64_t n, uint64_t d, uint64_t* scratch, int64_t lo,
               int64_t hi);
void bx_pass1_r(const uint64_t* p, uint64_t* l, uint64_t* h, uint64_t n, int64_t lo, int64_t hi,
                int64_t first, int64_t last);
void bx_pass_r(const uint64_t* src, uint64_t* dst, uint64_t n, int64_t lo, int64_t hi,
               int64_t first, int64_t last);

// ---------------------------------------------------------------------------
// Blur budget, blur choice, exact and fast blurs
// ---------------------------------------------------------------------------

constexpr int64_t kBlurBudgetFull = 8000000;

void lyr_blur_budget_set(int64_t pixels);
int64_t lyr_blur_budget_get();
// Box size of a standard deviation: trunc(sigma * 1.8799712059398777 + 0.5).
int64_t lyr_blur_box_size(double sigma);
void lyr_blur(uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0, int64_t x1,
              int64_t y1, double sigma);
void lyr_blur_exact(uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                    int64_t x1, int64_t y1, double sigma);
void lyr_blur_exact_box(uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                        int64_t x1, int64_t y1, double sigma, int64_t bx0, int64_t by0, int64_t bx1,
                        int64_t by1);
// mode 0 whole, 1 box-limited, 2 box-limited and checked against the whole.
void lyr_blur_box(uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                  int64_t x1, int64_t y1, double sigma, int64_t bx0, int64_t by0, int64_t bx1,
                  int64_t by1, uint32_t mode);
int64_t lyr_bdrect_diff();

void lyr_blur_fast(uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                   int64_t x1, int64_t y1, double sigma);
void blur_rows(uint32_t* buf, uint64_t width, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               int64_t r, uint32_t* line);
void blur_cols(uint32_t* buf, uint64_t width, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               int64_t r, uint32_t* line);
void blur_small(uint32_t* buf, uint64_t width, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                int64_t n, double sigma);

// ---------------------------------------------------------------------------
// Layer effects and compositing
// ---------------------------------------------------------------------------

// Colour matrix m (3 x 3, row-major), offsets o, alpha factor.
void lyr_color(uint32_t* px, uint64_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               double alpha_factor, const double* m, const double* o);
void lyr_drop_shadow(uint32_t* px, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                     int64_t x1, int64_t y1, int64_t dx, int64_t dy, uint32_t colour, double sigma);
void lyr_composite(uint32_t* dst, const uint32_t* src, uint64_t stride, int64_t x0, int64_t y0,
                   int64_t x1, int64_t y1, uint32_t mode, uint32_t opacity);
uint32_t lyr_mix_op(uint32_t d, uint32_t s, uint32_t k);
uint32_t lyr_inv256(uint32_t a, uint32_t b);
uint32_t lyr_scale_px(uint32_t w, uint32_t k);
uint32_t blend_px(uint32_t d, uint32_t s, uint32_t mode);
double blend_fn(double s, double b, uint32_t mode);
double cl01(double x);
uint32_t min255(uint32_t v);
void lyr_lycfast_set(uint32_t value);
void lyr_copy_region(uint32_t* dst, const uint32_t* src, uint64_t stride, int64_t x0, int64_t y0,
                     int64_t x1, int64_t y1);

// ---------------------------------------------------------------------------
// Reduced-resolution blur compositing
// ---------------------------------------------------------------------------

// Reduction factor 2..32 for a wide blur once the budget is spent, else 0.
int64_t lyr_blur_k(double sigma);
// Blurs the layer rectangle on a reduced copy and composites it onto dst
// within the clip; false when the caller must blur and composite itself
// (dst is then untouched).
bool lyr_blur_composite(uint32_t* dst, const uint32_t* src, uint64_t stride, int64_t x0, int64_t y0,
                        int64_t x1, int64_t y1, double sigma, int64_t cx0, int64_t cy0, int64_t cx1,
                        int64_t cy1, uint32_t opacity);
bool bc_down(const uint32_t* src, uint64_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
             int64_t k, uint32_t* small, uint64_t sw, uint64_t sh);
bool bc_up(uint32_t* dst, uint64_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
           int64_t cx0, int64_t cy0, int64_t cx1, int64_t cy1, int64_t k, const uint32_t* small,
           uint64_t sw, uint64_t sh, uint32_t opacity);

}  // namespace layer
