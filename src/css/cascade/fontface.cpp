// Reading @font-face blocks of a parsed stylesheet into face records.
#include "css/cascade/fontface.h"

#include "css/queries/media.h"
#include "css/syntax/tokenizer.h"
#include "css/values/font.h"
#include "css/values/values.h"
#include "std/text/math.h"

namespace cascade {

namespace {

constexpr uint32_t kMaxDepth = 4;

const cv::Cv* kid(const cv::Cv* v, uint64_t i) {
  return cv::cv_kid(v, i);
}

bool is_at_rule_named(const cv::Cv* rule, const char* name, uint64_t n) {
  return rule != nullptr && rule->kind == cv::kAtRule && (rule->flags & cv::kFlagHasBlock) != 0 &&
         chain_is_word(rule->text, name, n);
}

// The first string or identifier among a function's arguments.
const node::Chain* first_word_arg(const cv::Cv* fn) {
  uint64_t n = cv::cv_kids_count(fn);
  for (uint64_t i = 0; i < n; ++i) {
    const cv::Cv* k = kid(fn, i);
    if (k != nullptr && (k->kind == tok::kString || k->kind == tok::kIdent)) return k->text;
  }
  return nullptr;
}

bool read_face_slot(const cv::Cv* block, void* base, uint64_t room, uint64_t* count,
                    mem::MemBuf* buffer) {
  if (*count >= room) return false;
  Face* face = face_new(face_at(base, *count));
  if (one_face(block, face, buffer)) ++*count;
  return true;
}

}  // namespace

Face* face_new(Face* face) {
  *face = Face{};
  face->weight_min = 400;
  face->weight_max = 400;
  face->stretch_min = 1000;
  face->stretch_max = 1000;
  return face;
}

uint64_t face_stride() {
  return 1024;
}

Face* face_at(void* base, uint64_t i) {
  return reinterpret_cast<Face*>(static_cast<uint8_t*>(base) + i * face_stride());
}

uint32_t faces_in(const cv::Cv* rules, void* base, uint64_t room, uint64_t* count,
                  mem::MemBuf* buffer, const Media* media, uint32_t depth) {
  if (depth > kMaxDepth) return 0;
  uint64_t n = cv::cv_kids_count(rules);
  for (uint64_t i = 0; i < n; ++i) {
    cv::Cv* rule = cv::cv_kid(rules, i);
    bool face = is_at_rule_named(rule, "font-face", 9);
    bool in_media = !face && is_at_rule_named(rule, "media", 5);
    bool supports = !face && !in_media && is_at_rule_named(rule, "supports", 8);
    if (face) {
      if (*count >= room) continue;
      cv::Result<cv::Cv> block = cv::cv_extra_as_list(rule);
      if (block.status != 0) return block.status;
      read_face_slot(block.value, base, room, count, buffer);
    } else if ((in_media && media_matches(rule, media)) || supports) {
      cv::Result<cv::Cv> block = cv::cv_extra_as_list(rule);
      if (block.status != 0) return block.status;
      uint32_t st = faces_in_block(block.value, base, room, count, buffer, media, depth + 1);
      if (st != 0) return st;
    }
  }
  return 0;
}

CountResult collect_font_faces(const cv::Cv* rules, void* base, uint64_t room, mem::MemBuf* buffer,
                               const Media* media) {
  uint64_t count = 0;
  uint32_t st = faces_in(rules, base, room, &count, buffer, media, 0);
  return {st, count};
}

uint32_t faces_in_block(const cv::Cv* block, void* base, uint64_t room, uint64_t* count,
                        mem::MemBuf* buffer, const Media*, uint32_t depth) {
  if (depth > kMaxDepth) return 0;
  uint64_t n = cv::cv_kids_count(block);
  const node::Chain* pending = nullptr;
  for (uint64_t i = 0; i < n; ++i) {
    const cv::Cv* k = kid(block, i);
    if (k == nullptr) continue;
    if (k->kind == tok::kAtKeyword) {
      pending = k->text;
    } else if (k->kind == tok::kSemicolon) {
      pending = nullptr;
    } else if (k->kind == cv::kCurlyBlock) {
      if (pending != nullptr && chain_word(pending, "font-face"))
        read_face_slot(k, base, room, count, buffer);
      pending = nullptr;
    }
  }
  return 0;
}

bool one_face(const cv::Cv* block, Face* face, mem::MemBuf* buffer) {
  uint64_t n = cv::cv_kids_count(block);
  const node::Chain* name = nullptr;
  bool colon = false;
  uint64_t start = 0;
  for (uint64_t i = 0; i <= n; ++i) {
    const cv::Cv* k = i < n ? kid(block, i) : nullptr;
    if (i == n || (k != nullptr && k->kind == tok::kSemicolon)) {
      if (name != nullptr && colon) face_decl(face, name, block, start, i, buffer);
      name = nullptr;
      colon = false;
      continue;
    }
    if (k == nullptr) continue;
    if (name == nullptr) {
      if (k->kind == tok::kIdent) name = k->text;
      continue;
    }
    if (!colon) {
      if (k->kind == tok::kColon) {
        colon = true;
        start = i + 1;
      } else if (k->kind != tok::kWhitespace) {
        name = nullptr;
      }
    }
  }
  return face->family != 0 && face->source_count > 0;
}

void face_decl(Face* face, const node::Chain* name, const cv::Cv* values, uint64_t start,
               uint64_t end, mem::MemBuf* buffer) {
  if (chain_word(name, "font-family")) {
    uint32_t hash = fam_hash_start();
    uint64_t words = 0;
    for (uint64_t i = start; i < end; ++i) {
      const cv::Cv* k = kid(values, i);
      if (k == nullptr || (k->kind != tok::kString && k->kind != tok::kIdent)) continue;
      if (words > 0) hash = (hash ^ 0x20u) * 16777619u;
      hash = hash_chain(k->text, hash);
      ++words;
    }
    if (words > 0) face->family = fam_hash_end(hash);
  } else if (chain_word(name, "src")) {
    face_src(face, values, start, end, buffer);
  } else if (chain_word(name, "font-weight")) {
    uint32_t read = 0, lo = 0, hi = 0;
    for (uint64_t i = start; i < end; ++i) {
      const cv::Cv* k = kid(values, i);
      if (k == nullptr) continue;
      if (k->kind == tok::kNumber) {
        double t = math::trunc(chain_number(k->text));
        uint32_t w = !(t > 0) ? 0 : t > 4e9 ? 4000000000u : static_cast<uint32_t>(t);
        if (read == 0)
          lo = hi = w;
        else if (read == 1)
          hi = w;
        else
          continue;
        ++read;
      } else if (is_word(k, "normal") || is_word(k, "bold")) {
        lo = hi = is_word(k, "bold") ? 700 : 400;
        ++read;
      }
    }
    if (read > 0) {
      face->weight_min = lo;
      face->weight_max = hi;
    }
  } else if (chain_word(name, "font-stretch")) {
    uint32_t read = 0, a = 0, b = 0;
    for (uint64_t i = start; i < end; ++i) {
      const cv::Cv* k = kid(values, i);
      if (k == nullptr) continue;
      uint32_t v = 0;
      if (k->kind == tok::kPercentage) {
        double p = chain_number(k->text);
        if (p >= 0 && p <= 1000) v = static_cast<uint32_t>(math::trunc(p * 10 + 0.5));
      } else if (k->kind == tok::kIdent) {
        v = stretch_keyword(k);
      }
      if (v == 0) continue;
      if (read == 0)
        a = b = v;
      else if (read == 1)
        b = v;
      else
        continue;
      ++read;
    }
    if (read > 0) {
      face->stretch_min = a < b ? a : b;
      face->stretch_max = a < b ? b : a;
    }
  } else if (chain_word(name, "font-style")) {
    for (uint64_t i = start; i < end; ++i) {
      const cv::Cv* k = kid(values, i);
      if (is_word(k, "italic"))
        face->style = 1;
      else if (is_word(k, "oblique"))
        face->style = 2;
    }
  } else if (chain_word(name, "unicode-range")) {
    for (uint64_t i = start; i < end; ++i) {
      const cv::Cv* k = kid(values, i);
      if (k == nullptr || k->kind != tok::kUnicodeRange || face->range_count >= 64) continue;
      face->range_start[face->range_count] = k->num_a;
      face->range_end[face->range_count] = k->num_b;
      ++face->range_count;
    }
  } else if (chain_word(name, "font-display")) {
    for (uint64_t i = start; i < end; ++i) {
      const cv::Cv* k = kid(values, i);
      if (is_word(k, "block"))
        face->display = 1;
      else if (is_word(k, "swap"))
        face->display = 2;
      else if (is_word(k, "fallback"))
        face->display = 3;
      else if (is_word(k, "optional"))
        face->display = 4;
    }
  }
}

void face_src(Face* face, const cv::Cv* values, uint64_t start, uint64_t end, mem::MemBuf* buffer) {
  uint64_t before = face->source_count;
  face->source_count = 0;
  bool last_source = false;
  for (uint64_t i = start; i < end; ++i) {
    const cv::Cv* k = kid(values, i);
    if (k == nullptr) continue;
    if (k->kind == tok::kComma) {
      last_source = false;
      continue;
    }
    const node::Chain* text = nullptr;
    uint32_t local = 0;
    bool source = false;
    if (k->kind == tok::kUrl) {
      text = k->text;
      source = true;
    } else if (is_fn(k, "url") || is_fn(k, "local")) {
      text = first_word_arg(k);
      local = is_fn(k, "local") ? 1 : 0;
      source = text != nullptr;
    } else if (is_fn(k, "format")) {
      const node::Chain* hint = first_word_arg(k);
      if (last_source && face->source_count > 0 && hint != nullptr)
        face->source_format[face->source_count - 1] = format_of(hint);
      continue;
    }
    if (!source || face->source_count >= 8) continue;
    uint64_t off = 0, len = 0;
    if (!text_put(buffer, text, &off, &len)) continue;
    uint64_t s = face->source_count++;
    face->source_offset[s] = off;
    face->source_length[s] = len;
    face->source_local[s] = local;
    face->source_format[s] = 0;
    last_source = true;
  }
  if (face->source_count == 0) face->source_count = before;
}

uint32_t format_of(const node::Chain* text) {
  if (chain_word(text, "woff2") || chain_word(text, "woff2-variations")) return 1;
  if (chain_word(text, "woff") || chain_word(text, "woff-variations")) return 2;
  if (chain_word(text, "truetype") || chain_word(text, "truetype-variations")) return 3;
  if (chain_word(text, "opentype") || chain_word(text, "opentype-variations")) return 4;
  return 5;
}

uint32_t stretch_keyword(const cv::Cv* value) {
  static const struct {
    const char* word;
    uint32_t len;
    uint32_t value;
  } kWords[] = {
      {"ultra-condensed", 15, 500}, {"extra-condensed", 15, 625}, {"condensed", 9, 750},
      {"semi-condensed", 14, 875},  {"normal", 6, 1000},          {"semi-expanded", 13, 1125},
      {"expanded", 8, 1250},        {"extra-expanded", 14, 1500}, {"ultra-expanded", 14, 2000}};
  for (const auto& w : kWords)
    if (is_ident_word(value, w.word, w.len)) return w.value;
  return 0;
}

bool text_put(mem::MemBuf* buffer, const node::Chain* text, uint64_t* out_offset,
              uint64_t* out_length) {
  uint64_t n = node::chain_len(text), bytes = 0;
  node::ChainReader r;
  node::run_start(&r, const_cast<node::Chain*>(text));
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t c = node::run_char(&r);
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (c < 0x10000 || c > 0x10FFFF) ? 3 : 4;
  }
  *out_offset = buffer->len;
  *out_length = 0;
  if (bytes == 0) return true;
  uint64_t need = buffer->len + bytes;
  mem::buf_grow(buffer, need);
  if (buffer->cap < need) return false;
  uint8_t* p = buffer->data + buffer->len;
  node::run_start(&r, const_cast<node::Chain*>(text));
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t c = node::run_char(&r);
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
      *p++ = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      *p++ = static_cast<uint8_t>(0xC0 | (c >> 6));
      *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = static_cast<uint8_t>(0xE0 | (c >> 12));
      *p++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      *p++ = static_cast<uint8_t>(0xF0 | (c >> 18));
      *p++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *p++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  buffer->len = need;
  *out_length = bytes;
  return true;
}

}  // namespace cascade
