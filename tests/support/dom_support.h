// Helpers shared by the tests that build DOM trees by hand: a names table,
// chains from strings and back, elements and text appended to a parent,
// code-point buffers, and page-heap byte buffers taken as strings.
// Records made here live in the calling test's locals, as the collector's
// rules ask.
#pragma once

#include <cstdint>
#include <string>

#include "dom/node/names.h"
#include "dom/node/node.h"
#include "std/text/mem.h"

namespace dom_support {

// A names table with the predefined names, released at the end of the test.
struct Table {
  names::Names t;
  Table() { names::names_init(names::names_new(&t)); }
  ~Table() { names::names_free(&t); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  uint32_t atom(const std::string& s) { return names::names_of_bytes(&t, s.data(), s.size()); }
};

inline node::Chain* chain_of(const std::u32string& s) {
  node::Chain* c = node::chain_new().value;
  node::chain_push_raw(c, reinterpret_cast<const uint32_t*>(s.data()), s.size());
  return c;
}

// Each byte one code point (for ASCII text).
inline node::Chain* chain_of(const std::string& s) {
  node::Chain* c = node::chain_new().value;
  for (unsigned char ch : s) node::chain_push(c, ch);
  return c;
}

inline std::u32string text_of(const node::Chain* c) {
  std::u32string s;
  for (uint64_t i = 0; i < node::chain_len(c); ++i) s.push_back(node::chain_at(c, i));
  return s;
}

inline node::Elem* add(node::Node* parent, uint32_t name, uint32_t ns = node::kNsHtml) {
  node::Elem* e = node::elem_new(name, ns).value;
  node::append_child(parent, e);
  return e;
}

inline node::Text* add_text(node::Node* parent, node::Chain* data) {
  node::Text* t = node::text_new(data).value;
  node::append_child(parent, t);
  return t;
}
inline node::Text* add_text(node::Node* parent, const std::u32string& s) {
  return add_text(parent, chain_of(s));
}
inline node::Text* add_text(node::Node* parent, const std::string& s) {
  return add_text(parent, chain_of(s));
}

// A shadow root attached to host by its links alone (content link and host
// back link), without the shadow module's count or scope numbers.
inline node::Fragment* shadow_attach(node::Elem* host) {
  node::Fragment* sr = node::fragment_new(node::kShadowRootMark).value;
  host->content = sr;
  sr->previous_sibling = host;
  return sr;
}

// The code points of a string in a CpBuf, released at the end.
struct Cps {
  mem::CpBuf b{};
  explicit Cps(const std::u32string& s) {
    for (char32_t c : s) mem::cp_push(&b, c);
  }
  ~Cps() { mem::cp_free(&b); }
  Cps(const Cps&) = delete;
  Cps& operator=(const Cps&) = delete;
  const mem::CpBuf* p() { return &b; }
};

// The buffer's bytes as a string; the buffer is released.
inline std::string take(mem::MemBuf* out) {
  std::string s(reinterpret_cast<const char*>(out->data), out->len);
  mem::buf_free(out);
  return s;
}

}  // namespace dom_support
