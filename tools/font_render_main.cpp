// font-render: the text-rendering test driver of the font files. It opens a
// font, maps the text to glyphs with what the font code offers (character
// mapping, joining forms with "ccmp"/"init"/"medi"/"fina", "ccmp", "liga"
// and "rlig" ligatures, advances with GPOS single adjustments, kern-table and
// GPOS kerning), and writes an SVG with one symbol per glyph holding its
// outline in font units and one use per placed glyph:
//
//   font-render --font=PATH [--testcase=ID] [--engine=NAME] [--render=TEXT]
//               [--variation=AXIS:VALUE,...]
//
// Outlines are taken from the glyph outline code itself: this program
// provides its own raster::accumulate, raster::raster_quad and
// raster::raster_cubic, which the linker takes in place of the coverage
// raster's, and records the segments they receive instead of rasterising
// them. It therefore calls no other function of the raster module.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "font/raster/raster.h"
#include "font/sfnt/cff.h"
#include "font/sfnt/ttf.h"
#include "font_render_names.h"

namespace {

// ---------------------------------------------------------------------------
// Segment recording
// ---------------------------------------------------------------------------

struct Seg {
  char kind;    // 'L', 'Q' or 'C'
  double p[8];  // start, controls, end (font units, y up)
  int n;        // number of points
};
std::vector<Seg> g_segs;

// Device coordinates of the recording raster are font units with y down.
void record(char kind, std::initializer_list<double> dev) {
  Seg s{};
  s.kind = kind;
  int i = 0;
  for (double v : dev) {
    s.p[i] = (i % 2) ? -v : v;
    i++;
  }
  s.n = i / 2;
  g_segs.push_back(s);
}

// Coordinates are written as whole font units rounded down, as the suite's
// reference engine writes them.
std::string num(double v) {
  double r = std::floor(v + 1e-9);
  if (r == 0) r = 0;  // no "-0"
  char buf[64];
  snprintf(buf, sizeof buf, "%.0f", r);
  return buf;
}

bool same(double ax, double ay, double bx, double by) {
  return ax == bx && ay == by;
}

// Turns the recorded segments into SVG path data. A segment that does not
// start where the previous one ended starts a new contour. Each contour ends
// with its closing segment back to the start, which "Z" stands for: a final
// zero-length line and a final line back to the start are dropped.
std::string path_data() {
  struct Sub {
    double sx, sy;
    std::vector<Seg> segs;
  };
  std::vector<Sub> subs;
  double cx = NAN, cy = NAN;
  for (const Seg& s : g_segs) {
    if (subs.empty() || !same(s.p[0], s.p[1], cx, cy)) subs.push_back({s.p[0], s.p[1], {}});
    subs.back().segs.push_back(s);
    cx = s.p[2 * s.n - 2], cy = s.p[2 * s.n - 1];
  }
  std::string d;
  for (Sub& sub : subs) {
    auto& v = sub.segs;
    while (!v.empty() && v.back().kind == 'L' &&
           same(v.back().p[0], v.back().p[1], v.back().p[2], v.back().p[3]))
      v.pop_back();
    if (!v.empty() && v.back().kind == 'L' && same(v.back().p[2], v.back().p[3], sub.sx, sub.sy))
      v.pop_back();
    if (v.empty()) continue;
    if (!d.empty()) d += ' ';
    d += "M" + num(sub.sx) + "," + num(sub.sy);
    for (const Seg& s : v) {
      d += ' ';
      d += s.kind;
      for (int i = 1; i < s.n; i++) {
        if (i > 1) d += ' ';
        d += num(s.p[2 * i]) + "," + num(s.p[2 * i + 1]);
      }
    }
    d += " Z";
  }
  return d;
}

}  // namespace

namespace raster {

void accumulate(Raster* r, double x0, double y0, double x1, double y1) {
  record('L', {x0 + r->origin_x, y0 + r->origin_y, x1 + r->origin_x, y1 + r->origin_y});
}

void raster_quad(Raster*, double x0, double y0, double cx, double cy, double x1, double y1) {
  record('Q', {x0, y0, cx, cy, x1, y1});
}

void raster_cubic(Raster*, double x0, double y0, double c1x, double c1y, double c2x, double c2y,
                  double x1, double y1) {
  record('C', {x0, y0, c1x, c1y, c2x, c2y, x1, y1});
}

}  // namespace raster

