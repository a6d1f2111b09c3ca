// Whitespace skipping and keyword matching over a node's component values.
#include "css/syntax/scan.h"

#include "css/syntax/tokenizer.h"

namespace cascade {

uint64_t m_skip_ws(const cv::Cv* node, uint64_t start, uint64_t end) {
  if (start >= end) return end;
  uint64_t n = cv::cv_kids_count(node);
  for (uint64_t i = start; i < end; ++i) {
    if (i >= n) return end;  // positions past the kids behave as an empty list
    const cv::Cv* k = cv::cv_kid(node, i);
    if (k == nullptr || k->kind != tok::kWhitespace) return i;
  }
  return end;
}

bool m_is_word(const cv::Cv* component, const char* word, uint64_t length) {
  if (component == nullptr || component->kind != tok::kIdent) return false;
  if (node::chain_len(component->text) != length) return false;
  return node::chain_starts_ascii_small(component->text, word, length);
}

}  // namespace cascade
