// Device-independent bitmaps of the clipboard (CF_DIBV5 written, CF_DIB and
// CF_DIBV5 read) and the clipboard's own PNG writer.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

namespace cfdib {

bool cf_dibv5_build(const uint8_t* rgba, uint64_t w, uint64_t h, rt::RtBuf* out);
bool cf_dib_parse(const uint8_t* block, uint64_t length, rt::RtBuf* out, uint64_t* w, uint64_t* h);
bool cf_dibv5_from_png(const uint8_t* png, uint64_t n, rt::RtBuf* out);
bool cf_png_from_dib(const uint8_t* block, uint64_t length, rt::RtBuf* out);
bool cf_png_encode_rgba(const uint8_t* rgba, uint64_t w, uint64_t h, rt::RtBuf* out);
void png_chunk(rt::RtBuf* out, const char* type, const uint8_t* data, uint64_t n);

uint32_t rd32(const uint8_t* p, uint64_t off);
uint32_t rd16(const uint8_t* p, uint64_t off);
void put_le32(rt::RtBuf* out, uint32_t v);
void put_le16(rt::RtBuf* out, uint32_t v);
void put_be32(rt::RtBuf* out, uint32_t v);
uint32_t mask_shift(uint32_t mask);
uint32_t mask_bits(uint32_t mask);
uint32_t chan8(uint32_t pixel, uint32_t mask, uint32_t shift, uint32_t width);

}  // namespace cfdib
