// Property ids: the lookups of property names (the name table and the
// inherited flags are generated into props_names_internal.h), the logical
// longhands and pairs.
#include "css/style/props.h"

#include <cstddef>
#include <cstring>

#include "css/style/props_names_internal.h"

namespace cascade {

using node::Chain;

namespace {

constexpr PropName kLogical[] = {
    {"margin-block-start", 18, kPropMarginTop},
    {"margin-block-end", 16, kPropMarginBottom},
    {"margin-inline-start", 19, kPropMarginLeft},
    {"margin-inline-end", 17, kPropMarginRight},
    {"padding-block-start", 19, kPropPaddingTop},
    {"padding-block-end", 17, kPropPaddingBottom},
    {"padding-inline-start", 20, kPropPaddingLeft},
    {"padding-inline-end", 18, kPropPaddingRight},
    {"inline-size", 11, kPropWidth},
    {"block-size", 10, kPropHeight},
    {"min-inline-size", 15, kPropMinWidth},
    {"min-block-size", 14, kPropMinHeight},
    {"max-inline-size", 15, kPropMaxWidth},
    {"max-block-size", 14, kPropMaxHeight},
    {"inset-block-start", 17, kPropTop},
    {"inset-block-end", 15, kPropBottom},
    {"inset-inline-start", 18, kPropLeft},
    {"inset-inline-end", 16, kPropRight},
    {"border-block-start-width", 24, kPropBorderTopWidth},
    {"border-block-end-width", 22, kPropBorderBottomWidth},
    {"border-inline-start-width", 25, kPropBorderLeftWidth},
    {"border-inline-end-width", 23, kPropBorderRightWidth},
    {"border-start-start-radius", 25, kPropBorderTopLeftRadius},
    {"border-start-end-radius", 23, kPropBorderTopRightRadius},
    {"border-end-end-radius", 21, kPropBorderBottomRightRadius},
    {"border-end-start-radius", 23, kPropBorderBottomLeftRadius},
    {"border-block-start-color", 24, kPropBorderTopColor},
    {"border-block-end-color", 22, kPropBorderBottomColor},
    {"border-inline-start-color", 25, kPropBorderLeftColor},
    {"border-inline-end-color", 23, kPropBorderRightColor},
    {"border-block-start-style", 24, kPropBorderTopStyle},
    {"border-block-end-style", 22, kPropBorderBottomStyle},
    {"border-inline-start-style", 25, kPropBorderLeftStyle},
    {"border-inline-end-style", 23, kPropBorderRightStyle},
};

struct PairName {
  const char* name;
  uint8_t len;
  PropId start;
  PropId end;
};

constexpr PairName kPairs[] = {
    {"margin-block", 12, kPropMarginTop, kPropMarginBottom},
    {"margin-inline", 13, kPropMarginLeft, kPropMarginRight},
    {"padding-block", 13, kPropPaddingTop, kPropPaddingBottom},
    {"padding-inline", 14, kPropPaddingLeft, kPropPaddingRight},
    {"inset-block", 11, kPropTop, kPropBottom},
    {"inset-inline", 12, kPropLeft, kPropRight},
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
  for (size_t i = 0; i < kPropEarlyNames; ++i)
    if (same(buf, n, kPropNames[i].name, kPropNames[i].len)) return kPropNames[i].id;
  uint32_t id = logical_folded(buf, n);
  if (id != property_unknown) return id;
  for (size_t i = kPropEarlyNames; i < kPropNameCount; ++i)
    if (same(buf, n, kPropNames[i].name, kPropNames[i].len)) return kPropNames[i].id;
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

bool property_inherited(uint32_t id) {
  return id < property_count && kPropInherited[id] != 0;
}

}  // namespace cascade
