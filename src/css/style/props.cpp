// Property ids: the name table in search order, the logical longhands and
// pairs, the lookups, and the inherited ids.
#include "css/style/props.h"

#include <cstddef>
#include <cstring>

namespace cascade {

using node::Chain;

namespace {

struct PropName {
  const char* name;
  uint8_t len;
  uint8_t id;
};

// Every property name in search order. Places 1-130 are tried before the
// logical longhands, places 131-155 after them.
constexpr PropName kPlaces[] = {
    {"display", 7, 0},
    {"color", 5, 1},
    {"font-size", 9, 2},
    {"margin-top", 10, 3},
    {"margin-right", 12, 4},
    {"margin-bottom", 13, 5},
    {"margin-left", 11, 6},
    {"padding-top", 11, 7},
    {"padding-right", 13, 8},
    {"padding-bottom", 14, 9},
    {"padding-left", 12, 10},
    {"border-top-width", 16, 11},
    {"border-right-width", 18, 12},
    {"border-bottom-width", 19, 13},
    {"border-left-width", 17, 14},
    {"border-top-style", 16, 27},
    {"border-right-style", 18, 28},
    {"border-bottom-style", 19, 29},
    {"border-left-style", 17, 30},
    {"border-top-color", 16, 31},
    {"border-right-color", 18, 32},
    {"border-bottom-color", 19, 33},
    {"border-left-color", 17, 34},
    {"width", 5, 15},
    {"height", 6, 16},
    {"min-width", 9, 17},
    {"max-width", 9, 18},
    {"min-height", 10, 19},
    {"max-height", 10, 20},
    {"top", 3, 21},
    {"right", 5, 22},
    {"bottom", 6, 23},
    {"left", 4, 24},
    {"line-height", 11, 25},
    {"flex-basis", 10, 26},
    {"position", 8, 35},
    {"float", 5, 36},
    {"clear", 5, 37},
    {"box-sizing", 10, 38},
    {"overflow-x", 10, 39},
    {"overflow-y", 10, 133},
    {"text-align", 10, 40},
    {"vertical-align", 14, 41},
    {"white-space", 11, 42},
    {"flex-direction", 14, 43},
    {"flex-wrap", 9, 44},
    {"grid-template-columns", 21, 78},
    {"grid-template-rows", 18, 79},
    {"grid-template-areas", 19, 80},
    {"grid-auto-columns", 17, 81},
    {"grid-auto-rows", 14, 82},
    {"grid-auto-flow", 14, 83},
    {"grid-column-start", 17, 84},
    {"grid-column-end", 15, 85},
    {"grid-row-start", 14, 86},
    {"grid-row-end", 12, 87},
    {"row-gap", 7, 88},
    {"column-gap", 10, 89},
    {"grid-row-gap", 12, 88},
    {"grid-column-gap", 15, 89},
    {"justify-items", 13, 90},
    {"justify-self", 12, 91},
    {"table-layout", 12, 92},
    {"border-collapse", 15, 93},
    {"caption-side", 12, 96},
    {"empty-cells", 11, 97},
    {"flex-grow", 9, 45},
    {"flex-shrink", 11, 46},
    {"z-index", 7, 47},
    {"order", 5, 48},
    {"justify-content", 15, 49},
    {"align-items", 11, 50},
    {"align-self", 10, 51},
    {"align-content", 13, 52},
    {"background-color", 16, 53},
    {"border-top-left-radius", 22, 54},
    {"border-top-right-radius", 23, 55},
    {"border-bottom-right-radius", 26, 56},
    {"border-bottom-left-radius", 25, 57},
    {"opacity", 7, 58},
    {"box-shadow", 10, 59},
    {"text-shadow", 11, 60},
    {"background-image", 16, 61},
    {"background-size", 15, 109},
    {"background-position", 19, 110},
    {"background-repeat", 17, 111},
    {"fill", 4, 108},
    {"stroke", 6, 138},
    {"stroke-width", 12, 139},
    {"stroke-opacity", 14, 140},
    {"mask-image", 10, 107},
    {"-webkit-mask-image", 18, 107},
    {"mask", 4, 107},
    {"-webkit-mask", 12, 107},
    {"mix-blend-mode", 14, 62},
    {"visibility", 10, 63},
    {"background-clip", 15, 64},
    {"-webkit-background-clip", 23, 64},
    {"-webkit-text-fill-color", 23, 1},
    {"clip-path", 9, 112},
    {"filter", 6, 123},
    {"backdrop-filter", 15, 124},
    {"-webkit-backdrop-filter", 23, 124},
    {"-webkit-line-clamp", 18, 125},
    {"-webkit-box-orient", 18, 126},
    {"object-position", 15, 142},
    {"object-fit", 10, 127},
    {"-webkit-clip-path", 17, 112},
    {"clip-rule", 9, 114},
    {"clip", 4, 113},
    {"content", 7, 115},
    {"text-transform", 14, 116},
    {"letter-spacing", 14, 117},
    {"text-overflow", 13, 118},
    {"border-image", 12, 130},
    {"scrollbar-gutter", 16, 129},
    {"pointer-events", 14, 132},
    {"cursor", 6, 131},
    {"container-type", 14, 134},
    {"contain", 7, 136},
    {"isolation", 9, 141},
    {"content-visibility", 18, 137},
    {"container-name", 14, 135},
    {"text-wrap", 9, 128},
    {"text-wrap-style", 15, 128},
    {"text-wrap-mode", 14, 128},
    {"outline-width", 13, 119},
    {"outline-style", 13, 120},
    {"outline-color", 13, 121},
    {"outline-offset", 14, 122},
    {"aspect-ratio", 12, 65},
    {"margin-trim", 11, 66},
    {"font-family", 11, 67},
    {"font-weight", 11, 68},
    {"font-style", 10, 69},
    {"text-decoration", 15, 70},
    {"text-decoration-line", 20, 70},
    {"list-style-type", 15, 71},
    {"transform", 9, 72},
    {"transform-origin", 16, 73},
    {"transition", 10, 74},
    {"list-style", 10, 71},
    {"animation", 9, 106},
    {"animation-name", 14, 98},
    {"animation-duration", 18, 99},
    {"animation-timing-function", 25, 100},
    {"animation-delay", 15, 101},
    {"animation-iteration-count", 25, 102},
    {"animation-direction", 19, 103},
    {"animation-fill-mode", 19, 104},
    {"animation-play-state", 20, 105},
    {"transition-property", 19, 74},
    {"transition-duration", 19, 75},
    {"transition-delay", 16, 76},
    {"transition-timing-function", 26, 77},
};
constexpr size_t kPlaceCount = sizeof(kPlaces) / sizeof(kPlaces[0]);
constexpr size_t kEarlyPlaces = 130;
static_assert(kPlaceCount == 155);

constexpr PropName kLogical[] = {
    {"margin-block-start", 18, 3},
    {"margin-block-end", 16, 5},
    {"margin-inline-start", 19, 6},
    {"margin-inline-end", 17, 4},
    {"padding-block-start", 19, 7},
    {"padding-block-end", 17, 9},
    {"padding-inline-start", 20, 10},
    {"padding-inline-end", 18, 8},
    {"inline-size", 11, 15},
    {"block-size", 10, 16},
    {"min-inline-size", 15, 17},
    {"min-block-size", 14, 19},
    {"max-inline-size", 15, 18},
    {"max-block-size", 14, 20},
    {"inset-block-start", 17, 21},
    {"inset-block-end", 15, 23},
    {"inset-inline-start", 18, 24},
    {"inset-inline-end", 16, 22},
    {"border-block-start-width", 24, 11},
    {"border-block-end-width", 22, 13},
    {"border-inline-start-width", 25, 14},
    {"border-inline-end-width", 23, 12},
    {"border-start-start-radius", 25, 54},
    {"border-start-end-radius", 23, 55},
    {"border-end-end-radius", 21, 56},
    {"border-end-start-radius", 23, 57},
    {"border-block-start-color", 24, 31},
    {"border-block-end-color", 22, 33},
    {"border-inline-start-color", 25, 34},
    {"border-inline-end-color", 23, 32},
    {"border-block-start-style", 24, 27},
    {"border-block-end-style", 22, 29},
    {"border-inline-start-style", 25, 30},
    {"border-inline-end-style", 23, 28},
};

struct PairName {
  const char* name;
  uint8_t len;
  uint8_t start;
  uint8_t end;
};

constexpr PairName kPairs[] = {
    {"margin-block", 12, 3, 5},    {"margin-inline", 13, 6, 4}, {"padding-block", 13, 7, 9},
    {"padding-inline", 14, 10, 8}, {"inset-block", 11, 21, 23}, {"inset-inline", 12, 24, 22},
};

// The longest table name.
constexpr uint64_t kMaxName = 26;

// Copies the name into buf with A-Z folded to a-z; code points outside ASCII
// become 0, which no table name holds. Answers the length, or a value past
// kMaxName when the name is too long to match anything.
uint64_t fold_name(const Chain* name, char* buf) {
  uint64_t n = node::chain_len(name);
  if (n > kMaxName) return n;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(name));
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t c = node::run_char(&r);
    buf[i] = c < 0x80 ? static_cast<char>(node::ascii_small(c)) : '\0';
  }
  return n;
}

