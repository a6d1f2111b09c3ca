// Helpers shared by the tests of the token sink, the tokenizer and the
// character references: a code-point view of a string, a sink that is
// released at the end of the test, and the sink's output as a string.
#pragma once

#include <cstdint>
#include <string>

#include "html/tokenizer/tokens.h"
#include "std/text/mem.h"

namespace sink_support {

// A CpBuf over the string's code points, borrowed: never grown or freed.
inline mem::CpBuf view(const std::u32string& s) {
  return mem::CpBuf{reinterpret_cast<uint32_t*>(const_cast<char32_t*>(s.data())), s.size(),
                    s.size()};
}

// A token sink in JSON (0), tree (1) or count (2) mode.
struct SinkHolder {
  tokens::Sink s;
  explicit SinkHolder(int mode = 0) {
    tokens::sink_new(&s);
    tokens::sink_init(&s);
    s.tree_mode = mode == 1;
    s.count_mode = mode == 2;
  }
  ~SinkHolder() { tokens::sink_free(&s); }
  SinkHolder(const SinkHolder&) = delete;
  SinkHolder& operator=(const SinkHolder&) = delete;
};

inline std::string out_text(const tokens::Sink& s) {
  return std::string(reinterpret_cast<const char*>(s.out.data), s.out.len);
}

}  // namespace sink_support
