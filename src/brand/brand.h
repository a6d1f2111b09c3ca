// The brand record: the names and addresses under which the program
// presents itself.
#pragma once

#include <cstdint>

namespace brand {

struct BrandRecord {
  char product[32];
  char engine[32];
  char maker[32];
  char product_short[32];
  char engine_short[32];
  char web[96];
  char feed[96];
};

BrandRecord* record();
const char* produkt();
const char* kern();
const char* hersteller();
const char* short_();
const char* kernkurz();
const char* web();
const char* feed();
uint64_t produkt_n();
uint64_t core_n();
uint64_t hersteller_n();
uint64_t short_n();
uint64_t kernkurz_n();
uint64_t web_n();
uint64_t feed_n();
uint64_t len_from(const char* text, uint64_t limit);
uint64_t append(uint8_t* dst, uint64_t pos, const char* src, uint64_t capacity);

}  // namespace brand