inline bool same(const char* buf, uint64_t n, const char* name, uint8_t len) {
  return n == len && std::memcmp(buf, name, n) == 0;
}

uint32_t logical_folded(const char* buf, uint64_t n) {
  for (const PropName& p : kLogical)
    if (same(buf, n, p.name, p.len)) return p.id;
  return property_unknown;
}

}  // namespace

uint32_t property_id(const Chain* name) {
  char buf[kMaxName];
  uint64_t n = fold_name(name, buf);
  if (n == 0 || n > kMaxName) return property_unknown;
  for (size_t i = 0; i < kEarlyPlaces; ++i)
    if (same(buf, n, kPlaces[i].name, kPlaces[i].len)) return kPlaces[i].id;
  uint32_t id = logical_folded(buf, n);
  if (id != property_unknown) return id;
  for (size_t i = kEarlyPlaces; i < kPlaceCount; ++i)
    if (same(buf, n, kPlaces[i].name, kPlaces[i].len)) return kPlaces[i].id;
  return property_unknown;
}

uint32_t logical_property_id(const Chain* name) {
  char buf[kMaxName];
  uint64_t n = fold_name(name, buf);
  if (n == 0 || n > kMaxName) return property_unknown;
  return logical_folded(buf, n);
}

bool logical_pair(const Chain* name, uint32_t* start_id, uint32_t* end_id) {
  char buf[kMaxName];
  uint64_t n = fold_name(name, buf);
  if (n == 0 || n > kMaxName) return false;
  for (const PairName& p : kPairs) {
    if (same(buf, n, p.name, p.len)) {
      *start_id = p.start;
      *end_id = p.end;
      return true;
    }
  }
  return false;
}

bool property_inherited(uint32_t prop) {
  switch (prop) {
    case 1:
    case 2:
    case 25:
    case 40:
    case 42:
    case 60:
    case 63:
    case 67:
    case 68:
    case 69:
    case 70:
    case 71:
    case 116:
    case 117:
    case 128:
    case 131:
    case 132:
      return true;
    default:
      return false;
  }
}

}  // namespace cascade
