// Glyphs of real fonts rasterised at 8 to 72 pixels per em, compared with
// FreeType's rendering of the same outlines: the cell sweep and the analytic
// rasteriser on TrueType outlines (the same point arrays go to FreeType), and
// the coverage raster on CFF outlines (FreeType's outline replayed into it).
// The figure is the mean absolute difference per pixel, in 1/255 steps, over
// the pixels that either side inks. Skips when FreeType is absent.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "freetype_peer.h"
#include "glyph_support.h"
#include "support/shared_data.h"

namespace {

std::vector<std::string> fonts_in(const std::string& dir, const std::string& ext) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0)
        out.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> test_fonts(const std::string& ext) {
  std::vector<std::string> out = fonts_in(testdata::path("text-rendering-tests/fonts"), ext);
  if (ext == ".ttf") {
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf"})
      out.push_back(f);
    for (auto& f : fonts_in(testdata::path("fonts/ahem"), ".ttf")) out.push_back(f);
  }
  return out;
}

const double kSizes[] = {8, 11, 16, 24, 36, 48, 72};

// Differences of one rasteriser against FreeType.
struct Tally {
  explicit Tally(const char* n) : name(n) {}
  const char* name;
  uint64_t glyphs = 0, pixels = 0, ink = 0;
  double sum = 0, worst = 0;
  std::string worst_at;
  void add(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& peer,
           const std::string& where) {
    double s = 0;
    uint64_t ink_here = 0;
    for (size_t i = 0; i < ours.size(); i++) {
      s += std::abs((int)ours[i] - (int)peer[i]);
      ink_here += ours[i] || peer[i];
    }
    glyphs++;
    pixels += ours.size();
    ink += ink_here;
    sum += s;
    double m = ink_here ? s / (double)ink_here : 0;
    if (ink_here >= 8 && m > worst) worst = m, worst_at = where;
  }
  double mean_ink() const { return ink ? sum / (double)ink : 0; }
  double mean_all() const { return pixels ? sum / (double)pixels : 0; }
  void print() const {
    std::printf(
        "%-10s %6llu glyphs: mean |difference| %.2f per inked pixel, %.2f per pixel "
        "(1/255 steps); worst glyph %.1f (%s)\n",
        name, (unsigned long long)glyphs, mean_ink(), mean_all(), worst, worst_at.c_str());
  }
};

// Glyph ids of a font to compare: up to about 100, spread over the font.
std::vector<uint32_t> glyph_ids(uint32_t count) {
  std::vector<uint32_t> out;
  uint32_t step = std::max(1u, count / 100);
  for (uint32_t g = 0; g < count; g += step) out.push_back(g);
  return out;
}

}  // namespace

#ifdef TAVREL_PEER_FREETYPE2

