// The names table: interning by FNV-1a hash with linear probing, kept at most
// half full; names stored once, back to back, in a page-heap byte buffer.
#include "dom/node/names.h"

#include "html/encoding/charset.h"
#include "html/tokenizer/tag.h"

namespace names {

namespace {

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr uint64_t kFirstEntries = 256;
constexpr uint64_t kFirstSlots = 512;
constexpr uint64_t kU32Max = 0xFFFFFFFFull;

uint64_t hashvalue(const uint8_t* p, uint64_t n) {
  uint64_t h = kFnvOffset;
  for (uint64_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}

bool bytes_equal(const uint8_t* a, const uint8_t* b, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool valid(const Names* t, uint32_t id) {
  return id != 0 && id <= t->count;
}

// Puts id into the first empty slot probing from its hash. The load is kept
// below one half, so an empty slot is always reached.
void hash_insert_raw(uint32_t* slots, uint64_t slot_count, uint64_t h, uint32_t id) {
  uint64_t mask = slot_count - 1;
  uint64_t i = h & mask;
  while (slots[i] != 0) i = (i + 1) & mask;
  slots[i] = id;
}

bool entries_grow(Names* t) {
  uint64_t cap = t->entry_capacity == 0 ? kFirstEntries : t->entry_capacity * 2;
  auto* offs = static_cast<uint32_t*>(mem::heap_alloc(cap * 4));
  auto* lens = static_cast<uint32_t*>(mem::heap_alloc(cap * 4));
  if (offs == nullptr || lens == nullptr) {
    mem::heap_free(offs, cap * 4);
    mem::heap_free(lens, cap * 4);
    return false;
  }
  for (uint64_t i = 0; i < t->entry_capacity; ++i) {
    offs[i] = t->offsets[i];
    lens[i] = t->lengths[i];
  }
  mem::heap_free(t->offsets, t->entry_capacity * 4);
  mem::heap_free(t->lengths, t->entry_capacity * 4);
  t->offsets = offs;
  t->lengths = lens;
  t->entry_capacity = cap;
  return true;
}

bool hash_grow(Names* t) {
  uint64_t n = t->slot_count == 0 ? kFirstSlots : t->slot_count * 2;
  auto* slots = static_cast<uint32_t*>(mem::heap_alloc(n * 4));
  if (slots == nullptr) return false;
  for (uint64_t i = 0; i < n; ++i) slots[i] = 0;
  for (uint64_t id = 1; id <= t->count; ++id) {
    const uint8_t* p = t->name_bytes.data + t->offsets[id];
    hash_insert_raw(slots, n, hashvalue(p, t->lengths[id]), static_cast<uint32_t>(id));
  }
  mem::heap_free(t->slots, t->slot_count * 4);
  t->slots = slots;
  t->slot_count = n;
  return true;
}

}  // namespace

Names* names_new(Names* t) {
  t->name_bytes = mem::MemBuf{nullptr, 0, 0};
  t->offsets = nullptr;
  t->lengths = nullptr;
  t->entry_capacity = 0;
  t->count = 0;
  t->slots = nullptr;
  t->slot_count = 0;
  t->key_buffer = mem::MemBuf{nullptr, 0, 0};
  t->ready = 0;
  return t;
}

void names_free(Names* t) {
  mem::buf_free(&t->name_bytes);
  mem::buf_free(&t->key_buffer);
  mem::heap_free(t->offsets, t->entry_capacity * 4);
  mem::heap_free(t->lengths, t->entry_capacity * 4);
  mem::heap_free(t->slots, t->slot_count * 4);
  names_new(t);
}

bool names_init(Names* t) {
  names_new(t);
  mem::MemBuf words{nullptr, 0, 0};
  tag::tab_bytes(&words);
  uint64_t interned = 0;
  uint64_t i = 0;
  while (i < words.len) {
    uint64_t start = i;
    while (i < words.len && words.data[i] != 0x20) ++i;
    if (i > start) {
      uint32_t id = names_of_bytes(t, words.data + start, i - start);
      ++interned;
      if (id == 0 || id != interned) {
        mem::buf_free(&words);
        return false;
      }
    }
    ++i;  // past the space
  }
  mem::buf_free(&words);
  if (interned != kPredefinedCount) return false;
  t->ready = 1;
  return true;
}

uint32_t names_find_bytes(const Names* t, const void* bytes, uint64_t n) {
  if (t->slot_count == 0) return 0;
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint64_t mask = t->slot_count - 1;
  uint64_t i = hashvalue(p, n) & mask;
  for (;;) {
    uint32_t k = t->slots[i];
    if (k == 0) return 0;
    if (t->lengths[k] == n && bytes_equal(t->name_bytes.data + t->offsets[k], p, n)) return k;
    i = (i + 1) & mask;
  }
}

uint32_t names_of_bytes(Names* t, const void* bytes, uint64_t n) {
  uint32_t found = names_find_bytes(t, bytes, n);
  if (found != 0) return found;
  uint64_t id = t->count + 1;
  // Ids, offsets and lengths are 32-bit: past that no id is handed out.
  if (id > kU32Max || n > kU32Max || t->name_bytes.len > kU32Max - n) return 0;
  if (id >= t->entry_capacity && !entries_grow(t)) return 0;
  if (2 * id >= t->slot_count && !hash_grow(t)) return 0;
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint64_t h = hashvalue(p, n);
  uint64_t offset = t->name_bytes.len;
  // The bytes are stored before the id exists. A caller may pass bytes that
  // lie inside the name bytes themselves (part of a stored name), which
  // growing would move: copy them by offset then.
  if (n > 0) {
    mem::MemBuf* nb = &t->name_bytes;
    bool inside = nb->data != nullptr && p >= nb->data && p < nb->data + nb->len;
    uint64_t src = inside ? static_cast<uint64_t>(p - nb->data) : 0;
    if (nb->cap < offset + n) mem::buf_grow(nb, offset + n);
    if (nb->cap < offset + n) return 0;
    const uint8_t* from = inside ? nb->data + src : p;
    for (uint64_t i = 0; i < n; ++i) nb->data[offset + i] = from[i];
    nb->len = offset + n;
  }
  t->offsets[id] = static_cast<uint32_t>(offset);
  t->lengths[id] = static_cast<uint32_t>(n);
  t->count = id;
  hash_insert_raw(t->slots, t->slot_count, h, static_cast<uint32_t>(id));
  return static_cast<uint32_t>(id);
}

bool cp_after_wtf8(const mem::CpBuf* in, mem::MemBuf* out) {
  out->len = 0;
  // Room for the whole encoding first: a buffer that could only take part of
  // it would leave a prefix that reads as another name.
  uint64_t need = 0;
  for (uint64_t i = 0; i < in->len; ++i) {
    uint32_t c = in->data[i];
    need += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }
  if (out->cap < need) mem::buf_grow(out, need);
  if (out->cap < need) return false;
  for (uint64_t i = 0; i < in->len; ++i)
    out->len += charset::utf8_put(in->data[i], out->data + out->len);
  return true;
}

uint32_t names_of_cps(Names* t, const uint32_t* cps, uint64_t n) {
  // Names are nearly always ASCII, whose UTF-8 bytes are the code points
  // themselves: hash and compare the code points as those bytes, with the
  // same probe sequence as names_find_bytes, and skip the encoding.
  uint64_t h = kFnvOffset;
  uint32_t any = 0;
  for (uint64_t i = 0; i < n; ++i) {
    any |= cps[i];
    h = (h ^ cps[i]) * kFnvPrime;
  }
  if (any < 0x80 && t->slot_count != 0) {
    uint64_t mask = t->slot_count - 1;
    for (uint64_t i = h & mask;; i = (i + 1) & mask) {
      uint32_t k = t->slots[i];
      if (k == 0) break;  // a new name: interned below
      if (t->lengths[k] != n) continue;
      const uint8_t* b = t->name_bytes.data + t->offsets[k];
      uint64_t j = 0;
      while (j < n && b[j] == cps[j]) ++j;
      if (j == n) return k;
    }
  }
  mem::CpBuf view{const_cast<uint32_t*>(cps), n, n};
  if (!cp_after_wtf8(&view, &t->key_buffer)) return 0;
  return names_of_bytes(t, t->key_buffer.data, t->key_buffer.len);
}

uint32_t names_of_cp(Names* t, const mem::CpBuf* cps) {
  return names_of_cps(t, cps->data, cps->len);
}

void names_after_cpbuf(const Names* t, uint32_t id, mem::CpBuf* out) {
  if (!valid(t, id)) return;
  const uint8_t* p = t->name_bytes.data + t->offsets[id];
  uint64_t n = t->lengths[id];
  for (uint64_t i = 0; i < n;) {
    uint32_t c;
    i += wtf8_read(p, n, i, &c);
    mem::cp_push(out, c);
  }
}

const uint8_t* names_ptr(const Names* t, uint32_t id) {
  return valid(t, id) ? t->name_bytes.data + t->offsets[id] : nullptr;
}

uint32_t names_length(const Names* t, uint32_t id) {
  return valid(t, id) ? t->lengths[id] : 0;
}

uint64_t names_count(const Names* t) {
  return t->count;
}

bool names_equal_ascii(const Names* t, uint32_t id, const void* bytes, uint64_t n) {
  if (names_length(t, id) != n) return false;
  if (n == 0) return true;
  return bytes_equal(names_ptr(t, id), static_cast<const uint8_t*>(bytes), n);
}

}  // namespace names
