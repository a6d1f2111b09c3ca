// A small sfnt writer for tests: tables are byte strings assembled into a
// font with a table directory, so that each test can build exactly the
// structure it examines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace fb {

using Bytes = std::vector<uint8_t>;

inline void u8(Bytes& b, uint32_t v) {
  b.push_back((uint8_t)v);
}
inline void u16(Bytes& b, uint32_t v) {
  b.push_back((uint8_t)(v >> 8));
  b.push_back((uint8_t)v);
}
inline void u32(Bytes& b, uint32_t v) {
  u16(b, v >> 16);
  u16(b, v & 0xFFFF);
}
inline void append(Bytes& b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
}
inline Bytes words(std::initializer_list<uint32_t> v) {
  Bytes b;
  for (uint32_t x : v) u16(b, x);
  return b;
}

struct Table {
  std::string tag;
  Bytes data;
};

// An sfnt with the given version and tables, in the order given.
inline Bytes sfnt(const std::vector<Table>& tables, uint32_t version = 0x00010000) {
  Bytes out;
  u32(out, version);
  u16(out, (uint32_t)tables.size());
  u16(out, 0), u16(out, 0), u16(out, 0);
  uint32_t off = 12 + 16 * (uint32_t)tables.size();
  for (const Table& t : tables) {
    for (char c : t.tag) u8(out, (uint8_t)c);
    u32(out, 0);
    u32(out, off);
    u32(out, (uint32_t)t.data.size());
    off += (uint32_t)((t.data.size() + 3) & ~3u);
  }
  for (const Table& t : tables) {
    append(out, t.data);
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

inline Bytes head(uint32_t upem = 1000, int16_t loca_format = 0) {
  Bytes b(54, 0);
  b[18] = (uint8_t)(upem >> 8), b[19] = (uint8_t)upem;
  b[50] = (uint8_t)((uint16_t)loca_format >> 8), b[51] = (uint8_t)loca_format;
  return b;
}

inline Bytes hhea(int16_t asc, int16_t desc, int16_t gap, uint16_t hmetrics) {
  Bytes b(36, 0);
  auto put = [&](int at, uint16_t v) { b[at] = (uint8_t)(v >> 8), b[at + 1] = (uint8_t)v; };
  put(4, (uint16_t)asc), put(6, (uint16_t)desc), put(8, (uint16_t)gap), put(34, hmetrics);
  return b;
}

inline Bytes maxp(uint16_t glyphs) {
  Bytes b(6, 0);
  b[4] = (uint8_t)(glyphs >> 8), b[5] = (uint8_t)glyphs;
  return b;
}

// A simple glyph: contours of (x, y, on-curve) points, coordinates written
// as 16-bit values.
struct Pt {
  int x, y;
  bool on;
};
inline Bytes simple_glyph(const std::vector<std::vector<Pt>>& contours) {
  Bytes b;
  int n = 0, xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::vector<Pt> all;
  for (auto& c : contours)
    for (auto& p : c) all.push_back(p);
  for (size_t i = 0; i < all.size(); i++) {
    if (i == 0 || all[i].x < xmin) xmin = all[i].x;
    if (i == 0 || all[i].y < ymin) ymin = all[i].y;
    if (i == 0 || all[i].x > xmax) xmax = all[i].x;
    if (i == 0 || all[i].y > ymax) ymax = all[i].y;
  }
  u16(b, (uint32_t)contours.size());
  u16(b, (uint16_t)xmin), u16(b, (uint16_t)ymin), u16(b, (uint16_t)xmax), u16(b, (uint16_t)ymax);
  for (auto& c : contours) {
    n += (int)c.size();
    u16(b, (uint32_t)(n - 1));
  }
  u16(b, 0);  // no instructions
  for (auto& p : all) u8(b, p.on ? 1 : 0);
  int last = 0;
  for (auto& p : all) u16(b, (uint16_t)(p.x - last)), last = p.x;
  last = 0;
  for (auto& p : all) u16(b, (uint16_t)(p.y - last)), last = p.y;
  return b;
}

// glyf and long loca for the given glyph data (empty = empty glyph).
inline std::pair<Bytes, Bytes> glyf_loca(const std::vector<Bytes>& glyphs) {
  Bytes glyf, loca;
  for (const Bytes& g : glyphs) {
    u32(loca, (uint32_t)glyf.size());
    append(glyf, g);
    while (glyf.size() % 4) glyf.push_back(0);
  }
  u32(loca, (uint32_t)glyf.size());
  return {glyf, loca};
}

// A cmap with one (3, 1) format 4 subtable mapping [first, first + n) to
// glyphs [glyph, glyph + n).
inline Bytes cmap_range(uint16_t first, uint16_t n, uint16_t glyph) {
  Bytes sub;
  u16(sub, 4), u16(sub, 32), u16(sub, 0);
  u16(sub, 4), u16(sub, 4), u16(sub, 1), u16(sub, 0);
  u16(sub, first + n - 1), u16(sub, 0xFFFF);
  u16(sub, 0);
  u16(sub, first), u16(sub, 0xFFFF);
  u16(sub, (uint16_t)(glyph - first)), u16(sub, 1);
  u16(sub, 0), u16(sub, 0);
  Bytes c;
  u16(c, 0), u16(c, 1);
  u16(c, 3), u16(c, 1), u32(c, 12);
  append(c, sub);
  return c;
}

}  // namespace fb
