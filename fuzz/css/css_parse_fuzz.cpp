// The CSS rule and declaration parser over arbitrary text: every entry point
// runs on the tokens of the input; each must end with status 0 at the end of
// its range (or, for the one-item entry points, anywhere) with the nesting
// depth back at 0, and build a well-formed tree, leaving no child waiting for
// its parent's vector. The sliced stylesheet parse must give the same list as
// the whole parse.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "css/syntax/parser.h"
#include "css/syntax/parser_internal.h"
#include "css/syntax/tokenizer.h"
#include "fuzz_support.h"
#include "lib/gc/heap.h"

namespace {

void check_tree(const cv::Cv* n, uint32_t depth) {
  if (n == nullptr || depth > 1000) abort();
  int32_t k = n->kind;
  bool token = k >= 1 && k <= 27 && k != tok::kFunction && k != tok::kBadString &&
               k != tok::kEofInString && k != tok::kBadUrl && k != tok::kEofInUrl;
  if (!token && (k < cv::kCurlyBlock || k > cv::kList)) abort();
  if (k == cv::kError && (n->num_a < 1 || n->num_a > 10)) abort();
  for (uint64_t i = 0; i < cv::cv_kids_count(n); ++i) check_tree(cv::cv_kid(n, i), depth + 1);
  for (uint64_t i = 0; i < cv::cv_extra_count(n); ++i) check_tree(cv::cv_extra(n, i), depth + 1);
}

bool same_chain(const node::Chain* a, const node::Chain* b) {
  if ((a == nullptr) != (b == nullptr)) return false;
  return a == nullptr || node::chain_equal(a, b);
}

bool same_tree(const cv::Cv* a, const cv::Cv* b) {
  if (a->kind != b->kind || a->flags != b->flags || a->num_a != b->num_a || a->num_b != b->num_b)
    return false;
  if (!same_chain(a->text, b->text) || !same_chain(a->unit, b->unit)) return false;
  if (cv::cv_kids_count(a) != cv::cv_kids_count(b) ||
      cv::cv_extra_count(a) != cv::cv_extra_count(b))
    return false;
  for (uint64_t i = 0; i < cv::cv_kids_count(a); ++i)
    if (!same_tree(cv::cv_kid(a, i), cv::cv_kid(b, i))) return false;
  for (uint64_t i = 0; i < cv::cv_extra_count(a); ++i)
    if (!same_tree(cv::cv_extra(a, i), cv::cv_extra(b, i))) return false;
  return true;
}

// Deepest bracket nesting of the token stream as the parser counts it: a
// closing token ends only the innermost open block or function when it is
// that block's own closer ("(" and functions close with ")"); any other
// closing token is an ordinary token inside the block, and one with nothing
// open is ignored.
uint32_t max_nesting(const tok::Tokens* t) {
  std::vector<uint32_t> open;  // the closer each open level waits for
  uint32_t m = 0;
  for (uint64_t i = 0; i < tok::tok_count(t); ++i) {
    uint32_t k = tok::tok_kind(t, i);
    if (k == tok::kFunction || k == tok::kOpenParen) {
      open.push_back(tok::kCloseParen);
    } else if (k == tok::kOpenCurly) {
      open.push_back(tok::kCloseCurly);
    } else if (k == tok::kOpenSquare) {
      open.push_back(tok::kCloseSquare);
    } else if (!open.empty() && k == open.back()) {
      open.pop_back();
    }
    if (open.size() > m) m = static_cast<uint32_t>(open.size());
  }
  return m;
}

cv::Cv* run(tok::Tokens* t, cv::Result<cv::Cv> (*entry)(cv::Cursor*), bool to_end) {
  cv::Cursor c;
  cv::parser_new(&c, t);
  cv::Result<cv::Cv> r = entry(&c);
  if (r.status != 0 || c.depth != 0 || (to_end && !cv::at_end(&c))) abort();
  // Every child read has gone into its parent's vector.
  if (cv::pending_count() != 0) abort();
  check_tree(r.value, 0);
  return r.value;
}

cv::Result<cv::Cv> rule_list(cv::Cursor* c) {
  return cv::parse_rule_list(c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint32_t> cps = fuzz::decode_lenient(data, size);
  tok::Tokens t;
  tok::tokens_new(&t);
  tok::tokenize_ptr(&t, cps.data(), cps.size());
  run(&t, cv::parse_component_value_list, true);
  run(&t, cv::parse_one_component_value, false);
  run(&t, cv::parse_declaration_list, true);
  run(&t, cv::parse_block_contents, false);
  run(&t, cv::parse_one_declaration, false);
  run(&t, cv::parse_one_rule, false);
  run(&t, rule_list, true);
  cv::Cv* whole = run(&t, cv::parse_stylesheet, true);

  cv::Cursor c;
  cv::parser_new(&c, &t);
  cv::Cv* list = cv::parse_stylesheet_start(&c).value;
  cv::Half half;
  cv::half_new(&half);
  for (uint32_t steps = 0;; ++steps) {
    cv::StepResult r = cv::parse_stylesheet_step(&c, list, &half, 0);
    if (r.status != 0 || steps > size + 16) abort();
    if (r.done) break;
  }
  if (half.block != nullptr || half.rule != nullptr || !cv::at_end(&c) || cv::pending_count() != 0)
    abort();
  check_tree(list, 0);
  if (max_nesting(&t) < cv::kNestingLimit - 1 && !same_tree(list, whole)) abort();
  tok::tokens_free(&t);
  return 0;
}
