// Stand-in page resources and decoder hooks (see the header).
#include "browser/pipeline/standin_images.h"

#include "breath/breath.h"

namespace images {

double media_size[2] = {0, 0};
gc::Global<rt::GcMap> styles_map;

namespace {

uint64_t g_budget = 0;
BetweenFn g_between = nullptr;
uint64_t g_calls = 0;

uint64_t count_boxes_with_nodes(const box::Box* b) {
  if (b == nullptr) return 0;
  breath::breath_tick_s(14);
  uint64_t n = 0;
  for (uint64_t i = 0; i < box::box_kids(b); ++i) n += count_boxes_with_nodes(box::box_kid(b, i));
  return n + ((b->flags & box::kFlagReplaced) != 0 ? 1 : 0);
}

}  // namespace

void img_slice_budget(uint64_t budget_us) {
  g_budget = budget_us;
}
void img_between_fn(BetweenFn fn) {
  g_between = fn;
}
void img_null() {
  g_calls = 0;
}
uint64_t img_calls() {
  return g_calls;
}

uint32_t attach_images(box::Box* root, ImageStore* store, names::Names*, uint64_t* out) {
  uint64_t n = count_boxes_with_nodes(root);
  if (store != nullptr) store->attached = n;
  if (out != nullptr) *out = 0;
  return 0;
}

uint32_t collect_pending(box::Box* root, ImageStore* store, names::Names*, double) {
  count_boxes_with_nodes(root);
  if (store != nullptr) store->pending = 0;
  return 0;
}

}  // namespace images

namespace linkscan {

namespace {

uint8_t low(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

bool at(const uint8_t* b, uint64_t n, uint64_t i, const char* w) {
  for (uint64_t k = 0; w[k] != 0; ++k) {
    if (i + k >= n || low(b[i + k]) != static_cast<uint8_t>(w[k])) return false;
  }
  return true;
}

bool space(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The value of attribute `name` inside the tag [start, end).
bool attr_value(const uint8_t* b, uint64_t start, uint64_t end, const char* name, uint64_t* off,
                uint64_t* len) {
  uint64_t nl = 0;
  while (name[nl] != 0) ++nl;
  for (uint64_t i = start; i + nl < end; ++i) {
    if (!space(b[i]) || !at(b, end, i + 1, name)) continue;
    uint64_t j = i + 1 + nl;
    while (j < end && space(b[j])) ++j;
    if (j >= end || b[j] != '=') continue;
    ++j;
    while (j < end && space(b[j])) ++j;
    if (j >= end) return false;
    uint8_t q = b[j];
    if (q == '"' || q == '\'') {
      uint64_t k = j + 1;
      while (k < end && b[k] != q) ++k;
      *off = j + 1;
      *len = k - (j + 1);
      return true;
    }
    uint64_t k = j;
    while (k < end && !space(b[k]) && b[k] != '>') ++k;
    *off = j;
    *len = k - j;
    return true;
  }
  return false;
}

}  // namespace

uint64_t link_scan(const uint8_t* bytes, uint64_t length, uint64_t* offsets, uint64_t* lengths,
                   uint64_t capacity) {
  uint64_t count = 0;
  uint64_t i = 0;
  while (i < length && count < capacity) {
    if (at(bytes, length, i, "<!--")) {
      uint64_t j = i + 4;
      while (j < length && !at(bytes, length, j, "-->")) ++j;
      i = j + 3;
      continue;
    }
    if (at(bytes, length, i, "<link") && i + 5 < length &&
        (space(bytes[i + 5]) || bytes[i + 5] == '/')) {
      uint64_t end = i + 5;
      while (end < length && bytes[end] != '>') ++end;
      uint64_t ro = 0, rl = 0, ho = 0, hl = 0;
      if (attr_value(bytes, i + 4, end, "rel", &ro, &rl) &&
          attr_value(bytes, i + 4, end, "href", &ho, &hl)) {
        bool sheet = false;
        for (uint64_t k = ro; k + 10 <= ro + rl; ++k)
          sheet = sheet || at(bytes, ro + rl, k, "stylesheet");
        if (sheet) {
          offsets[count] = ho;
          lengths[count] = hl;
          ++count;
        }
      }
      i = end;
      continue;
    }
    ++i;
  }
  return count;
}

uint64_t ent_entschaerfen(const uint8_t* bytes, uint64_t length, uint8_t* out, uint64_t capacity,
                          uint64_t* count) {
  uint64_t n = length < capacity ? length : capacity;
  for (uint64_t i = 0; i < n; ++i) out[i] = bytes[i];
  if (count != nullptr) *count = 0;
  return n;
}

}  // namespace linkscan

namespace png {
void (*breath_hook)() = nullptr;
}
namespace jpeg {
void (*breath_hook)() = nullptr;
}
