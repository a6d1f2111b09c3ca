// Stand-in web-font containers (see the header).
#include "browser/pipeline/standin_services.h"

#include <cstring>

namespace woff {

void brotli_dict_fill(uint8_t* dict) {
  std::memset(dict, 0, kBrotliDictBytes);
}

int64_t woff_to_sfnt(uint8_t*, const uint8_t* in, uint64_t in_length, uint8_t* out,
                     uint64_t out_capacity, uint8_t*, uint64_t, const uint8_t*) {
  if (in == nullptr || in_length < 12) return 0;
  uint32_t tag = static_cast<uint32_t>(in[0]) << 24 | static_cast<uint32_t>(in[1]) << 16 |
                 static_cast<uint32_t>(in[2]) << 8 | in[3];
  if (tag != 0x00010000u && tag != 0x4F54544Fu && tag != 0x74727565u) return 0;
  if (in_length > out_capacity) return -2;
  std::memcpy(out, in, in_length);
  return static_cast<int64_t>(in_length);
}

}  // namespace woff