namespace {

// ---------------------------------------------------------------------------
// Glyph names
// ---------------------------------------------------------------------------

std::string gid_name(uint32_t g) {
  return "gid" + std::to_string(g);
}

// The name of glyph g in a name-keyed CFF font, from its charset.
bool cff_name(const ttf::Font* f, uint32_t g, std::string* out) {
  const cff::Cff* c = ttf::font_cff(f);
  if (c->is_cff2 || c->is_cid) return false;
  uint64_t top_index = cff::index_end(c, cff::rd8(c, 2));
  uint64_t ts, tl;
  if (!cff::index_get(c, top_index, 0, &ts, &tl)) return false;
  uint64_t strings = cff::index_end(c, top_index);
  double v[1];
  uint64_t charset = 0;
  if (cff::dict_get(c, ts, ts + tl, 15, v, 1) >= 1 && v[0] > 0) charset = (uint64_t)v[0];
  uint32_t sid = 0;
  if (g == 0) {
    sid = 0;
  } else if (charset == 0) {
    sid = g;  // ISOAdobe: glyph ids are SIDs
  } else if (charset <= 2) {
    return false;
  } else {
    uint32_t fmt = cff::rd8(c, charset);
    uint64_t pos = charset + 1;
    uint32_t gid = 1;
    bool found = false;
    if (fmt == 0) {
      sid = cff::rd16(c, pos + 2 * (uint64_t)(g - 1));
      found = true;
    } else {
      while (gid <= g && gid < c->glyph_count && pos < c->length) {
        uint32_t first = cff::rd16(c, pos);
        uint32_t n = fmt == 1 ? cff::rd8(c, pos + 2) : cff::rd16(c, pos + 2);
        pos += fmt == 1 ? 3 : 4;
        if (g <= gid + n) {
          sid = first + (g - gid);
          found = true;
          break;
        }
        gid += n + 1;
      }
    }
    if (!found) return false;
  }
  if (sid < 391) {
    *out = kCffStandardStrings[sid];
    return true;
  }
  uint64_t s, l;
  if (!cff::index_get(c, strings, sid - 391, &s, &l)) return false;
  out->assign((const char*)c->data + s, l);
  return true;
}

// The name of glyph g from a `post` table of format 1 or 2.
bool post_name(const ttf::Font* f, uint32_t g, std::string* out) {
  uint64_t off, len;
  if (!ttf::find_table(f, 'p', 'o', 's', 't', &off, &len)) return false;
  uint32_t version = ttf::rd32(f, off);
  if (version == 0x00010000) {
    if (g >= 258) return false;
    *out = kMacGlyphNames[g];
    return true;
  }
  if (version != 0x00020000) return false;
  uint32_t n = ttf::rd16(f, off + 32);
  if (g >= n) return false;
  uint32_t idx = ttf::rd16(f, off + 34 + 2 * (uint64_t)g);
  if (idx < 258) {
    *out = kMacGlyphNames[idx];
    return true;
  }
  uint64_t pos = off + 34 + 2 * (uint64_t)n;
  for (uint32_t i = 258; i < idx; i++) {
    pos += 1 + ttf::rd8(f, pos);
    if (pos >= f->length) return false;
  }
  uint32_t l = ttf::rd8(f, pos);
  out->clear();
  for (uint32_t i = 0; i < l; i++) out->push_back((char)ttf::rd8(f, pos + 1 + i));
  return true;
}

std::string glyph_name(const ttf::Font* f, uint32_t g) {
  std::string name;
  if (f->outline_kind == 2 && cff_name(f, g, &name) && !name.empty()) return name;
  if (f->outline_kind != 2 && post_name(f, g, &name) && !name.empty()) return name;
  return gid_name(g);
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

std::vector<uint32_t> decode_utf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    uint8_t b = (uint8_t)s[i];
    int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    uint32_t cp = n == 1 ? b : (uint32_t)(b & (0x7F >> n));
    for (int k = 1; k < n && i + k < s.size(); k++) cp = cp << 6 | ((uint8_t)s[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

uint32_t tag_of(const std::string& t) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v = v << 8 | (uint8_t)(i < (int)t.size() ? t[i] : ' ');
  return v;
}

// Sets the instance: weight, width and optical size through font_var_set,
// any other axis by placing its normalised coordinate directly.
void set_variation(ttf::Font* f, const std::string& spec) {
  struct Axis {
    uint32_t tag;
    int64_t value;
  };
  std::vector<Axis> axes;
  size_t pos = 0;
  while (pos < spec.size()) {
    size_t end = spec.find_first_of(",;", pos);
    if (end == std::string::npos) end = spec.size();
    std::string item = spec.substr(pos, end - pos);
    size_t colon = item.find(':');
    if (colon != std::string::npos)
      axes.push_back({tag_of(item.substr(0, colon)),
                      (int64_t)std::llround(std::atof(item.c_str() + colon + 1) * 65536)});
    pos = end + 1;
  }
  int64_t w[3] = {-1, -1, -1};
  const uint32_t named[3] = {tag_of("wght"), tag_of("wdth"), tag_of("opsz")};
  for (const Axis& a : axes)
    for (int k = 0; k < 3; k++)
      if (a.tag == named[k]) w[k] = a.value;
  if (!ttf::font_var_set(f, w[0], w[1], w[2])) return;
  bool other = false;
  for (const Axis& a : axes) {
    if (a.tag == named[0] || a.tag == named[1] || a.tag == named[2]) continue;
    for (uint32_t i = 0; i < f->axis_count; i++)
      if (f->axis_tag[i] == a.tag) {
        f->coords[i] = ttf::vf_normalize(f, i, a.value);
        other = true;
      }
  }
  if (other) {
    f->var_active = 0;
    for (uint32_t i = 0; i < f->axis_count; i++)
      if (f->coords[i] != 0) f->var_active = 1;
    ttf::vf_apply_mvar(f);
  }
}

std::string arg(int argc, char** argv, const char* name) {
  size_t n = strlen(name);
  for (int i = 1; i < argc; i++)
    if (strncmp(argv[i], name, n) == 0) return argv[i] + n;
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  std::string font_path = arg(argc, argv, "--font=");
  std::string testcase = arg(argc, argv, "--testcase=");
  std::string text = arg(argc, argv, "--render=");
  std::string variation = arg(argc, argv, "--variation=");
  if (font_path.empty()) {
    fprintf(stderr,
            "usage: font-render --font=PATH [--testcase=ID] [--render=TEXT] "
            "[--variation=AXIS:VALUE,...]\n");
    return 2;
  }
  FILE* in = fopen(font_path.c_str(), "rb");
  if (!in) {
    fprintf(stderr, "font-render: cannot read %s\n", font_path.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, in)) > 0) bytes.insert(bytes.end(), buf, buf + got);
  fclose(in);

  static ttf::Font font;
  ttf::font_new(&font);
  if (!ttf::font_init(&font, bytes.data(), bytes.size())) {
    fprintf(stderr, "font-render: %s is not a font that opens\n", font_path.c_str());
    return 1;
  }
  if (!variation.empty()) set_variation(&font, variation);

  // Glyphs of the text: each code point in its positional form, then
  // ligatures along the run.
  std::vector<uint32_t> cps = decode_utf8(text);
  std::vector<uint32_t> glyphs;
  for (size_t i = 0; i < cps.size(); i++) {
    uint32_t out[16];
    uint64_t n = ttf::font_shape_ctx(&font, i > 0 ? cps[i - 1] : 0, cps[i],
                                     i + 1 < cps.size() ? cps[i + 1] : 0, out, 16);
    glyphs.insert(glyphs.end(), out, out + n);
  }
  for (size_t i = 0; i < glyphs.size(); i++) {
    uint32_t lig;
    uint64_t k = ttf::font_ccmp_ligature(&font, &glyphs[i], glyphs.size() - i, &lig);
    if (k < 2) k = ttf::font_ligature(&font, &glyphs[i], glyphs.size() - i, &lig);
    if (k >= 2 && k <= glyphs.size() - i) {
      glyphs[i] = lig;
      glyphs.erase(glyphs.begin() + (long)i + 1, glyphs.begin() + (long)(i + k));
    }
  }

  // Placement.
  std::vector<double> xs;
  int64_t pen = 0;
  for (size_t i = 0; i < glyphs.size(); i++) {
    xs.push_back((double)(pen + ttf::font_single_place(&font, glyphs[i])));
    pen += ttf::font_advance(&font, glyphs[i]);
    if (i + 1 < glyphs.size() && ttf::font_has_kern(&font))
      pen += ttf::font_kern(&font, glyphs[i], glyphs[i + 1]);
  }

  // Everything is written in units of a 1000-unit em, as the suite's
  // expected outlines are.
  double em = 1000.0 / ttf::font_upem(&font);

  // Outlines, one symbol per distinct glyph in order of first use.
  static uint8_t scratch[1 << 20];
  raster::Raster rec{};
  rec.ok = 1;
  std::vector<uint32_t> seen;
  std::string symbols, uses;
  for (size_t i = 0; i < glyphs.size(); i++) {
    uint32_t g = glyphs[i];
    std::string id = testcase + "." + glyph_name(&font, g);
    bool known = false;
    for (uint32_t s : seen) known = known || s == g;
    if (!known) {
      seen.push_back(g);
      g_segs.clear();
      ttf::font_outline(&font, g, &rec, scratch, sizeof scratch, 0, 0, 0, em);
      symbols += "<symbol id=\"" + id + "\" overflow=\"visible\"><path d=\"" + path_data() +
                 "\"/></symbol>\n";
    }
    uses += "<use xlink:href=\"#" + id + "\" x=\"" + num(xs[i] * em) + "\" y=\"0\"/>\n";
  }
  int32_t asc = ttf::font_ascent(&font), desc = ttf::font_descent(&font);
  printf(
      "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 %s %s %s\">\n%s%s</svg>\n",
      num(-desc * em).c_str(), num((double)pen * em).c_str(), num((asc + desc) * em).c_str(),
      symbols.c_str(), uses.c_str());
  return 0;
}
