// HPACK decoding (every representation of RFC 7541, with a fixed-size
// dynamic table) and the small encoder the request writer uses.
#include "net/h2/hpack.h"

#include "net/h2/hpack_data.h"

namespace h2 {

namespace {

constexpr uint32_t kMaxCode = 30;  // longest code length of the Huffman code
constexpr uint64_t kEntryOverhead = 32;
constexpr uint64_t kMaxEntries = 128;

// Canonical decoding tables, made from the code lengths: for each length,
// how many codes it has, its first (lowest) code and where its symbols
// start in the list of all symbols ordered by code.
struct HuffTables {
  uint32_t count[kMaxCode + 1];
  uint32_t first[kMaxCode + 1];
  uint32_t pos[kMaxCode + 1];
  uint16_t sorted[257];
};

constexpr HuffTables make_huff_tables() {
  HuffTables t{};
  for (uint32_t s = 0; s < 257; s++) t.count[kHuffLen[s]]++;
  uint32_t p = 0, code = 0;
  for (uint32_t len = 1; len <= kMaxCode; len++) {
    code = (code + t.count[len - 1]) << 1;
    t.first[len] = code;
    t.pos[len] = p;
    for (uint32_t s = 0; s < 257; s++)
      if (kHuffLen[s] == len) t.sorted[p++] = static_cast<uint16_t>(s);
  }
  return t;
}

constexpr HuffTables kHuff = make_huff_tables();
static_assert(kHuff.first[5] == 0 && kHuff.count[5] == 10);
static_assert(kHuff.first[30] + kHuff.count[30] == 1u << 30, "the code fills all 30-bit values");

// Appends text[0..n) when the buffer can be grown to hold it.
void append(rt::RtBuf* out, const void* text, uint64_t n) {
  rt::buf_push_bytes(out, text, n);
}

}  // namespace

void h2_tables_init() {
  // The tables are constant expressions, built by the compiler; nothing is
  // left to do at run time.
}

HpackDec* h2_dec_new(HpackDec* d) {
  d->entry_count = 0;
  d->table_size = 0;
  d->max_size = kDecMaxSize;
  d->size_limit = kDecMaxSize;
  for (uint64_t i = 0; i < kDecSlots; i++)
    d->entry_off[i] = d->entry_name_len[i] = d->entry_value_len[i] = 0;
  d->storage_used = 0;
  for (uint8_t& b : d->storage) b = 0;
  return d;
}

void h2_dec_set_max(HpackDec* d, uint64_t n) {
  d->size_limit = n > kDecMaxSize ? kDecMaxSize : n;
}

bool hp_int(const uint8_t* b, uint64_t n, uint64_t* pos, uint32_t prefix, uint64_t* value) {
  uint64_t p = *pos;
  if (p >= n) return false;
  uint64_t mask = (uint64_t{1} << prefix) - 1;
  uint64_t v = b[p++] & mask;
  if (v == mask) {
    uint32_t shift = 0;
    for (;;) {
      if (p >= n || shift > 28) return false;
      uint8_t c = b[p++];
      v += uint64_t{c & 0x7Fu} << shift;
      shift += 7;
      if (!(c & 0x80)) break;
    }
  }
  *pos = p;
  *value = v;
  return true;
}

bool hp_str(const uint8_t* b, uint64_t n, uint64_t* pos, rt::RtBuf* out) {
  uint64_t p = *pos;
  if (p >= n) return false;
  bool huffman = b[p] & 0x80;
  uint64_t len;
  if (!hp_int(b, n, &p, 7, &len)) return false;
  if (len > n - p) return false;
  if (huffman) {
    if (!h2_huff_decode(b + p, len, out)) return false;
  } else {
    append(out, b + p, len);
  }
  *pos = p + len;
  return true;
}

bool h2_huff_decode(const uint8_t* src, uint64_t n, rt::RtBuf* out) {
  h2_tables_init();
  uint8_t chunk[256];
  uint64_t used = 0;
  uint32_t acc = 0, bits = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint8_t byte = src[i];
    for (int k = 7; k >= 0; k--) {
      acc = acc << 1 | ((byte >> k) & 1);
      bits++;
      if (bits < 5) continue;
      uint32_t first = kHuff.first[bits];
      if (acc >= first && acc - first < kHuff.count[bits]) {
        uint16_t sym = kHuff.sorted[kHuff.pos[bits] + (acc - first)];
        if (sym == 256) return false;  // EOS inside a string
        chunk[used++] = static_cast<uint8_t>(sym);
        if (used == sizeof chunk) {
          append(out, chunk, used);
          used = 0;
        }
        acc = 0, bits = 0;
      } else if (bits >= kMaxCode) {
        return false;
      }
    }
  }
  // What is left must be a prefix of EOS (all ones) shorter than a byte.
  if (bits >= 8 || acc != (uint32_t{1} << bits) - 1) return false;
  append(out, chunk, used);
  return true;
}

bool dec_lookup(const HpackDec* d, uint64_t index, rt::RtBuf* name, rt::RtBuf* value,
                bool with_value) {
  h2_tables_init();
  if (index == 0) return false;
  if (index <= 61) {
    const StaticEntry& e = kStaticTable[index - 1];
    append(name, e.name, e.name_len);
    if (with_value) append(value, e.value, e.value_len);
    return true;
  }
  uint64_t k = index - 62;
  if (k >= d->entry_count) return false;
  uint64_t slot = d->entry_count - 1 - k;
  const uint8_t* p = d->storage + d->entry_off[slot];
  append(name, p, d->entry_name_len[slot]);
  if (with_value) append(value, p + d->entry_name_len[slot], d->entry_value_len[slot]);
  return true;
}

