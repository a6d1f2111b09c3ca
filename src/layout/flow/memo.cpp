// The inline layout memo: the key walk over an inline formatting context
// (styles by identity, text by content, structure and fonts), noting a key,
// storing the results of a layout (lines, text runs, fragments of the
// inline boxes inside), restoring them into existing records where the
// counts match, the check-mode comparison, and the memo's switches,
// counters and allocation table.
#include "layout/flow/flow_internal.h"

namespace flow {

MemoWords memo_words = {1, 0, {}, {}};

namespace {

constexpr uint32_t kFlagBr = box::kFlagBr;

bool inline_kid(const Box* k) {
  return k != nullptr && k->kind == box::kInline;
}

box::Result<rt::GcVec> frag_copies(const rt::GcVec* src, Box* owner) {
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  uint64_t n = rt::gcvec_length(src);
  for (uint64_t i = 0; i < n; ++i) {
    const Frag* f = rt::gcvec_read<Frag>(src, i);
    box::Result<Frag> c = box::frag_new(owner != nullptr ? owner : f->box.get());
    if (c.status != 0) return {c.status, nullptr};
    c.value->x = f->x;
    c.value->y = f->y;
    c.value->w = f->w;
    c.value->h = f->h;
    uint32_t st = append(v.vec, c.value);
    if (st != 0) return {st, nullptr};
  }
  return {0, v.vec};
}

box::Result<rt::GcVec> run_copies(const rt::GcVec* src) {
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {v.status, nullptr};
  uint64_t n = rt::gcvec_length(src);
  for (uint64_t i = 0; i < n; ++i) {
    const TextRun* r = rt::gcvec_read<TextRun>(src, i);
    box::Result<TextRun> c = box::textrun_new(r->box, r->style);
    if (c.status != 0) return {c.status, nullptr};
    c.value->x = r->x;
    c.value->y = r->y;
    c.value->w = r->w;
    c.value->start = r->start;
    c.value->end = r->end;
    uint32_t st = append(v.vec, c.value);
    if (st != 0) return {st, nullptr};
  }
  return {0, v.vec};
}

void copy_frag(Frag* to, const Frag* from) {
  to->x = from->x;
  to->y = from->y;
  to->w = from->w;
  to->h = from->h;
}

bool same_frag(const Frag* a, const Frag* b) {
  return a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h;
}

// Counts a check mismatch of one kind.
StatusFlag differ(uint32_t counter) {
  ++memo_words.counters[counter];
  return {0, false};
}

}  // namespace

// ---------------------------------------------------------------------------
// Key walk, note, store
// ---------------------------------------------------------------------------

StatusFlag ifc_walk_axi(Box* b, uint64_t* sh, uint64_t* th, uint64_t* st, rt::GcVec* styles) {
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (k == nullptr) continue;
    if (is_out_of_flow(k)) return {0, false};
    if (k->kind == box::kTextBox) {
      *st = ifc_mix(*st, 2);
      *sh = ifc_mix(*sh, reinterpret_cast<uint64_t>(k->style.get()));
      *st = ifc_mix(*st, k->fonts);
      const node::Chain* c = text_chain(k);
      uint64_t h = ifc_mix(*th, node::chain_len(c));
      node::chain_runs(c, [&](const uint32_t* cps, uint64_t count) {
        for (uint64_t j = 0; j < count; ++j) h = ifc_mix(h, cps[j]);
        return true;
      });
      *th = h;
      if (styles != nullptr) {
        uint32_t s = append(styles, k->style.get());
        if (s != 0) return {s, false};
      }
    } else if (k->kind == box::kInline) {
      *st = ifc_mix(*st, 3);
      *sh = ifc_mix(*sh, reinterpret_cast<uint64_t>(k->style.get()));
      *st = ifc_mix(*st, k->flags);
      if (styles != nullptr) {
        uint32_t s = append(styles, k->style.get());
        if (s != 0) return {s, false};
      }
      if ((k->flags & kFlagBr) == 0) {
        StatusFlag r = ifc_walk(k, sh, th, st, styles);
        if (r.status != 0 || !r.flag) return r;
      }
    } else {
      return {0, false};
    }
  }
  return {0, true};
}

uint32_t ifc_note(Box* b, uint64_t key, uint64_t sh, uint64_t th, uint64_t st, double width) {
  IfcMemo* m = b->ifc_memo;
  if (m == nullptr) {
    box::Result<IfcMemo> r = box::ifc_memo_new(key, width, 0, 0);
    if (r.status != 0) return r.status;
    m = r.value;
    b->ifc_memo = m;
  }
  m->key = key;
  m->out0 = width;
  m->in0 = sh;
  m->in1 = th;
  m->in2 = st;
  m->valid = 0;
  m->saved0 = nullptr;
  m->saved1 = nullptr;
  m->saved2 = nullptr;
  m->saved3 = nullptr;
  return 0;
}

