// Stand-in page resources and decoder hooks (see the header).
#include "browser/pipeline/standin_images.h"

#include <cstring>

#include "breath/breath.h"
#include "dom/node/node.h"

namespace images {

double media_size[2] = {0, 0};
gc::Global<rt::GcMap> styles_map;
uint64_t lazy_deferred = 0;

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

namespace {

constexpr uint64_t kOverflowMax = 64;
uint32_t g_overflow[kOverflowMax];
uint64_t g_overflow_n = 0;

uint32_t fnv(const uint8_t* p, uint64_t n) {
  uint32_t h = 2166136261u;
  for (uint64_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h == 0 ? 1 : h;
}

int64_t slot_find(const ImageStore* store, const uint8_t* a, uint64_t n, uint32_t h) {
  for (uint64_t i = 0; i < store->slot_count; ++i) {
    const ImageSlot& s = store->slots[i];
    if (s.hash == h && s.length == n && std::memcmp(s.address, a, n) == 0)
      return static_cast<int64_t>(i);
  }
  return -1;
}

bool pending_has(const ImageStore* store, const uint8_t* a, uint64_t n) {
  for (uint64_t i = 0; i < store->pending; ++i) {
    if (store->pending_len[i] == n &&
        std::memcmp(store->pending_text.data + store->pending_off[i], a, n) == 0)
      return true;
  }
  return false;
}

// The UTF-8 bytes of a chain into buf (emptied first).
void chain_utf8(const node::Chain* c, mem::MemBuf* buf) {
  buf->len = 0;
  for (uint64_t i = 0; i < node::chain_len(c); ++i) {
    uint32_t cp = node::chain_at(c, i);
    if (cp < 0x80) {
      mem::buf_push(buf, static_cast<uint8_t>(cp));
    } else if (cp < 0x800) {
      mem::buf_push(buf, static_cast<uint8_t>(0xC0 | cp >> 6));
      mem::buf_push(buf, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      mem::buf_push(buf, static_cast<uint8_t>(0xE0 | cp >> 12));
      mem::buf_push(buf, static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)));
      mem::buf_push(buf, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else {
      mem::buf_push(buf, static_cast<uint8_t>(0xF0 | (cp >> 18 & 7)));
      mem::buf_push(buf, static_cast<uint8_t>(0x80 | (cp >> 12 & 0x3F)));
      mem::buf_push(buf, static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)));
      mem::buf_push(buf, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    }
  }
}

void collect_walk(const box::Box* b, ImageStore* store, uint32_t img, uint32_t src,
                  mem::MemBuf* buf) {
  if (b == nullptr) return;
  breath::breath_tick_s(14);
  const node::Node* n = b->node;
  // Every img element's box, whether or not construction knew its size.
  if (n != nullptr && node::node_is_elem(n) && static_cast<const node::Elem*>(n)->name == img &&
      store->pending < kPendingMax) {
    node::Chain* v = node::attr_value(n, src, 0);
    chain_utf8(v, buf);
    // Leading and trailing ASCII white space is not part of a URL.
    uint64_t a = 0, e = buf->len;
    while (a < e && (buf->data[a] <= ' ')) ++a;
    while (e > a && (buf->data[e - 1] <= ' ')) --e;
    const uint8_t* p = buf->data + a;
    uint64_t len = e - a;
    if (len != 0 && slot_find(store, p, len, fnv(p, len)) < 0 && !pending_has(store, p, len)) {
      store->pending_off[store->pending] = store->pending_text.len;
      store->pending_len[store->pending] = len;
      mem::buf_push_bytes(&store->pending_text, p, len);
      ++store->pending;
    }
  }
  for (uint64_t i = 0; i < box::box_kids(b); ++i)
    collect_walk(box::box_kid(b, i), store, img, src, buf);
}

int hexval(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int b64val(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

}  // namespace

uint32_t collect_pending(box::Box* root, ImageStore* store, names::Names* names, double) {
  if (store == nullptr) return 0;
  store->pending = 0;
  store->pending_text.len = 0;
  if (root == nullptr || names == nullptr) return 0;
  uint32_t img = names::names_find_bytes(names, "img", 3);
  uint32_t src = names::names_find_bytes(names, "src", 3);
  if (img == 0 || src == 0) return 0;
  mem::MemBuf buf;
  mem::buf_new(&buf);
  collect_walk(root, store, img, src, &buf);
  mem::buf_free(&buf);
  return 0;
}

const uint8_t* pending_at(const ImageStore* store, uint64_t i, uint64_t* length) {
  if (store == nullptr || i >= store->pending) {
    *length = 0;
    return nullptr;
  }
  *length = store->pending_len[i];
  return store->pending_text.data + store->pending_off[i];
}

bool img_overflowed(const uint8_t* address, uint64_t length) {
  if (length > kAddressMax) return false;
  uint32_t h = fnv(address, length);
  for (uint64_t i = 0; i < g_overflow_n && i < kOverflowMax; ++i) {
    if (g_overflow[i] == h) return true;
  }
  return false;
}

bool data_url_bytes(const uint8_t* a, uint64_t n, mem::MemBuf* out) {
  static const char kData[] = "data:";
  if (n < 5) return false;
  for (int i = 0; i < 5; ++i) {
    uint8_t c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<uint8_t>(a[i] + 32) : a[i];
    if (c != static_cast<uint8_t>(kData[i])) return false;
  }
  uint64_t comma = 5;
  while (comma < n && a[comma] != ',') ++comma;
  if (comma >= n) return false;
  bool base64 = comma >= 12 && std::memcmp(a + comma - 7, ";base64", 7) == 0;
  out->len = 0;
  if (!base64) {
    for (uint64_t i = comma + 1; i < n; ++i) {
      if (a[i] == '%' && i + 2 < n && hexval(a[i + 1]) >= 0 && hexval(a[i + 2]) >= 0) {
        mem::buf_push(out, static_cast<uint8_t>(hexval(a[i + 1]) * 16 + hexval(a[i + 2])));
        i += 2;
      } else {
        mem::buf_push(out, a[i]);
      }
    }
    return true;
  }
  uint32_t acc = 0;
  int bits = 0;
  for (uint64_t i = comma + 1; i < n; ++i) {
    uint8_t c = a[i];
    if (c == '=' || c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') continue;
    if (c == '%' && i + 2 < n && a[i + 1] == '3' && (a[i + 2] == 'D' || a[i + 2] == 'd')) {
      i += 2;
      continue;
    }
    int v = b64val(c);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      mem::buf_push(out, static_cast<uint8_t>(acc >> bits));
    }
  }
  return true;
}

int64_t img_store_add(ImageStore* store, const uint8_t* address, uint64_t length, const uint8_t*,
                      uint64_t) {
  if (store == nullptr) return -1;
  uint32_t h = fnv(address, length);
  if (length > kAddressMax || length == 0) {
    if (length <= kAddressMax && g_overflow_n < kOverflowMax) g_overflow[g_overflow_n++] = h;
    return -1;
  }
  int64_t found = store->slots == nullptr ? -1 : slot_find(store, address, length, h);
  if (found >= 0) return found;
  if (store->slots == nullptr) {
    store->slots = static_cast<ImageSlot*>(mem::heap_alloc(kSlotMax * sizeof(ImageSlot)));
    if (store->slots == nullptr) return -1;
  }
  if (store->slot_count >= kSlotMax) {
    if (g_overflow_n < kOverflowMax) g_overflow[g_overflow_n++] = h;
    return -1;
  }
  uint8_t* copy = static_cast<uint8_t*>(mem::heap_alloc(length));
  if (copy == nullptr) return -1;
  std::memcpy(copy, address, length);
  ImageSlot& s = store->slots[store->slot_count];
  std::memset(&s, 0, sizeof s);
  s.address = copy;
  s.length = length;
  s.hash = h;
  s.failed = 1;  // no decoder: the image stays unloaded
  return static_cast<int64_t>(store->slot_count++);
}

uint64_t img_width(const ImageStore* store, int64_t index) {
  if (store == nullptr || index < 0 || static_cast<uint64_t>(index) >= store->slot_count) return 0;
  const image::DecodedImage& im = store->slots[index].img;
  return im.ok != 0 ? im.width : 0;
}

uint64_t img_height(const ImageStore* store, int64_t index) {
  if (store == nullptr || index < 0 || static_cast<uint64_t>(index) >= store->slot_count) return 0;
  const image::DecodedImage& im = store->slots[index].img;
  return im.ok != 0 ? im.height : 0;
}

void img_store_clear(ImageStore* store) {
  if (store == nullptr) return;
  for (uint64_t i = 0; i < store->slot_count; ++i)
    mem::heap_free(store->slots[i].address, store->slots[i].length);
  if (store->slots != nullptr) mem::heap_free(store->slots, kSlotMax * sizeof(ImageSlot));
  store->slots = nullptr;
  store->slot_count = 0;
  store->pending = 0;
  mem::buf_free(&store->pending_text);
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

namespace {

// Calls visit(href offset, href length) for each <link> tag outside
// comments whose rel value contains `word`, until visit returns false.
template <typename Visit>
void each_link(const uint8_t* bytes, uint64_t length, const char* word, Visit visit) {
  uint64_t wl = 0;
  while (word[wl] != 0) ++wl;
  uint64_t i = 0;
  while (i < length) {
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
        bool hit = false;
        for (uint64_t k = ro; k + wl <= ro + rl && !hit; ++k) hit = at(bytes, ro + rl, k, word);
        if (hit && !visit(ho, hl)) return;
      }
      i = end;
      continue;
    }
    ++i;
  }
}

}  // namespace

uint64_t link_scan(const uint8_t* bytes, uint64_t length, uint64_t* offsets, uint64_t* lengths,
                   uint64_t capacity) {
  uint64_t count = 0;
  if (capacity == 0) return 0;
  each_link(bytes, length, "stylesheet", [&](uint64_t off, uint64_t len) {
    offsets[count] = off;
    lengths[count] = len;
    return ++count < capacity;
  });
  return count;
}

bool icon_scan(const uint8_t* bytes, uint64_t length, uint64_t* offset, uint64_t* href_length) {
  bool found = false;
  each_link(bytes, length, "icon", [&](uint64_t off, uint64_t len) {
    *offset = off;
    *href_length = len;
    found = true;
    return false;
  });
  return found;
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
