// Language-range matching of :lang().
#include "css/selectors/lang_range.h"

namespace langrange {

namespace {

// Subtag reader over a run: [pos, next "-" or end).
struct Subtags {
  const uint32_t* p;
  uint64_t n;
  uint64_t pos;  // start of the next subtag; n + 1 once exhausted
};

bool next_subtag(Subtags* s, uint64_t* start, uint64_t* len) {
  if (s->pos > s->n) return false;
  uint64_t i = s->pos;
  while (i < s->n && s->p[i] != '-') ++i;
  *start = s->pos;
  *len = i - s->pos;
  s->pos = i + 1;
  return true;
}

bool same(const uint32_t* a, uint64_t alen, const uint32_t* b, uint64_t blen) {
  if (alen != blen) return false;
  for (uint64_t i = 0; i < alen; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool is_star(const uint32_t* p, uint64_t len) {
  return len == 1 && p[0] == '*';
}

}  // namespace

bool lang_range_matches_cp(const uint32_t* range, uint64_t n, const mem::CpBuf* tag) {
  if (tag->len == 0) return n == 0;
  if (n == 0) return false;
  Subtags r{range, n, 0};
  Subtags t{tag->data, tag->len, 0};
  uint64_t rs, rl, ts, tl;
  next_subtag(&r, &rs, &rl);
  next_subtag(&t, &ts, &tl);
  if (!is_star(range + rs, rl) && !same(range + rs, rl, tag->data + ts, tl)) return false;
  while (next_subtag(&r, &rs, &rl)) {
    if (is_star(range + rs, rl)) continue;
    for (;;) {
      if (!next_subtag(&t, &ts, &tl)) return false;
      if (same(range + rs, rl, tag->data + ts, tl)) break;
      if (tl == 1) return false;  // a singleton ends the search
    }
  }
  return true;
}

bool lang_range_matches(const node::Chain* text, uint64_t start, uint64_t end,
                        const mem::CpBuf* tag) {
  uint64_t len = node::chain_len(text);
  if (end > len) end = len;
  if (start > end) start = end;
  mem::CpBuf range;
  mem::cp_init(&range);
  node::chain_after_cpbuf(text, &range);
  bool r = range.len == len
               ? lang_range_matches_cp(range.data == nullptr ? nullptr : range.data + start,
                                       end - start, tag)
               : false;
  mem::cp_free(&range);
  return r;
}

}  // namespace langrange