uint32_t ifc_store_axi(Box* b, uint64_t key, uint64_t sh, uint64_t th, uint64_t st, double width,
                       double content_height) {
  uint64_t before = rt::gc_total_bytes();
  box::Result<IfcMemo> r = box::ifc_memo_new(key, width, content_height, b->baseline);
  if (r.status != 0) return r.status;
  IfcMemo* m = r.value;
  m->in0 = sh;
  m->in1 = th;
  m->in2 = st;
  m->valid = 1;
  box::Result<rt::GcVec> lines = frag_copies(b->lines, b);
  if (lines.status != 0) return lines.status;
  m->saved0 = lines.value;
  if (b->runs != nullptr) {
    box::Result<rt::GcVec> runs = run_copies(b->runs);
    if (runs.status != 0) return runs.status;
    m->saved1 = runs.value;
  }
  rt::VecResult frags = rt::gcvec_new();
  if (frags.status != 0) return frags.status;
  m->saved2 = frags.vec;
  uint32_t s = ifc_frags_collect(b, frags.vec);
  if (s != 0) return s;
  rt::VecResult styles = rt::gcvec_new();
  if (styles.status != 0) return styles.status;
  m->saved3 = styles.vec;
  if ((s = append(styles.vec, b->style.get())) != 0) return s;
  uint64_t a = 0, c = 0, d = 0;
  StatusFlag walk = ifc_walk(b, &a, &c, &d, styles.vec);
  if (walk.status != 0) return walk.status;
  b->ifc_memo = m;
  fl_alf_add(1, rt::gc_total_bytes() - before);
  return 0;
}

// ---------------------------------------------------------------------------
// Restore
// ---------------------------------------------------------------------------

StatusFlag ifc_restore_axi(Box* b, IfcMemo* memo, double* out, rt::GcVec* runs_aside,
                           double width) {
  uint64_t before = rt::gc_total_bytes();
  ++memo_words.counters[0];
  ifc_edges(b, width);
  uint64_t n = rt::gcvec_length(memo->saved0);
  if (b->lines != nullptr && rt::gcvec_length(b->lines) == n) {
    for (uint64_t i = 0; i < n; ++i) {
      Frag* to = rt::gcvec_read<Frag>(b->lines, i);
      to->box = b;
      copy_frag(to, rt::gcvec_read<Frag>(memo->saved0, i));
    }
    memo_words.counters[18] += n;
  } else {
    box::Result<rt::GcVec> lines = frag_copies(memo->saved0, b);
    if (lines.status != 0) return {lines.status, false};
    b->lines = lines.value;
  }
  if (memo->saved1 != nullptr) {
    uint64_t rn = rt::gcvec_length(memo->saved1);
    if (runs_aside != nullptr && rt::gcvec_length(runs_aside) == rn) {
      for (uint64_t i = 0; i < rn; ++i) {
        TextRun* to = rt::gcvec_read<TextRun>(runs_aside, i);
        const TextRun* from = rt::gcvec_read<TextRun>(memo->saved1, i);
        to->box = from->box.get();
        to->style = from->style.get();
        to->x = from->x;
        to->y = from->y;
        to->w = from->w;
        to->start = from->start;
        to->end = from->end;
      }
      b->runs = runs_aside;
      memo_words.counters[18] += rn;
    } else {
      box::Result<rt::GcVec> runs = run_copies(memo->saved1);
      if (runs.status != 0) return {runs.status, false};
      b->runs = runs.value;
    }
  }
  const rt::GcVec* saved = memo->saved2;
  uint64_t fn = rt::gcvec_length(saved);
  for (uint64_t i = 0; i < fn;) {
    Box* owner = rt::gcvec_read<Frag>(saved, i)->box;
    uint64_t j = i;
    while (j < fn && rt::gcvec_read<Frag>(saved, j)->box.get() == owner) ++j;
    uint64_t g = j - i;
    if (owner != nullptr && owner->frags == nullptr && owner->prev_frags != nullptr &&
        rt::gcvec_length(owner->prev_frags) == g) {
      for (uint64_t k = 0; k < g; ++k) {
        copy_frag(rt::gcvec_read<Frag>(owner->prev_frags, k), rt::gcvec_read<Frag>(saved, i + k));
      }
      owner->frags = owner->prev_frags.get();
      memo_words.counters[18] += g;
    } else if (owner != nullptr) {
      if (owner->frags == nullptr) {
        rt::VecResult v = rt::gcvec_new();
        if (v.status != 0) return {v.status, false};
        owner->frags = v.vec;
      }
      for (uint64_t k = i; k < j; ++k) {
        box::Result<Frag> c = ifc_frag_copy(rt::gcvec_read<Frag>(saved, k));
        if (c.status != 0) return {c.status, false};
        uint32_t st = append(owner->frags, c.value);
        if (st != 0) return {st, false};
      }
    }
    i = j;
  }
  b->baseline = memo->baseline;
  *out = memo->out1;
  fl_alf_add(0, rt::gc_total_bytes() - before);
  return {0, true};
}

