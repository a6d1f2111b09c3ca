// The web-font face table: the prescan that collects the @font-face rules
// of a page's sheets before layout, the choice of the faces worth fetching
// and of their source, load states, the ring of failed font addresses, the
// cache of converted fonts, and installing fetched bytes into a font set.
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_services.h"
#include "css/cascade/fontface.h"
#include "dom/node/shadow.h"
#include "font/select/webfont.h"

namespace page {

namespace {

inline constexpr uint64_t kFaceBytes = 196608;
inline constexpr uint64_t kBad = 32;
inline constexpr uint64_t kCache = 40;
inline constexpr uint64_t kWork = 262144;
inline constexpr uint64_t kOut = 33554432;
inline constexpr uint64_t kScratch = 100663296;

struct FaceTable {
  uint8_t* faces;
  uint64_t count;
  mem::MemBuf* url_text;
  mem::MemBuf url_store;
  bool url_ready;
  uint8_t face_state[kFaceMax];
  uint32_t bad[kBad];
  uint64_t bad_count;
  uint32_t cache_hash[kCache];
  const uint8_t* cache_bytes[kCache];
  uint64_t cache_len[kCache];
  uint64_t cache_count;
  uint8_t* brotli_dict;
};
FaceTable table;

cascade::Face* face(uint64_t i) {
  return cascade::face_at(table.faces, i);
}

uint64_t pick(const cascade::Face* f) {
  uint64_t n = f->source_count < 8 ? f->source_count : 8;
  uint32_t kinds[8];
  for (uint64_t k = 0; k < 8; ++k) kinds[k] = f->source_local[k];
  return webfont::wf_pick_source(kinds, f->source_format, n, false);
}

bool has_a(const cascade::Face* f) {
  uint64_t n = f->range_count < 64 ? f->range_count : 64;
  for (uint64_t k = 0; k < n; ++k) {
    if (f->range_start[k] <= 0x41 && 0x41 <= f->range_end[k]) return true;
  }
  return false;
}

bool same_ranges(const cascade::Face* a, const cascade::Face* b) {
  if (a->range_count != b->range_count) return false;
  uint64_t n = a->range_count < 64 ? a->range_count : 64;
  for (uint64_t k = 0; k < n; ++k) {
    if (a->range_start[k] != b->range_start[k] || a->range_end[k] != b->range_end[k]) return false;
  }
  return true;
}

bool same_key(const cascade::Face* a, const cascade::Face* b) {
  return a->family == b->family && a->weight_min == b->weight_min &&
         a->weight_max == b->weight_max && a->style == b->style;
}

}  // namespace

mem::MemBuf* wf_urlbuf() {
  if (!table.url_ready) {
    mem::buf_new(&table.url_store);
    table.url_text = &table.url_store;
    table.url_ready = true;
  }
  return table.url_text;
}

void page_faces_reset() {
  table.count = 0;
  wf_urlbuf()->len = 0;
  for (uint8_t& s : table.face_state) s = 0;
}

void faces_scan_cp(const mem::CpBuf* text, mem::CpBuf* out) {
  const uint32_t* t = text->data;
  uint64_t n = text->len;
  uint64_t p = 0;
  while (p + 10 < n) {
    bool at = t[p] == '@';
    static const char kWord[] = "font-face";
    for (uint64_t k = 0; at && k < 9; ++k) {
      uint32_t c = t[p + 1 + k];
      if (c >= 'A' && c <= 'Z') c += 32;
      at = c == static_cast<uint8_t>(kWord[k]);
    }
    if (!at) {
      ++p;
      continue;
    }
    uint64_t q = p + 10;
    while (q < n && t[q] != '{') ++q;
    if (q >= n) {
      ++p;
      continue;
    }
    uint64_t depth = 0;
    uint32_t quote = 0;
    uint64_t close = n;
    for (uint64_t k = q; k < n; ++k) {
      uint32_t c = t[k];
      if (quote != 0) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (--depth == 0) {
          close = k;
          break;
        }
      }
    }
    if (close == n) {
      ++p;
      continue;
    }
    for (uint64_t k = p; k <= close; ++k) mem::cp_push(out, t[k]);
    mem::cp_push(out, '\n');
    p = close + 1;
  }
}

void wf_collect(const Cv* sheet, const cascade::Media* media) {
  if (sheet == nullptr || table.count >= kFaceMax) return;
  if (table.faces == nullptr) {
    table.faces = static_cast<uint8_t*>(mem::heap_alloc(kFaceBytes));
    if (table.faces == nullptr) return;
  }
  uint64_t count = table.count;
  if (cascade::faces_in(sheet, table.faces, kFaceMax, &count, wf_urlbuf(), media, 0) == 0) {
    table.count = count;
  }
}

void page_faces_prescan(driver::ParseRun* driver, Node* document, const uint8_t* bytes,
                        uint64_t length) {
  page_faces_reset();
  tok::Tokens tokens;
  tok::tokens_new(&tokens);
  tok::tokens_init(&tokens);
  mem::CpBuf text, collected;
  mem::cp_new(&text);
  mem::cp_new(&collected);
  if (bytes != nullptr) {
    decode_bytes(bytes, length, &text);
    faces_scan_cp(&text, &collected);
  }
  names::Names* names = driver::run_names(driver);
  uint32_t style = names::names_of_bytes(names, "style", 5);
  uint32_t slot = names::names_of_bytes(names, "slot", 4);
  uint32_t name = names::names_of_bytes(names, "name", 4);
  shadow::shadow_ids_set(slot, name, slot);
  for (Node* n = document; n != nullptr; n = shadow::next_flat(n, document)) {
    if (node::elem_name(n) != style) continue;
    text.len = 0;
    for (Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
      if (c->kind == node::kText) node::chain_after_cpbuf(static_cast<node::Text*>(c)->data, &text);
    }
    faces_scan_cp(&text, &collected);
  }
  if (collected.len != 0) {
    SheetResult r = sheet_whole(&collected, &tokens);
    if (r.status == 0) {
      cascade::Media m;
      cascade::media_new(&m, 1280, 800);
      wf_collect(r.rules, &m);
    }
  }
  tok::tokens_free(&tokens);
  mem::cp_free(&text);
  mem::cp_free(&collected);
}

