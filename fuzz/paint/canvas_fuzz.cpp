// Fuzz target: the bytes as a program of canvas and layer operations with
// hostile arguments (coordinates that are negative, huge, infinite or not
// numbers; out-of-range pixel indices; clip pushes beyond the stack; blurs
// of rectangles reaching outside their buffer). Nothing may read or write
// outside the pixel, mask or layer buffers.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "font/raster/raster.h"
#include "paint/canvas/canvas.h"
#include "paint/canvas/layer.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    n--;
    return *p++;
  }
  // A coordinate: mostly small and fractional, sometimes extreme.
  double coord() {
    static const double kSpecial[] = {NAN, INFINITY, -INFINITY, 1e300, -1e300, 9.2e18, -0.0};
    uint8_t b = byte();
    if (b >= 249) return kSpecial[b - 249];
    return (b - 40) / 4.0;
  }
  uint64_t index() {
    uint8_t b = byte();
    if (b >= 250) return UINT64_MAX - (b - 250);
    return b / 2;
  }
  uint32_t colour() { return uint32_t{byte()} << 24 | uint32_t{byte()} << 16 | byte() * 257u; }
};

double cells[(40 + 2) * 40];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  uint64_t w = in.byte() % 70, h = in.byte() % 70;
  canvas::Canvas c;
  canvas::canvas_new(&c);
  canvas::canvas_init(&c, w, h);
  raster::Raster r;
  raster::raster_new(&r);
  raster::raster_attach(&r, cells, sizeof cells);
  raster::raster_begin(&r, 40, 40, 0, 0);
  for (int i = 0; i < 40 * 42; i++) cells[i] = (i % 7) / 6.0;
  uint32_t* lyr = w > 0 && h > 0 ? layer::lyr_alloc(w, h) : nullptr;
  int pushes = 0;
  for (int steps = 0; in.n > 0 && steps < 200; steps++) {
    switch (in.byte() % 14) {
      case 0:
        canvas::canvas_fill_rect(&c, in.coord(), in.coord(), in.coord(), in.coord(), in.colour());
        break;
      case 1:
        if (canvas::clip_push_rect(&c, in.coord(), in.coord(), in.coord(), in.coord())) pushes++;
        break;
      case 2: {
        double radii[8];
        for (double& v : radii) v = in.coord();
        if (canvas::clip_push_round(&c, radii, in.coord(), in.coord(), in.coord(), in.coord())) {
          pushes++;
        }
        break;
      }
      case 3:
        if (canvas::clip_push_mask(&c, &r, in.coord(), in.coord(), in.coord(), in.coord())) {
          pushes++;
        }
        break;
      case 4:
        if (pushes > 0) {
          canvas::clip_pop(&c);
          pushes--;
        }
        break;
      case 5:
        canvas::canvas_blend(&c, in.index(), in.index(), in.colour(), in.coord());
        canvas::canvas_blend_a8(&c, in.index(), in.index(), in.colour(), in.byte() * 2u);
        break;
      case 6:
        canvas::canvas_set_blend(&c, in.byte() % 10);
        break;
      case 7:
        canvas::canvas_rollen(&c, static_cast<int8_t>(in.byte()));
        canvas::canvas_clear_rect(&c, in.index(), in.index(), in.index(), in.index(), in.colour());
        canvas::canvas_clear_band(&c, in.index(), in.index(), in.colour());
        break;
      case 8:
        canvas::canvas_set_raw(&c, in.index(), in.index(), in.colour());
        (void)canvas::canvas_get(&c, in.index(), in.index());
        break;
      case 9:
        canvas::canvas_fill_raster(&c, &r, in.index(), in.index(), in.colour());
        canvas::canvas_shadow_compose(&c, &r, &r, in.index(), in.index(), in.colour());
        break;
      case 10: {
        uint32_t buf[16 * 16];
        uint64_t x = in.index(), y = in.index(), rw = in.byte() % 17, rh = in.byte() % 17;
        canvas::canvas_region_take(&c, x, y, rw, rh, buf);
        canvas::canvas_region_compose(&c, x, y, rw, rh, buf);
        break;
      }
      case 11:
        if (lyr != nullptr) {
          auto v = [&] { return static_cast<int64_t>(in.byte()) - 20; };
          int64_t x0 = v(), y0 = v(), x1 = v(), y1 = v();
          layer::lyr_blur(lyr, w, h, x0, y0, x1, y1, in.coord());
          int64_t a, b, e, f;
          layer::lyr_bbox_in(lyr, w, h, x0, y0, x1, y1, &a, &b, &e, &f);
          layer::lyr_blur_box(lyr, w, h, x0, y0, x1, y1, in.coord(), v(), v(), v(), v(),
                              in.byte() % 3);
        }
        break;
      case 12:
        if (lyr != nullptr && c.ok) {
          for (uint64_t i = 0; i < w * h; i++) lyr[i] = c.pixels[i];
        }
        break;
      case 13:
        canvas::canvas_clear(&c, in.colour());
        break;
    }
  }
  layer::lyr_free(lyr, w, h);
  canvas::canvas_free(&c);
  return 0;
}
