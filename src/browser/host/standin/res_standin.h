// STAND-IN for the page resources and image decoders as far as the page
// host calls them beyond the image store: the body's encoding decision and
// transcoding to UTF-8 (byte-order mark, HTTP charset, meta prescan, UTF-8
// check, windows-1252), the preload scanner (queues nothing) and the favicon decoders (ICO, BMP,
// WebP, AVIF, SVG), which recognise their formats but decode nothing. The page-resource and
// image-decoder subsystems replace this file under the same names.
#pragma once

#include <cstdint>

#include "paint/image/decoded.h"
#include "std/text/mem.h"

namespace http {
struct HttpClient;
}

namespace transcode {
// Decides the encoding and rewrites the body as UTF-8; the encoding id of
// html/charset, 1 when the body was UTF-8 already.
uint32_t transcode_k(mem::MemBuf* body, const mem::MemBuf* content_type);
}  // namespace transcode

namespace prescan {
uint64_t prescan_run(http::HttpClient* c, const mem::MemBuf* page_address, const mem::MemBuf* body);
}  // namespace prescan

namespace ico {
bool ico_sniff(const uint8_t* b, uint64_t n);
bool decode_ico(const uint8_t* b, uint64_t n, image::DecodedImage* out);
bool bmp_sniff(const uint8_t* b, uint64_t n);
bool bmp_core(const uint8_t* b, uint64_t n, image::DecodedImage* out);
}  // namespace ico

namespace webp {
bool decode_webp(const uint8_t* b, uint64_t n, image::DecodedImage* out);
}
namespace avif {
bool avif_sniff(const uint8_t* b, uint64_t n);
}
namespace avifdec {
bool decode_avif(const uint8_t* b, uint64_t n, image::DecodedImage* out);
}
namespace image {
bool ist_svg(const uint8_t* b, uint64_t n);
bool svg_to_image_big(const uint8_t* b, uint64_t n, DecodedImage* out, uint32_t flags,
                      uint64_t width, uint64_t height);
}  // namespace image