void dec_insert(HpackDec* d, const uint8_t* name, uint64_t nn, const uint8_t* value, uint64_t vn) {
  uint64_t size = kEntryOverhead + nn + vn;
  if (size > d->max_size) {
    while (d->entry_count > 0) dec_evict_oldest(d);
    return;
  }
  while (d->table_size + size > d->max_size && d->entry_count > 0) dec_evict_oldest(d);
  if (d->entry_count >= kMaxEntries || d->storage_used + nn + vn > kDecStorage) return;
  uint64_t slot = d->entry_count;
  d->entry_off[slot] = static_cast<uint32_t>(d->storage_used);
  d->entry_name_len[slot] = static_cast<uint32_t>(nn);
  d->entry_value_len[slot] = static_cast<uint32_t>(vn);
  h2_move(d->storage + d->storage_used, name, nn);
  h2_move(d->storage + d->storage_used + nn, value, vn);
  d->storage_used += nn + vn;
  d->table_size += size;
  d->entry_count++;
}

void dec_evict_oldest(HpackDec* d) {
  if (d->entry_count == 0) return;
  uint64_t b = uint64_t{d->entry_name_len[0]} + d->entry_value_len[0];
  d->table_size -= b + kEntryOverhead;
  h2_move(d->storage, d->storage + b, d->storage_used - b);
  d->storage_used -= b;
  for (uint64_t i = 1; i < d->entry_count; i++) {
    d->entry_off[i - 1] = static_cast<uint32_t>(d->entry_off[i] - b);
    d->entry_name_len[i - 1] = d->entry_name_len[i];
    d->entry_value_len[i - 1] = d->entry_value_len[i];
  }
  d->entry_count--;
}

void h2_move(uint8_t* dst, const uint8_t* src, uint64_t n) {
  for (uint64_t i = 0; i < n; i++) dst[i] = src[i];
}

void h2_emit(rt::RtBuf* out, const rt::RtBuf* name, const rt::RtBuf* value) {
  append(out, name->data, name->len);
  append(out, ": ", 2);
  append(out, value->data, value->len);
  append(out, "\r\n", 2);
}

bool h2_hpack_decode(HpackDec* d, const uint8_t* b, uint64_t n, rt::RtBuf* out) {
  h2_tables_init();
  rt::RtBuf name{}, value{};
  bool ok = true;
  uint64_t pos = 0;
  while (ok && pos < n) {
    name.len = 0;
    value.len = 0;
    uint8_t c = b[pos];
    uint64_t v = 0;
    if (c & 0x80) {  // indexed field
      ok = hp_int(b, n, &pos, 7, &v) && dec_lookup(d, v, &name, &value, true);
      if (ok) h2_emit(out, &name, &value);
    } else if ((c & 0xE0) == 0x20) {  // dynamic table size update
      ok = hp_int(b, n, &pos, 5, &v) && v <= d->size_limit;
      if (ok) {
        d->max_size = v;
        while (d->table_size > d->max_size && d->entry_count > 0) dec_evict_oldest(d);
      }
    } else {  // literal: with incremental indexing, without, or never indexed
      bool indexing = c & 0x40;
      ok = hp_int(b, n, &pos, indexing ? 6 : 4, &v);
      if (ok) ok = v != 0 ? dec_lookup(d, v, &name, &value, false) : hp_str(b, n, &pos, &name);
      if (ok) ok = hp_str(b, n, &pos, &value);
      if (ok) {
        h2_emit(out, &name, &value);
        if (indexing) dec_insert(d, name.data, name.len, value.data, value.len);
      }
    }
  }
  rt::buf_free(&name);
  rt::buf_free(&value);
  return ok;
}

void hp_put_int(rt::RtBuf* out, uint8_t first, uint32_t prefix, uint64_t value) {
  uint64_t m = (uint64_t{1} << prefix) - 1;
  uint8_t bytes[11];
  uint64_t k = 0;
  if (value < m) {
    bytes[k++] = static_cast<uint8_t>(first | value);
  } else {
    bytes[k++] = static_cast<uint8_t>(first | m);
    value -= m;
    while (value >= 0x80) {
      bytes[k++] = static_cast<uint8_t>((value & 0x7F) | 0x80);
      value >>= 7;
    }
    bytes[k++] = static_cast<uint8_t>(value);
  }
  append(out, bytes, k);
}

uint64_t hp_static_name(const uint8_t* name, uint64_t n) {
  h2_tables_init();
  for (uint64_t i = 0; i < 61; i++) {
    const StaticEntry& e = kStaticTable[i];
    if (e.name_len == n && rt::mem_eq(e.name, name, n)) return i + 1;
  }
  return 0;
}

void h2_hpack_encode_lit(rt::RtBuf* out, const uint8_t* name, uint64_t nn, const uint8_t* value,
                         uint64_t vn) {
  uint64_t index = hp_static_name(name, nn);
  if (index != 0) {
    hp_put_int(out, 0x00, 4, index);
  } else {
    append(out, "", 1);  // the byte 0: literal name follows
    hp_put_int(out, 0x00, 7, nn);
    append(out, name, nn);
  }
  hp_put_int(out, 0x00, 7, vn);
  append(out, value, vn);
}

}  // namespace h2