TEST(PeerFreetype, TrueTypeGlyphsLookTheSame) {
  ft_peer::Library ft;
  ASSERT_NE(ft.lib, nullptr);
  Tally gray("cell sweep"), analytic("analytic");
  uint64_t fonts = 0;
  for (const std::string& path : test_fonts(".ttf")) {
    glyph_test::LoadedFont font(path);
    if (!font.ok || ttf::font_outline_kind(&font.font) != 1) continue;
    fonts++;
    std::string name = path.substr(path.rfind('/') + 1);
    for (uint32_t g : glyph_ids(ttf::font_num_glyphs(&font.font)))
      for (double px : kSizes) {
        outline_test::Outline o;
        if (!glyph_test::scaled_outline(&font.font, g, px, 0, &o) || o.points() == 0) continue;
        std::string where =
            name + " glyph " + std::to_string(g) + " at " + std::to_string((int)px) + " px";
        // The cell sweep over the outline's whole-pixel box.
        int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
        for (int64_t i = 0; i < o.points(); i++) {
          x0 = std::min(x0, o.xs[(size_t)i]), x1 = std::max(x1, o.xs[(size_t)i]);
          y0 = std::min(y0, o.ys[(size_t)i]), y1 = std::max(y1, o.ys[(size_t)i]);
        }
        x0 = aaa::floor_div64(x0) * 64, y0 = aaa::floor_div64(y0) * 64;
        int64_t w = aaa::ceil_div64(x1) - x0 / 64, h = aaa::ceil_div64(y1) - y0 / 64;
        if (w < 1 || h < 1) continue;
        outline_test::Outline moved = o;
        for (int64_t i = 0; i < o.points(); i++)
          moved.xs[(size_t)i] -= x0, moved.ys[(size_t)i] -= y0;
        std::vector<uint8_t> ours((size_t)(w * h)), peer;
        ASSERT_TRUE(fgray::fg_render(moved.xs.data(), moved.ys.data(), moved.tags.data(),
                                     moved.ends.data(), moved.points(), moved.contours(), w, h,
                                     ours.data()))
            << where;
        ASSERT_TRUE(ft_peer::render(ft.lib, moved, 0, 0, w, h, &peer));
        gray.add(ours, peer, where);

        // The analytic rasteriser over the box it reports, when it takes
        // the glyph.
        std::vector<uint8_t> buf(4096);
        int64_t box[4];
        if (aaa::aaa_render(o.xs.data(), o.ys.data(), o.tags.data(), o.ends.data(), o.points(),
                            o.contours(), box, buf.data(), (int64_t)buf.size()) &&
            box[2] > 0) {
          buf.resize((size_t)(box[2] * box[3]));
          ASSERT_TRUE(ft_peer::render(ft.lib, o, -64 * box[0], 64 * (box[1] + box[3]), box[2],
                                      box[3], &peer));
          analytic.add(buf, peer, where);
        }
      }
  }
  if (fonts == 0) GTEST_SKIP() << "no TrueType test fonts found";
  gray.print();
  analytic.print();
  // The cell sweep computes the same areas as FreeType's rasteriser to within
  // rounding; the analytic rasteriser holds edge ends on quarter pixels and
  // cuts curves into a few chords.
  EXPECT_LT(gray.mean_ink(), 0.5);
  EXPECT_LT(gray.worst, 2.0) << gray.worst_at;
  EXPECT_LT(analytic.mean_ink(), 8.0);
  EXPECT_LT(analytic.worst, 40.0) << analytic.worst_at;
  EXPECT_GT(analytic.glyphs, 500u);
}

TEST(PeerFreetype, CffGlyphsLookTheSame) {
  ft_peer::Library ft;
  ASSERT_NE(ft.lib, nullptr);
  Tally cov("coverage");
  std::vector<double> cells;
  for (const std::string& path : test_fonts(".otf")) {
    glyph_test::LoadedFont font(path);
    if (!font.ok || ttf::font_outline_kind(&font.font) < 2) continue;
    ft_peer::Face face(ft.lib, font.bytes);
    if (!face.face) continue;
    std::string name = path.substr(path.rfind('/') + 1);
    for (uint32_t g : glyph_ids((uint32_t)face.face->num_glyphs))
      for (double px : kSizes) {
        FT_Outline* o = face.load(g, px);
        if (!o || o->n_points == 0) continue;
        ft_peer::Box b = ft_peer::box_of(o);
        if (b.w < 1 || b.h < 1) continue;
        std::vector<uint8_t> peer, ours((size_t)(b.w * b.h));
        FT_Outline_Translate(o, -b.x0, -b.y0);
        ASSERT_TRUE(ft_peer::render(ft.lib, o, b.w, b.h, &peer));
        FT_Outline_Translate(o, b.x0, b.y0);
        cells.assign((size_t)((b.w + 2) * b.h), 0.0);
        raster::Raster r;
        raster::raster_new(&r);
        raster::raster_attach(&r, cells.data(), cells.size() * 8);
        ASSERT_TRUE(raster::raster_begin(&r, (uint64_t)b.w, (uint64_t)b.h, 0, 0));
        ft_peer::replay(o, b, &r);
        raster::raster_finish(&r);
        for (int64_t y = 0; y < b.h; y++)
          for (int64_t x = 0; x < b.w; x++)
            ours[(size_t)(y * b.w + x)] =
                (uint8_t)std::lround(raster::raster_cov(&r, (uint64_t)x, (uint64_t)y) * 255);
        cov.add(ours, peer,
                name + " glyph " + std::to_string(g) + " at " + std::to_string((int)px));
      }
  }
  if (cov.glyphs == 0) GTEST_SKIP() << "no CFF test fonts found";
  cov.print();
  EXPECT_LT(cov.mean_ink(), 3.0);
  EXPECT_LT(cov.worst, 12.0) << cov.worst_at;
}

#else

TEST(PeerFreetype, Absent) {
  GTEST_SKIP() << "FreeType (pkg-config freetype2) not found: glyph comparisons skipped";
}

#endif
