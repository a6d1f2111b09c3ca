// Font values: sizes, family lists, weights and styles.
#include "css/values/font.h"

#include "css/style/style.h"
#include "css/syntax/tokenizer.h"
#include "css/values/values.h"

namespace cascade {

namespace {

struct FontSize {
  const char* word;
  uint32_t len;
  double px;
  double mono;
};
const FontSize kFontSizes[8] = {
    {"xx-small", 8, 9, 9},   {"x-small", 7, 10, 10},   {"small", 5, 13, 12},
    {"medium", 6, 16, 13},   {"large", 5, 18, 16},     {"x-large", 7, 24, 20},
    {"xx-large", 8, 32, 26}, {"xxx-large", 9, 48, 39},
};

struct Generic {
  const char* word;
  uint32_t len;
  uint32_t code;
  uint32_t family;
};
const Generic kGenerics[] = {
    {"serif", 5, 1, 0},    {"sans-serif", 10, 2, 1},   {"monospace", 9, 3, 2},
    {"cursive", 7, 4, 3},  {"fantasy", 7, 5, 4},       {"system-ui", 9, 6, 1},
    {"ui-serif", 8, 0, 0}, {"ui-monospace", 12, 0, 2}, {"ui-sans-serif", 13, 0, 1},
};

const Generic* generic_of(const Cv* value) {
  if (value == nullptr || value->kind != tok::kIdent) return nullptr;
  for (const Generic& g : kGenerics)
    if (is_ident_word(value, g.word, g.len)) return &g;
  return nullptr;
}

}  // namespace

uint32_t font_kw_index(const Cv* value) {
  for (uint32_t i = 0; i < 8; ++i)
    if (is_ident_word(value, kFontSizes[i].word, kFontSizes[i].len)) return i + 1;
  return 0;
}

double font_kw_px(uint32_t index, bool monospace) {
  const FontSize& f = (index >= 1 && index <= 7) ? kFontSizes[index - 1] : kFontSizes[7];
  return monospace ? f.mono : f.px;
}

bool unit_font_relative(const Cv* value) {
  if (value == nullptr || value->kind != tok::kDimension) return false;
  const Chain* u = value->unit;
  return chain_word(u, "em") || chain_word(u, "ex") || chain_word(u, "ch") ||
         chain_word(u, "cap") || chain_word(u, "ic") || chain_word(u, "lh");
}

bool style_family_is_mono(const Style* style) {
  return style != nullptr && style->families[0] == 3 && style->families[1] == 0;
}

bool family_value_is_mono(const Cv* value) {
  uint64_t n = vals_count(value), idents = 0, mono = 0, others = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = vals_at(value, i);
    if (k == nullptr || k->kind == tok::kWhitespace) continue;
    if (k->kind == tok::kIdent) {
      ++idents;
      if (generic_code(k) == 3) ++mono;
    } else {
      ++others;
    }
  }
  return idents == 1 && mono == 1 && others == 0;
}

uint32_t fam_hash_start() {
  return 0x811C9DC5u;
}

uint32_t fam_hash_step(uint32_t hash, uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') cp += 32;
  return (hash ^ (cp & 0xFF)) * 0x01000193u;
}

uint32_t fam_hash_end(uint32_t hash) {
  return hash < 16 ? hash + 16 : hash;
}

uint32_t hash_chain(const Chain* text, uint32_t hash) {
  uint64_t n = node::chain_len(text);
  if (n == 0) return hash;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(text));
  for (uint64_t i = 0; i < n; ++i) hash = fam_hash_step(hash, node::run_char(&r));
  return hash;
}

uint32_t generic_code(const Cv* value) {
  const Generic* g = generic_of(value);
  return g == nullptr ? 0 : g->code;
}

uint32_t generic_family(const Cv* value) {
  const Generic* g = generic_of(value);
  return g == nullptr ? 9 : g->family;
}

void value_font_family(const Cv* value, Style* style) {
  for (uint32_t& slot : style->families) slot = 0;
  style->generic = 9;
  uint32_t used = 0;
  uint32_t hash = fam_hash_start(), words = 0, first_family = 9, first_code = 0;
  bool text_seen = false, space = false;
  auto finish = [&]() {
    if (words == 1 && first_code != 0) {
      if (used < 16) style->families[used++] = first_code;
      style->generic = first_family;
    } else if (text_seen) {
      if (used < 16) style->families[used++] = fam_hash_end(hash);
    }
    hash = fam_hash_start();
    words = 0;
    first_family = 9;
    first_code = 0;
    text_seen = false;
    space = false;
  };
  uint64_t n = vals_count(value);
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = vals_at(value, i);
    if (k == nullptr) continue;
    if (k->kind == tok::kIdent || k->kind == tok::kString) {
      if (words == 0 && k->kind == tok::kIdent) {
        first_family = generic_family(k);
        first_code = generic_code(k);
      }
      if (space) {
        hash = fam_hash_step(hash, 0x20);
        space = false;
      }
      hash = hash_chain(k->text, hash);
      text_seen = true;
      ++words;
    } else if (k->kind == tok::kWhitespace) {
      if (text_seen) space = true;
    } else if (k->kind == tok::kComma) {
      finish();
    }
  }
  finish();
}

bool value_font_weight(const Cv* value, uint32_t parent_weight, uint32_t* out_weight) {
  if (is_word(value, "normal")) {
    *out_weight = 400;
    return true;
  }
  if (is_word(value, "bold")) {
    *out_weight = 700;
    return true;
  }
  if (is_word(value, "bolder")) {
    *out_weight = parent_weight < 350 ? 400 : parent_weight < 550 ? 700 : 900;
    return true;
  }
  if (is_word(value, "lighter")) {
    *out_weight = parent_weight < 550 ? 100 : parent_weight < 750 ? 400 : 700;
    return true;
  }
  if (value == nullptr || value->kind != tok::kNumber) return false;
  double n = chain_number(value->text);
  if (!(n >= 1 && n <= 1000)) return false;
  uint32_t w = static_cast<uint32_t>(n + 50) / 100 * 100;
  *out_weight = w < 100 ? 100 : w > 900 ? 900 : w;
  return true;
}

bool value_font_style(const Cv* value, uint32_t* out_style) {
  if (is_word(value, "normal"))
    *out_style = 0;
  else if (is_word(value, "italic"))
    *out_style = 1;
  else if (is_word(value, "oblique"))
    *out_style = 2;
  else
    return false;
  return true;
}

bool font_size_keyword(const Cv* value, double* px) {
  struct Kw {
    const char* word;
    uint64_t n;
    double px;
  };
  static constexpr Kw kTable[] = {
      {"xx-small", 8, 9}, {"x-small", 7, 10}, {"small", 5, 13},    {"medium", 6, 16},
      {"large", 5, 18},   {"x-large", 7, 24}, {"xx-large", 8, 32},
  };
  if (value == nullptr || value->kind != tok::kIdent) return false;
  for (const Kw& k : kTable) {
    if (is_ident_word(value, k.word, k.n)) {
      *px = k.px;
      return true;
    }
  }
  return false;
}

}  // namespace cascade
