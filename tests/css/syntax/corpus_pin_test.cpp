// Pins the tokens and the component-value trees of every corpus style sheet
// to a digest, so that work on the speed of the tokenizer and the parser
// cannot change a token, a node, a text or a child list unnoticed.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "support/shared_data.h"

namespace {

// FNV-1a over 64-bit words.
struct Digest {
  uint64_t h = 0xCBF29CE484222325ull;
  void add(uint64_t w) {
    for (int k = 0; k < 8; ++k) {
      h ^= (w >> (8 * k)) & 0xFF;
      h *= 0x100000001B3ull;
    }
  }
};

// UTF-8 to code points, leniently (as the benchmark decodes the sheets).
std::vector<uint32_t> decode(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    uint8_t b = static_cast<uint8_t>(s[i++]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    uint32_t v = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 0; k < extra && i < s.size(); ++k)
      v = (v << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
    out.push_back(v);
  }
  return out;
}

void add_tokens(const tok::Tokens* t, Digest* d) {
  d->add(tok::tok_count(t));
  d->add(tok::tok_source_length(t));
  for (uint64_t i = 0; i < tok::tok_count(t); ++i) {
    uint32_t k = tok::tok_kind(t, i);
    d->add(k);
    d->add(tok::tok_flags(t, i));
    uint32_t off = tok::tok_value_off(t, i);
    uint32_t len = tok::tok_value_len(t, i);
    d->add(len);
    for (uint32_t j = 0; j < len; ++j) d->add(tok::tok_pool_at(t, off + j));
    if (k == tok::kUnicodeRange) {
      d->add(tok::tok_range_start(t, i));
      d->add(tok::tok_range_end(t, i));
    } else {
      uint32_t uoff = tok::tok_unit_off(t, i);
      uint32_t ulen = tok::tok_unit_len(t, i);
      d->add(ulen);
      for (uint32_t j = 0; j < ulen; ++j) d->add(tok::tok_pool_at(t, uoff + j));
    }
  }
}

void add_chain(const node::Chain* c, Digest* d) {
  if (c == nullptr) {
    d->add(~uint64_t{0});
    return;
  }
  d->add(node::chain_len(c));
  for (uint64_t k = 0; k < node::chain_len(c); ++k) d->add(node::chain_at(c, k));
}

void add_tree(const cv::Cv* n, Digest* d);

// A missing vector and an empty one are told apart.
void add_vec(const rt::GcVec* v, Digest* d) {
  if (v == nullptr) {
    d->add(~uint64_t{0});
    return;
  }
  d->add(rt::gcvec_length(v));
  for (uint64_t k = 0; k < rt::gcvec_length(v); ++k) add_tree(rt::gcvec_read<cv::Cv>(v, k), d);
}

void add_tree(const cv::Cv* n, Digest* d) {
  d->add(static_cast<uint32_t>(n->kind));
  d->add(n->flags);
  d->add(n->num_a);
  d->add(n->num_b);
  add_chain(n->text, d);
  add_chain(n->unit, d);
  add_vec(n->kids, d);
  add_vec(n->extra, d);
}

struct Pin {
  const char* file;
  uint64_t tokens;  // digest of the token store
  uint64_t tree;    // digest of the stylesheet's tree
};

// Digests as the tokenizer and parser made them before any speed work.
constexpr Pin kPins[] = {
    {"animate.css", 0x57a0a769d45fc4cfull, 0xadf2e61868a664bfull},
    {"bootstrap.css", 0xa88515ba4f23ac3aull, 0x74d4197ad7d00eb8ull},
    {"bootstrap.min.css", 0xecc9ac77f38856a1ull, 0x4e734285733ec3c5ull},
    {"bulma.css", 0xecd4825d0ade9f79ull, 0x713fab04d43085ffull},
    {"foundation.css", 0x1795540d1c5a5431ull, 0xbc0992d194306187ull},
    {"normalize.css", 0x291b0a4c2471bf95ull, 0xd1cf906473d1a2c3ull},
    {"primer.css", 0x18201714dc7d353full, 0xd12be3ba2b253004ull},
    {"tailwindcss-preflight.css", 0xffcc56776845f126ull, 0x0ba05744c7dd2e99ull},
    {"tailwindcss-theme.css", 0xf77d373bd79f1af7ull, 0xe5de1f34eeee8ef2ull},
};

// Too large for the collector's stress mode.
TEST(CssCorpusPin, TokensAndTreesSlow) {
  SKIP_WITHOUT_SHARED_DATA("corpus/css/bootstrap.css");
  tok::Tokens t;
  tok::tokens_new(&t);
  for (const Pin& pin : kPins) {
    std::ifstream f(testdata::path(std::string("corpus/css/") + pin.file), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<uint32_t> cps = decode(ss.str());
    tok::tokenize_ptr(&t, cps.data(), cps.size());
    Digest tokens;
    add_tokens(&t, &tokens);
    cv::Cursor c;
    cv::parser_new(&c, &t);
    cv::Result<cv::Cv> r = cv::parse_stylesheet(&c);
    ASSERT_EQ(r.status, 0u) << pin.file;
    Digest tree;
    add_tree(r.value, &tree);
    EXPECT_EQ(tokens.h, pin.tokens) << pin.file;
    EXPECT_EQ(tree.h, pin.tree) << pin.file;
  }
  tok::tokens_free(&t);
}

}  // namespace
