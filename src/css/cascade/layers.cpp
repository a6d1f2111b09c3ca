// Cascade layers: the layer registry, level words and registry snapshots.
#include "css/cascade/layers.h"

#include "css/syntax/tokenizer.h"

namespace cascade {

LayerRegistry layer_reg;

namespace {

// Appends one code point of an identifier at *p. Code points up to 255
// take one byte; larger ones take a marker byte 0x02 and three bytes with
// the high bit set, so they never produce a "." and stay apart from names
// of printable characters.
void path_put_cp(uint64_t* p, uint32_t c) {
  LayerRegistry& r = layer_reg;
  if (c <= 0xFF) {
    if (*p < kLayerPathLimit) r.layer_path[(*p)++] = static_cast<uint8_t>(c);
    return;
  }
  const uint8_t bytes[4] = {0x02, static_cast<uint8_t>(((c >> 14) & 0x7F) | 0x80),
                            static_cast<uint8_t>(((c >> 7) & 0x7F) | 0x80),
                            static_cast<uint8_t>((c & 0x7F) | 0x80)};
  for (uint8_t b : bytes) {
    if (*p < kLayerPathLimit) r.layer_path[(*p)++] = b;
  }
}

bool bytes_equal(const uint8_t* a, const uint8_t* b, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

void layer_reset() {
  LayerRegistry& r = layer_reg;
  r.layer_current = 0;
  r.layer_anon_count = 0;
  r.layer_count = 0;
  r.layer_pool_used = 0;
  r.layer_order_len = 0;
  r.layer_path_len = 0;
}

bool layer_path_build(const cv::Cv* at_rule, uint64_t first, uint64_t end, uint64_t* len) {
  LayerRegistry& r = layer_reg;
  uint64_t p = r.layer_path_len;
  if (p > 0 && p < kLayerPathLimit) r.layer_path[p++] = '.';
  bool seen = false;
  uint64_t n = cv::cv_kids_count(at_rule);
  if (end > n) end = n;
  for (uint64_t i = first; i < end; ++i) {
    const cv::Cv* k = cv::cv_kid(at_rule, i);
    if (k == nullptr) continue;
    if (k->kind == tok::kIdent) {
      uint64_t m = node::chain_len(k->text);
      for (uint64_t j = 0; j < m && p < kLayerPathLimit; ++j)
        path_put_cp(&p, node::chain_at(k->text, j));
      seen = true;
    } else if (k->kind == tok::kDelim && node::chain_len(k->text) == 1 &&
               node::chain_at(k->text, 0) == '.') {
      if (p < kLayerPathLimit) r.layer_path[p++] = '.';
    }
  }
  *len = p;
  return seen;
}

void layer_statement(const cv::Cv* at_rule) {
  if (at_rule == nullptr) return;
  LayerRegistry& r = layer_reg;
  uint64_t n = cv::cv_kids_count(at_rule);
  uint64_t start = 0;
  for (uint64_t i = 0; i <= n; ++i) {
    const cv::Cv* k = i < n ? cv::cv_kid(at_rule, i) : nullptr;
    if (i < n && (k == nullptr || k->kind != tok::kComma)) continue;
    uint64_t kept = r.layer_path_len;
    uint64_t len = 0;
    if (layer_path_build(at_rule, start, i, &len)) layer_name_intern(r.layer_path, len);
    r.layer_path_len = kept;
    start = i + 1;
  }
}

uint32_t layer_anon() {
  LayerRegistry& r = layer_reg;
  uint64_t p = r.layer_path_len;
  if (p > 0 && p < 250) r.layer_path[p++] = '.';
  if (p < 252) {
    uint32_t a = r.layer_anon_count;
    r.layer_path[p++] = 0x01;
    r.layer_path[p++] = static_cast<uint8_t>((a & 0x7F) | 0x80);
    r.layer_path[p++] = static_cast<uint8_t>(((a >> 7) & 0x7F) | 0x80);
  }
  r.layer_path_len = p;
  return layer_name_intern(r.layer_path, p);
}

uint32_t layer_name_find(const uint8_t* name, uint64_t length) {
  const LayerRegistry& r = layer_reg;
  for (uint64_t i = 0; i < r.layer_count; ++i) {
    if (r.layer_name_len[i] == length &&
        bytes_equal(r.layer_pool + r.layer_name_off[i], name, length)) {
      return static_cast<uint32_t>(i + 1);
    }
  }
  return 0;
}

uint32_t layer_name_intern(const uint8_t* name, uint64_t length) {
  LayerRegistry& r = layer_reg;
  uint32_t id = layer_name_find(name, length);
  if (id != 0) return id;
  uint64_t dot = length;
  for (uint64_t i = length; i > 0; --i) {
    if (name[i - 1] == '.') {
      dot = i - 1;
      break;
    }
  }
  bool sub = dot != length && dot > 0;
  if (sub) layer_name_intern(name, dot);
  if (r.layer_count >= kLayerMax || r.layer_pool_used + length > kLayerPoolBytes || length == 0) {
    return static_cast<uint32_t>(r.layer_count);
  }
  // `name` may point into layer_path; the pool is a separate array.
  uint64_t i = r.layer_count;
  r.layer_name_off[i] = r.layer_pool_used;
  r.layer_name_len[i] = length;
  for (uint64_t j = 0; j < length; ++j) r.layer_pool[r.layer_pool_used + j] = name[j];
  r.layer_pool_used += length;
  r.layer_count = i + 1;
  uint64_t at = r.layer_order_len;  // top-level names go to the end
  if (sub) {
    uint32_t parent = layer_name_find(name, dot);
    if (parent != 0) {
      for (uint64_t k = 0; k < r.layer_order_len; ++k) {
        if (r.layer_order[k] == parent - 1) {
          at = k;
          break;
        }
      }
    }
  }
  for (uint64_t k = r.layer_order_len; k > at; --k) r.layer_order[k] = r.layer_order[k - 1];
  r.layer_order[at] = i;
  r.layer_order_len += 1;
  return static_cast<uint32_t>(i + 1);
}

uint64_t layer_ord_pos(uint64_t index) {
  const LayerRegistry& r = layer_reg;
  for (uint64_t k = 0; k < r.layer_order_len && k < kLayerMax; ++k) {
    if (r.layer_order[k] == index) return k;
  }
  return 0;
}

uint32_t layer_rank(uint32_t layer_id) {
  if (layer_id == 0) return 255;
  if (layer_id == kLayerOuter) return 0;
  uint64_t p = layer_ord_pos(static_cast<uint64_t>(layer_id) - 1);
  return p + 1 > 254 ? 254 : static_cast<uint32_t>(p + 1);
}

uint32_t origin_level_layer(uint32_t origin, bool important, uint32_t layer_id) {
  uint32_t rank = layer_rank(layer_id);
  if (important) return (5 - origin) * 256 + (255 - rank);
  return origin * 256 + rank;
}

uint32_t origin_level(uint32_t origin, bool important) {
  return important ? 5 - origin : origin;
}

// ---- Snapshot ----

namespace {
constexpr uint64_t kSnapNameOff = 48;
constexpr uint64_t kSnapNameLen = 560;
constexpr uint64_t kSnapPool = 1072;
constexpr uint64_t kSnapOrder = 3120;
constexpr uint64_t kSnapBytes = 3632;
}  // namespace

uint64_t layer_snap_bytes() {
  return kSnapBytes;
}

void snap_put(uint8_t* block, uint64_t offset, uint64_t word) {
  for (uint64_t i = 0; i < 8; ++i) block[offset + i] = static_cast<uint8_t>(word >> (8 * i));
}

uint64_t snap_get(const uint8_t* block, uint64_t offset) {
  uint64_t w = 0;
  for (uint64_t i = 0; i < 8; ++i) w |= static_cast<uint64_t>(block[offset + i]) << (8 * i);
  return w;
}

void layer_snap_save(uint8_t* block) {
  const LayerRegistry& r = layer_reg;
  snap_put(block, 0, r.layer_current);
  snap_put(block, 8, r.layer_anon_count);
  snap_put(block, 16, r.layer_pool_used);
  snap_put(block, 24, r.layer_count);
  snap_put(block, 32, r.layer_order_len);
  snap_put(block, 40, r.layer_path_len);
  for (uint64_t i = 0; i < kLayerMax; ++i) {
    snap_put(block, kSnapNameOff + 8 * i, r.layer_name_off[i]);
    snap_put(block, kSnapNameLen + 8 * i, r.layer_name_len[i]);
    snap_put(block, kSnapOrder + 8 * i, r.layer_order[i]);
  }
  for (uint64_t i = 0; i < kLayerPoolBytes; ++i) block[kSnapPool + i] = r.layer_pool[i];
}

void layer_snap_load(const uint8_t* block) {
  LayerRegistry& r = layer_reg;
  r.layer_current = static_cast<uint32_t>(snap_get(block, 0));
  r.layer_anon_count = static_cast<uint32_t>(snap_get(block, 8));
  r.layer_pool_used = snap_get(block, 16);
  r.layer_count = snap_get(block, 24);
  r.layer_order_len = snap_get(block, 32);
  r.layer_path_len = snap_get(block, 40);
  for (uint64_t i = 0; i < kLayerMax; ++i) {
    r.layer_name_off[i] = snap_get(block, kSnapNameOff + 8 * i);
    r.layer_name_len[i] = snap_get(block, kSnapNameLen + 8 * i);
    r.layer_order[i] = snap_get(block, kSnapOrder + 8 * i);
  }
  for (uint64_t i = 0; i < kLayerPoolBytes; ++i) r.layer_pool[i] = block[kSnapPool + i];
}

uint64_t layer_sig() {
  const LayerRegistry& r = layer_reg;
  return (r.layer_count << 32) | r.layer_order_len |
         (static_cast<uint64_t>(r.layer_anon_count) << 48);
}

}  // namespace cascade
