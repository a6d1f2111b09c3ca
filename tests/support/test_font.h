// Synthetic TrueType fonts for the font-selection and layout tests: a font
// is described by its metrics, a code-point map, glyph advances and the few
// optional tables the tests exercise (kern pairs, OS/2 widths, a COLR table
// that marks it a colour font, "ccmp" ligatures in GSUB, fvar axes), and
// written as sfnt bytes that the font reader opens. Also the pinned test
// faces on disk (Ahem and the Debian packages' DejaVu fonts).
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testfont {

using Bytes = std::vector<uint8_t>;

inline void u8(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
}
inline void u16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
inline void u32(Bytes& b, uint32_t v) {
  u16(b, v >> 16);
  u16(b, v & 0xFFFF);
}
inline void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

struct Axis {
  std::string tag;  // four characters
  double min, def, max;
};

struct Ligature {
  std::vector<uint16_t> glyphs;  // components, at least two
  uint16_t result;
};

struct Spec {
  uint32_t upem = 1000;
  int ascent = 800;
  int descent = 200;  // positive below the baseline
  int line_gap = 0;
  uint16_t glyphs = 2;                   // glyph count; glyph 0 is .notdef
  std::map<uint32_t, uint16_t> cmap;     // code point -> glyph
  std::map<uint16_t, uint16_t> advance;  // glyph -> advance (default: default_advance)
  uint16_t default_advance = 500;
  std::vector<std::pair<std::pair<uint16_t, uint16_t>, int16_t>> kern;  // glyph pairs
  int x_height = 0;   // OS/2 sxHeight (version 2) when above 0
  int avg_width = 0;  // OS/2 xAvgCharWidth; OS/2 written when either is set
  int bbox_xmin = 0;  // head bounding box
  int bbox_xmax = 0;
  bool colour = false;  // a COLR table with glyph 1 as base glyph
  std::vector<Ligature> ccmp;
  std::vector<Axis> axes;
};

// Maps every code point of [first, last] to consecutive glyphs from `glyph`.
inline void map_range(Spec& s, uint32_t first, uint32_t last, uint16_t glyph) {
  for (uint32_t c = first; c <= last; ++c) s.cmap[c] = static_cast<uint16_t>(glyph + (c - first));
  uint32_t top = glyph + (last - first) + 1;
  if (top > s.glyphs) s.glyphs = static_cast<uint16_t>(top);
}

inline Bytes sfnt(const std::vector<std::pair<std::string, Bytes>>& tables) {
  Bytes out;
  u32(out, 0x00010000);
  u16(out, static_cast<uint32_t>(tables.size()));
  u16(out, 0), u16(out, 0), u16(out, 0);
  uint32_t off = 12 + 16 * static_cast<uint32_t>(tables.size());
  for (const auto& t : tables) {
    for (char c : t.first) u8(out, static_cast<uint8_t>(c));
    u32(out, 0);
    u32(out, off);
    u32(out, static_cast<uint32_t>(t.second.size()));
    off += static_cast<uint32_t>((t.second.size() + 3) & ~size_t{3});
  }
  for (const auto& t : tables) {
    out.insert(out.end(), t.second.begin(), t.second.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

inline uint32_t tag4(const std::string& t) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint8_t>(t[3]);
}

// GSUB with one feature "ccmp" whose one lookup holds the ligatures.
inline Bytes gsub_ccmp(const std::vector<Ligature>& ligs) {
  std::map<uint16_t, std::vector<const Ligature*>> by_first;
  for (const Ligature& l : ligs) by_first[l.glyphs[0]].push_back(&l);
  // Ligature substitution subtable, format 1.
  Bytes sub;
  uint32_t sets = static_cast<uint32_t>(by_first.size());
  uint32_t cov_off = 6 + 2 * sets;
  Bytes cov;
  u16(cov, 1), u16(cov, sets);
  for (auto& e : by_first) u16(cov, e.first);
  std::vector<Bytes> set_bytes;
  for (auto& e : by_first) {
    Bytes s;
    uint32_t n = static_cast<uint32_t>(e.second.size());
    u16(s, n);
    uint32_t at = 2 + 2 * n;
    std::vector<Bytes> lb;
    for (const Ligature* l : e.second) {
      Bytes x;
      u16(x, l->result), u16(x, static_cast<uint32_t>(l->glyphs.size()));
      for (size_t i = 1; i < l->glyphs.size(); ++i) u16(x, l->glyphs[i]);
      u16(s, at);
      at += static_cast<uint32_t>(x.size());
      lb.push_back(x);
    }
    for (auto& x : lb) s.insert(s.end(), x.begin(), x.end());
    set_bytes.push_back(s);
  }
  u16(sub, 1), u16(sub, cov_off), u16(sub, sets);
  uint32_t at = cov_off + static_cast<uint32_t>(cov.size());
  for (auto& s : set_bytes) {
    u16(sub, at);
    at += static_cast<uint32_t>(s.size());
  }
  sub.insert(sub.end(), cov.begin(), cov.end());
  for (auto& s : set_bytes) sub.insert(sub.end(), s.begin(), s.end());
  // Feature list with one feature, lookup list with one lookup of type 4.
  Bytes feat;
  u16(feat, 1), u32(feat, tag4("ccmp")), u16(feat, 8);
  u16(feat, 0), u16(feat, 1), u16(feat, 0);
  Bytes look;
  u16(look, 1), u16(look, 4);
  u16(look, 4), u16(look, 0), u16(look, 1), u16(look, 8);
  look.insert(look.end(), sub.begin(), sub.end());
  Bytes t;
  u32(t, 0x00010000), u16(t, 0), u16(t, 10), u16(t, 10 + static_cast<uint32_t>(feat.size()));
  t.insert(t.end(), feat.begin(), feat.end());
  t.insert(t.end(), look.begin(), look.end());
  return t;
}

inline Bytes build(const Spec& s) {
  std::vector<std::pair<std::string, Bytes>> t;
  // head
  Bytes head(54, 0);
  put16(head, 18, s.upem);
  put16(head, 36, static_cast<uint16_t>(s.bbox_xmin));
  put16(head, 40, static_cast<uint16_t>(s.bbox_xmax));
  put16(head, 50, 1);  // long loca
  t.push_back({"head", head});
  Bytes hhea(36, 0);
  put16(hhea, 4, static_cast<uint16_t>(s.ascent));
  put16(hhea, 6, static_cast<uint16_t>(-s.descent));
  put16(hhea, 8, static_cast<uint16_t>(s.line_gap));
  put16(hhea, 34, s.glyphs);
  t.push_back({"hhea", hhea});
  Bytes maxp(6, 0);
  put16(maxp, 0, 0);
  put16(maxp, 4, s.glyphs);
  t.push_back({"maxp", maxp});
  Bytes hmtx;
  for (uint32_t g = 0; g < s.glyphs; ++g) {
    auto it = s.advance.find(static_cast<uint16_t>(g));
    u16(hmtx, it == s.advance.end() ? s.default_advance : it->second);
    u16(hmtx, 0);
  }
  t.push_back({"hmtx", hmtx});
  Bytes loca;
  for (uint32_t g = 0; g <= s.glyphs; ++g) u32(loca, 0);
  t.push_back({"loca", loca});
  t.push_back({"glyf", Bytes(4, 0)});
  // cmap: one (3, 10) format 12 subtable, one group per code point.
  Bytes sub;
  u16(sub, 12), u16(sub, 0), u32(sub, 16 + 12 * static_cast<uint32_t>(s.cmap.size())), u32(sub, 0);
  u32(sub, static_cast<uint32_t>(s.cmap.size()));
  for (auto& e : s.cmap) u32(sub, e.first), u32(sub, e.first), u32(sub, e.second);
  Bytes cmap;
  u16(cmap, 0), u16(cmap, 1), u16(cmap, 3), u16(cmap, 10), u32(cmap, 12);
  cmap.insert(cmap.end(), sub.begin(), sub.end());
  t.push_back({"cmap", cmap});
  if (!s.kern.empty()) {
    auto pairs = s.kern;
    std::sort(pairs.begin(), pairs.end());
    Bytes k;
    u16(k, 0), u16(k, 1);
    u16(k, 0), u16(k, 14 + 6 * static_cast<uint32_t>(pairs.size())), u8(k, 0), u8(k, 1);
    u16(k, static_cast<uint32_t>(pairs.size())), u16(k, 0), u16(k, 0), u16(k, 0);
    for (auto& p : pairs)
      u16(k, p.first.first), u16(k, p.first.second), u16(k, static_cast<uint16_t>(p.second));
    t.push_back({"kern", k});
  }
  if (s.x_height > 0 || s.avg_width != 0) {
    Bytes os2(96, 0);
    put16(os2, 0, 2);
    put16(os2, 2, static_cast<uint16_t>(s.avg_width));
    put16(os2, 86, static_cast<uint16_t>(s.x_height));
    t.push_back({"OS/2", os2});
  }
  if (s.colour) {
    Bytes colr;
    u16(colr, 0), u16(colr, 1), u32(colr, 14), u32(colr, 20), u16(colr, 1);
    u16(colr, 1), u16(colr, 0), u16(colr, 1);  // base glyph 1: layer 0
    u16(colr, 1), u16(colr, 0);                // layer glyph 1, palette 0
    t.push_back({"COLR", colr});
  }
  if (!s.ccmp.empty()) t.push_back({"GSUB", gsub_ccmp(s.ccmp)});
  if (!s.axes.empty()) {
    Bytes fvar;
    u16(fvar, 1), u16(fvar, 0), u16(fvar, 16), u16(fvar, 2);
    u16(fvar, static_cast<uint32_t>(s.axes.size())), u16(fvar, 20), u16(fvar, 0);
    u16(fvar, 4 + 4 * static_cast<uint32_t>(s.axes.size()));
    for (const Axis& a : s.axes) {
      u32(fvar, tag4(a.tag));
      u32(fvar, static_cast<uint32_t>(static_cast<int32_t>(a.min * 65536)));
      u32(fvar, static_cast<uint32_t>(static_cast<int32_t>(a.def * 65536)));
      u32(fvar, static_cast<uint32_t>(static_cast<int32_t>(a.max * 65536)));
      u16(fvar, 0), u16(fvar, 256);
    }
    t.push_back({"fvar", fvar});
  }
  std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return sfnt(t);
}

// A plain Latin face: U+0020-U+007E mapped, every glyph `advance` units.
inline Spec latin(uint16_t advance = 500) {
  Spec s;
  map_range(s, 0x20, 0x7E, 1);
  s.default_advance = advance;
  return s;
}

// The whole file, empty when it cannot be read.
inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  return Bytes(s.begin(), s.end());
}

inline std::string ahem_path() {
  return std::string(TAVREL_SHARED_DATA) + "/fonts/ahem/Ahem.ttf";
}
inline const char* dejavu_sans_path() {
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace testfont
