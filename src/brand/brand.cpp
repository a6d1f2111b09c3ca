// The brand record and its accessors (see brand.h).
#include "brand/brand.h"

namespace brand {

static BrandRecord g_brand = {
    "Tavrel",
    "Vireo",
    "dunmark",
    "tavrel",
    "vireo",
    "https://www.dunmark.net/tavrel/",
    "https://www.dunmark.net/tavrel/feed/",
};

BrandRecord* record() {
  return &g_brand;
}
const char* produkt() {
  return g_brand.product;
}
const char* kern() {
  return g_brand.engine;
}
const char* hersteller() {
  return g_brand.maker;
}
const char* short_() {
  return g_brand.product_short;
}
const char* kernkurz() {
  return g_brand.engine_short;
}
const char* web() {
  return g_brand.web;
}
const char* feed() {
  return g_brand.feed;
}

uint64_t len_from(const char* text, uint64_t limit) {
  uint64_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

uint64_t produkt_n() {
  return len_from(g_brand.product, 32);
}
uint64_t core_n() {
  return len_from(g_brand.engine, 32);
}
uint64_t hersteller_n() {
  return len_from(g_brand.maker, 32);
}
uint64_t short_n() {
  return len_from(g_brand.product_short, 32);
}
uint64_t kernkurz_n() {
  return len_from(g_brand.engine_short, 32);
}
uint64_t web_n() {
  return len_from(g_brand.web, 96);
}
uint64_t feed_n() {
  return len_from(g_brand.feed, 96);
}

uint64_t append(uint8_t* dst, uint64_t pos, const char* src, uint64_t capacity) {
  for (uint64_t i = 0; src[i] != 0 && pos < capacity; ++i)
    dst[pos++] = static_cast<uint8_t>(src[i]);
  return pos;
}

}  // namespace brand