uint64_t page_face_count() {
  return table.count;
}
uint8_t page_face_state(uint64_t i) {
  return i < table.count ? table.face_state[i] : 9;
}
bool page_face_optional(uint64_t i) {
  return i < table.count && face(i)->display == 4;
}
void page_face_mark(uint64_t i, uint8_t s) {
  if (i < table.count) table.face_state[i] = s;
}
void page_faces_rearm() {
  for (uint64_t i = 0; i < table.count; ++i) {
    if (table.face_state[i] == 1) table.face_state[i] = 0;
  }
}

bool page_face_wanted(uint64_t i) {
  if (i >= table.count || table.face_state[i] != 0) return false;
  const cascade::Face* f = face(i);
  if (pick(f) == 0xFFFFFFFFu) return false;
  if (f->range_count != 0 && !has_a(f)) return false;
  for (uint64_t j = i + 1; j < table.count; ++j) {
    const cascade::Face* g = face(j);
    if (table.face_state[j] != 0 || !same_key(f, g) || f->range_count == 0 || g->range_count == 0 ||
        pick(g) == 0xFFFFFFFFu)
      continue;
    if (!same_ranges(f, g) && has_a(g)) return false;
  }
  for (uint64_t k = 0; k < i; ++k) {
    if (table.face_state[k] == 1 && same_key(face(k), f)) return false;
  }
  return true;
}

bool page_face_url(uint64_t i, mem::MemBuf* out) {
  out->len = 0;
  if (i >= table.count) return false;
  const cascade::Face* f = face(i);
  uint64_t k = pick(f);
  if (k == 0xFFFFFFFFu || k >= 8) return false;
  const mem::MemBuf* u = wf_urlbuf();
  uint64_t start = f->source_offset[k], len = f->source_length[k];
  if (start > u->len || len > u->len - start) return false;
  mem::buf_grow(out, len);
  for (uint64_t b = 0; b < len; ++b) mem::buf_push(out, u->data[start + b]);
  return true;
}

bool page_font_bad_find(uint32_t hash) {
  uint64_t n = table.bad_count < kBad ? table.bad_count : kBad;
  for (uint64_t i = 0; i < n; ++i) {
    if (table.bad[i] == hash) return true;
  }
  return false;
}

void page_font_bad_put(uint32_t hash) {
  if (page_font_bad_find(hash)) return;
  table.bad[table.bad_count % kBad] = hash;
  ++table.bad_count;
  if (table.bad_count == 64) table.bad_count = 32;
}

bool page_font_cache_find(uint32_t hash, const uint8_t** bytes, uint64_t* length) {
  for (uint64_t i = 0; i < table.cache_count; ++i) {
    if (table.cache_hash[i] == hash) {
      *bytes = table.cache_bytes[i];
      *length = table.cache_len[i];
      return true;
    }
  }
  return false;
}

void page_font_cache_put(uint32_t hash, const uint8_t* bytes, uint64_t length) {
  if (table.cache_count >= kCache) return;
  table.cache_hash[table.cache_count] = hash;
  table.cache_bytes[table.cache_count] = bytes;
  table.cache_len[table.cache_count] = length;
  ++table.cache_count;
}

bool page_face_install(uint64_t i, const uint8_t* bytes, uint64_t length, uint32_t hash,
                       FontSet* fonts) {
  if (i >= table.count || fonts == nullptr) return false;
  const cascade::Face* f = face(i);
  int32_t italic = f->style != 0 ? 1 : 0;
  auto add = [&](const uint8_t* b, uint64_t n) {
    return metrics::fontset_add_var(fonts, b, n, f->family, 9, f->weight_min, f->weight_max,
                                    f->stretch_min, f->stretch_max, italic, 16);
  };
  const uint8_t* kept = nullptr;
  uint64_t kept_len = 0;
  if (page_font_cache_find(hash, &kept, &kept_len)) return add(kept, kept_len);
  if (bytes == nullptr || length < 12) return false;
  if (table.brotli_dict == nullptr) {
    table.brotli_dict = static_cast<uint8_t*>(mem::heap_alloc(woff::kBrotliDictBytes));
    if (table.brotli_dict == nullptr) return false;
    woff::brotli_dict_fill(table.brotli_dict);
  }
  uint8_t* work = static_cast<uint8_t*>(mem::heap_alloc(kWork));
  uint8_t* out = static_cast<uint8_t*>(mem::heap_alloc(kOut));
  uint8_t* scratch = static_cast<uint8_t*>(mem::heap_alloc(kScratch));
  bool ok = false;
  if (work != nullptr && out != nullptr && scratch != nullptr) {
    int64_t n =
        woff::woff_to_sfnt(work, bytes, length, out, kOut, scratch, kScratch, table.brotli_dict);
    if (n > 0) ok = add(out, static_cast<uint64_t>(n));
    if (ok) page_font_cache_put(hash, out, static_cast<uint64_t>(n));
  }
  if (!ok) mem::heap_free(out, kOut);
  mem::heap_free(work, kWork);
  mem::heap_free(scratch, kScratch);
  return ok;
}

}  // namespace page