// ---------------------------------------------------------------------------
// Comparison and preparation
// ---------------------------------------------------------------------------

StatusFlag ifc_same(Box* b, IfcMemo* memo, double content_height) {
  ++memo_words.counters[17];
  if (memo->out1 != content_height || memo->baseline != b->baseline) return differ(10);
  uint64_t n = rt::gcvec_length(memo->saved0);
  if (rt::gcvec_length(b->lines) != n) return differ(11);
  for (uint64_t i = 0; i < n; ++i) {
    if (!same_frag(rt::gcvec_read<Frag>(b->lines, i), rt::gcvec_read<Frag>(memo->saved0, i))) {
      return differ(12);
    }
  }
  if ((memo->saved1 == nullptr) != (b->runs == nullptr) ||
      rt::gcvec_length(memo->saved1) != rt::gcvec_length(b->runs)) {
    return differ(13);
  }
  uint64_t rn = rt::gcvec_length(b->runs);
  for (uint64_t i = 0; i < rn; ++i) {
    const TextRun* a = rt::gcvec_read<TextRun>(b->runs, i);
    const TextRun* m = rt::gcvec_read<TextRun>(memo->saved1, i);
    if (a->x != m->x || a->y != m->y || a->w != m->w || a->start != m->start || a->end != m->end ||
        a->box.get() != m->box.get()) {
      return differ(14);
    }
  }
  rt::VecResult now = rt::gcvec_new();
  if (now.status != 0) return {now.status, false};
  uint32_t st = ifc_frags_collect(b, now.vec);
  if (st != 0) return {st, false};
  uint64_t fn = rt::gcvec_length(now.vec);
  if (fn != rt::gcvec_length(memo->saved2)) return differ(15);
  for (uint64_t i = 0; i < fn; ++i) {
    const Frag* a = rt::gcvec_read<Frag>(now.vec, i);
    const Frag* m = rt::gcvec_read<Frag>(memo->saved2, i);
    if (!same_frag(a, m) || a->box.get() != m->box.get()) return differ(16);
  }
  return {0, true};
}

void ifc_clear(Box* b) {
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (!inline_kid(k)) continue;
    if (k->frags != nullptr) {
      k->prev_frags = k->frags.get();
      k->frags = nullptr;
    }
    ifc_clear(k);
  }
}

void ifc_edges(Box* b, double width) {
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (!inline_kid(k) || (k->flags & kFlagBr) != 0) continue;
    resolve_edges(k, width);
    resolve_relative(k, false, width, 0);
    ifc_edges(k, width);
  }
}

uint32_t ifc_frags_collect(Box* b, rt::GcVec* out) {
  uint64_t n = box::box_kids(b);
  for (uint64_t i = 0; i < n; ++i) {
    Box* k = box::box_kid(b, i);
    if (!inline_kid(k)) continue;
    uint64_t fn = rt::gcvec_length(k->frags);
    for (uint64_t j = 0; j < fn; ++j) {
      box::Result<Frag> c = ifc_frag_copy(rt::gcvec_read<Frag>(k->frags, j));
      if (c.status != 0) return c.status;
      uint32_t st = append(out, c.value);
      if (st != 0) return st;
    }
    if ((k->flags & kFlagBr) == 0) {
      uint32_t st = ifc_frags_collect(k, out);
      if (st != 0) return st;
    }
  }
  return 0;
}

box::Result<Frag> ifc_frag_copy(const Frag* f) {
  box::Result<Frag> c = box::frag_new(f->box);
  if (c.status != 0) return c;
  copy_frag(c.value, f);
  return c;
}

// ---------------------------------------------------------------------------
// Switches and statistics
// ---------------------------------------------------------------------------

void fl_ifc_set(uint32_t memo, uint32_t check) {
  memo_words.memo_on = memo;
  memo_words.check_on = check;
}

uint64_t fl_ifc_stat(uint32_t i) {
  return memo_words.counters[i <= 18 ? i : 3];
}

uint64_t fl_alf(uint32_t i) {
  return memo_words.alloc[i < 8 ? i : 7];
}

void fl_alf_add(uint32_t i, uint64_t bytes) {
  memo_words.alloc[i < 8 ? i : 7] += bytes;
}

}  // namespace flow
