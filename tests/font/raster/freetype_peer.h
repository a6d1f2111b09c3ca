// FreeType as the peer of the rasteriser tests and benchmarks (never linked
// into the engine): its gray rasteriser over the same outline arrays that our
// rasterisers take, and its CFF outlines replayed into the coverage raster.
// Present only when the build found the peer (TAVREL_PEER_FREETYPE2).
#pragma once

#ifdef TAVREL_PEER_FREETYPE2

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "font/raster/raster.h"
#include "outline_support.h"

namespace ft_peer {

struct Library {
  FT_Library lib = nullptr;
  Library() {
    if (FT_Init_FreeType(&lib)) lib = nullptr;
  }
  ~Library() {
    if (lib) FT_Done_FreeType(lib);
  }
};

// An FT_Outline over copies of an outline's arrays, shifted by (dx, dy).
struct FtOutline {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;
  FT_Outline outline{};
  FtOutline(const outline_test::Outline& o, int64_t dx, int64_t dy) {
    for (int64_t i = 0; i < o.points(); i++) {
      points.push_back({(FT_Pos)(o.xs[(size_t)i] + dx), (FT_Pos)(o.ys[(size_t)i] + dy)});
      tags.push_back(o.tags[(size_t)i] == 1 ? FT_CURVE_TAG_ON : FT_CURVE_TAG_CONIC);
    }
    for (int64_t e : o.ends) contours.push_back((short)e);
    outline.n_points = (short)points.size();
    outline.n_contours = (short)contours.size();
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = contours.data();
    outline.flags = FT_OUTLINE_NONE;
  }
};

// Renders a w x h 8-bit bitmap (top row first) with FreeType's gray
// rasteriser; the outline's (0, 0) is the bitmap's bottom-left corner.
inline bool render(FT_Library lib, FT_Outline* outline, int64_t w, int64_t h,
                   std::vector<uint8_t>* out) {
  out->assign((size_t)(w * h), 0);
  FT_Bitmap bm{};
  bm.rows = (unsigned)h;
  bm.width = (unsigned)w;
  bm.pitch = (int)w;
  bm.buffer = out->data();
  bm.num_grays = 256;
  bm.pixel_mode = FT_PIXEL_MODE_GRAY;
  return FT_Outline_Get_Bitmap(lib, outline, &bm) == 0;
}

inline bool render(FT_Library lib, const outline_test::Outline& o, int64_t dx, int64_t dy,
                   int64_t w, int64_t h, std::vector<uint8_t>* out) {
  FtOutline f(o, dx, dy);
  return render(lib, &f.outline, w, h, out);
}

// A font face of FreeType's, held with its bytes.
struct Face {
  FT_Face face = nullptr;
  std::string bytes;
  Face(FT_Library lib, const std::string& data) : bytes(data) {
    if (FT_New_Memory_Face(lib, (const FT_Byte*)bytes.data(), (FT_Long)bytes.size(), 0, &face))
      face = nullptr;
  }
  ~Face() {
    if (face) FT_Done_Face(face);
  }
  // Loads glyph g unhinted at px pixels per em; its outline stays in the
  // face's glyph slot.
  FT_Outline* load(uint32_t g, double px) {
    if (!face || FT_Set_Char_Size(face, 0, (FT_F26Dot6)std::lround(px * 64), 72, 72) ||
        FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
      return nullptr;
    return &face->glyph->outline;
  }
};

// The whole-pixel box of an outline: x0, y0 (bottom-left, 26.6), w, h.
struct Box {
  int64_t x0 = 0, y0 = 0, w = 0, h = 0;
};
inline Box box_of(FT_Outline* o) {
  FT_BBox b;
  FT_Outline_Get_CBox(o, &b);
  Box r;
  r.x0 = (int64_t)std::floor(b.xMin / 64.0) * 64;
  r.y0 = (int64_t)std::floor(b.yMin / 64.0) * 64;
  r.w = ((int64_t)std::ceil(b.xMax / 64.0) * 64 - r.x0) / 64;
  r.h = ((int64_t)std::ceil(b.yMax / 64.0) * 64 - r.y0) / 64;
  return r;
}

// Replays an FT_Outline (lines, quadratics, cubics) into a coverage raster
// begun over `box`: device x = (x - x0) / 64, y = top - y / 64.
inline void replay(FT_Outline* o, const Box& box, raster::Raster* r) {
  struct Ctx {
    raster::Raster* r;
    double x0, top, cx, cy;
    double X(const FT_Vector* v) const { return (v->x - x0) / 64.0; }
    double Y(const FT_Vector* v) const { return top - v->y / 64.0; }
  } ctx{r, (double)box.x0, (double)(box.y0 / 64 + box.h), 0, 0};
  FT_Outline_Funcs f{};
  f.move_to = [](const FT_Vector* to, void* u) {
    Ctx* c = (Ctx*)u;
    c->cx = c->X(to);
    c->cy = c->Y(to);
    return 0;
  };
  f.line_to = [](const FT_Vector* to, void* u) {
    Ctx* c = (Ctx*)u;
    double x = c->X(to), y = c->Y(to);
    raster::raster_line(c->r, c->cx, c->cy, x, y);
    c->cx = x, c->cy = y;
    return 0;
  };
  f.conic_to = [](const FT_Vector* k, const FT_Vector* to, void* u) {
    Ctx* c = (Ctx*)u;
    double x = c->X(to), y = c->Y(to);
    raster::raster_quad(c->r, c->cx, c->cy, c->X(k), c->Y(k), x, y);
    c->cx = x, c->cy = y;
    return 0;
  };
  f.cubic_to = [](const FT_Vector* k1, const FT_Vector* k2, const FT_Vector* to, void* u) {
    Ctx* c = (Ctx*)u;
    double x = c->X(to), y = c->Y(to);
    raster::raster_cubic(c->r, c->cx, c->cy, c->X(k1), c->Y(k1), c->X(k2), c->Y(k2), x, y);
    c->cx = x, c->cy = y;
    return 0;
  };
  FT_Outline_Decompose(o, &f, &ctx);
}

}  // namespace ft_peer

#endif
