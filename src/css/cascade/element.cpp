// The cascade of one element: rule matching and declaration offers to the
// winner table.
#include "css/cascade/element.h"

#include "css/cascade/custom_props.h"
#include "css/cascade/layers.h"
#include "css/cascade/rule_index.h"
#include "css/cascade/var.h"
#include "css/cascade/winner.h"
#include "css/compute/compute.h"
#include "css/declarations/builder.h"
#include "css/queries/container.h"
#include "css/selectors/rule_key.h"
#include "css/style/containers.h"
#include "css/style/decl.h"
#include "css/style/env.h"
#include "css/style/props.h"
#include "css/style/style.h"

namespace cascade {

CascadeState cascade_state = {0, 0, kBkForeign};

namespace {

constexpr uint32_t kOrderPlain = 0x100000;  // from here on a rule's order is its order word
constexpr uint32_t kStyleAttrRank = 0xFFFFFFFFu;
constexpr uint32_t kPackedMax = 0x3FFFFFF;
constexpr uint32_t kWeakLevel = 0x200;
constexpr uint32_t kDisplayNone = 3;

inline void count(uint32_t i) {
  ++cascade_counters[i];
}

bool matches(const sel::Sel* s, node::Node* e, sel::MatchCtx* m) {
  return sel::sel_matches_one(s, e, m);
}

bool append_word(rt::GcVec* v, uint64_t w) {
  rt::AppendResult r = rt::gcvec_append_raw(v, w);
  return r.status == 0 && r.ok;
}

uint32_t begin_map(Style* parent, VarMap** map, rt::GcVec** ranks) {
  if (*map != nullptr) return 0;
  Result<VarMap> m = varmap_begin(parent == nullptr ? nullptr : parent->vars.get(), ranks);
  if (m.status != 0) return m.status;
  *map = m.value;
  return 0;
}

// Hands the shared scratch map back when the run that holds it ends,
// however it ends: a run that failed would otherwise keep it for the rest of
// the process and send every later element down the allocating path.
void scratch_release(const VarMap* map) {
  if (vs_is_scratch(map)) vs_active = 0;
}

uint32_t defer_add(Decl* d, uint64_t rank, rt::GcVec** defer, rt::GcVec** defer_ranks) {
  if (*defer == nullptr) {
    rt::VecResult a = rt::gcvec_new();
    if (a.status != 0) return a.status;
    *defer = a.vec;
    rt::VecResult b = rt::gcvec_new_raw();
    if (b.status != 0) return b.status;
    *defer_ranks = b.vec;
  }
  if (!append_word(*defer, reinterpret_cast<uint64_t>(d))) return 1;
  if (!append_word(*defer_ranks, rank)) return 1;
  return 0;
}

// The element's keys for the walk: the key array (id, classes) and the
// attribute array. False when either does not fit.
struct Keys {
  uint32_t keys[kKeyMax];
  uint32_t attrs[kKeyMax];
  int64_t nkeys;
  int64_t nattrs;
};

bool keys_of(node::Node* e, sel::MatchCtx* m, Keys* k, bool count_fit) {
  k->nkeys = selkey::elem_key(e, m, k->keys);
  if (k->nkeys < 0) return false;
  if (count_fit) count(kCntIndexed);
  k->nattrs = selkey::elem_merkmale(e, k->attrs, kKeyMax);
  return k->nattrs >= 0;
}

RB* bucket_of(const rt::GcMap* map, uint32_t atom) {
  return reinterpret_cast<RB*>(rt::gcmap_get(map, static_cast<uint64_t>(atom) + 2, 0));
}

// Visits the element's buckets in walk order. `visit` answers a status
// (nonzero stops the walk). With set_kind the current bucket kind is set
// before each step and left at the foreign kind afterwards.
template <typename F>
uint32_t walk(const RIndex* x, node::Node* e, const Keys& k, bool set_kind, F visit) {
  auto kind = [&](uint64_t b) {
    if (set_kind) cascade_state.bucket_kind = b;
  };
  uint32_t st = 0;
  kind(kBkUniversal);
  if ((st = visit(x->universal.get())) != 0) return st;
  const node::Node* p = e->parent;
  if (p != nullptr && p->kind == node::kDocument) {
    if ((st = visit(x->root_rules.get())) != 0) return st;
  }
  if (node::elem_ns(e) == node::kNsHtml) {
    kind(kBkType);
    if ((st = visit(bucket_of(x->by_type, node::elem_name(e)))) != 0) return st;
  } else {
    kind(kBkForeign);
    if ((st = visit(bucket_of(x->by_type_exact, node::elem_name(e)))) != 0) return st;
    if ((st = visit(x->type_rest.get())) != 0) return st;
  }
  for (int64_t i = 0; i < k.nkeys; ++i) {
    kind(kBkId);
    if ((st = visit(bucket_of(x->by_id, k.keys[i]))) != 0) return st;
    kind(kBkClass);
    if ((st = visit(bucket_of(x->by_class, k.keys[i]))) != 0) return st;
  }
  kind(kBkAttr);
  for (int64_t i = 0; i < k.nattrs; ++i) {
    if ((st = visit(bucket_of(x->by_attr, k.attrs[i]))) != 0) return st;
  }
  kind(kBkForeign);
  return 0;
}

// Runs a pseudo-element walk with the target set, restoring it afterwards.
uint32_t walk_target(const RIndex* x, node::Node* e, const Keys& k, uint32_t target,
                     sel::MatchCtx* m, Style* parent, WinnerTable* t, RunCells* c) {
  uint32_t saved = cascade_state.pe_target;
  cascade_state.pe_target = target;
  uint32_t st = walk(x, e, k, false, [&](RB* b) {
    return bucket_check(b, e, m, parent, t, &c->map, &c->ranks, &c->defer, &c->defer_ranks);
  });
  cascade_state.pe_target = saved;
  return st;
}

}  // namespace

// ---------------------------------------------------------------------------
// Per-element cascade
// ---------------------------------------------------------------------------

Result<Style> cascade_elem(Rule* chain, node::Node* elem, Style* parent, sel::MatchCtx* ctx,
                           WinnerTable* table) {
  return cascade_elem_inline(chain, elem, parent, ctx, table, nullptr);
}

Result<Style> cascade_elem_inline(Rule* chain, node::Node* elem, Style* parent, sel::MatchCtx* ctx,
                                  WinnerTable* table, rt::GcVec* inline_decls) {
  winner_clear(table);
  container::cq_elem_set(elem);
  cascade_state.pe_bits = 0;
  mark_root_element(elem, parent);  // clears the root flag, then the root test
  RunCells c{nullptr, nullptr, nullptr, nullptr};
  uint32_t target = cascade_state.pe_target;
  for (Rule* r = chain; r != nullptr; r = r->next) {
    count(kCntRules);
    bool matched = false;
    uint32_t best = 0;
    for (sel::Sel* s = r->sels; s != nullptr; s = s->next) {
      count(kCntProbes);
      count(kCntSelectors);
      int32_t pe = s->pe;
      if (static_cast<uint32_t>(pe) == target && elem != nullptr && matches(s, elem, ctx)) {
        count(kCntHits);
        matched = true;
        if (s->specificity > best) best = s->specificity;
      } else if (target == 0 && r->generates != 0 && (pe == 2 || pe == 3) && elem != nullptr &&
                 matches(s, elem, ctx)) {
        cascade_state.pe_bits |= 1u << pe;
      }
    }
    if (matched) {
      uint32_t st = rule_apply(r, best, parent, table, &c.map, &c.ranks, &c.defer, &c.defer_ranks);
      if (st != 0) return {st, nullptr};
    }
  }
  Result<Style> s =
      cascade_final(parent, table, c.map, c.ranks, c.defer, c.defer_ranks, inline_decls);
  if (s.status != 0) return s;
  if (elem == nullptr) return s;
  uint32_t st = placeholder_full(chain, elem, s.value, ctx, table);
  if (st != 0) return {st, nullptr};
  st = pseudo_gen_full(chain, elem, s.value, ctx, table);
  if (st != 0) return {st, nullptr};
  return s;
}

uint32_t rule_apply(Rule* rule, uint32_t spec, Style* parent, WinnerTable* table, VarMap** map,
                    rt::GcVec** ranks, rt::GcVec** defer, rt::GcVec** defer_ranks) {
  if (rule->cq.get() != nullptr) {
    if (container::cq_dbg(container::kDbgRulesOff) || !cq_rule_ok(rule->cq)) return 0;
  }
  const sel::Sel* first = rule->sels;
  bool scoped = first != nullptr && first->scope_rule.get() != nullptr;
  uint64_t n = rt::gcvec_length(rule->decls);
  uint32_t st = 0;
  for (uint64_t i = 0; i < n && st == 0; ++i) {
    Decl* d = rt::gcvec_read<Decl>(rule->decls, i);
    if (d == nullptr) continue;
    bool important = (d->flags & kDeclImportant) != 0;
    uint32_t level =
        origin_level_layer(static_cast<uint32_t>(rule->origin), important, rule->layer_id);
    uint32_t order = rule->order;
    if (order < kOrderPlain) {
      order = order * 64 + static_cast<uint32_t>(i < 63 ? i : 63);
      if (scoped) {
        uint32_t p = sel::scope_prox_last();
        order |= (62 - (p < 61 ? p : 61)) << 26;
      }
    }
    if (d->prop == property_custom) {
      st = begin_map(parent, map, ranks);
      if (st == 0) st = var_offer(*map, *ranks, d, cascade_rank(level, spec, order)).status;
    } else if (d->prop == property_pending) {
      st = defer_add(d, cascade_rank(level, spec, order), defer, defer_ranks);
    } else {
      winner_offer(table, d->prop, d, level, spec, order);
    }
  }
  // A failure ends the run without cascade_final.
  if (st != 0) scratch_release(*map);
  return st;
}

Result<Style> cascade_final(Style* parent, WinnerTable* table, VarMap* map, rt::GcVec* ranks,
                            rt::GcVec* defer, rt::GcVec* defer_ranks, rt::GcVec* inline_decls) {
  uint32_t st = 0;
  uint64_t n = rt::gcvec_length(inline_decls);
  for (uint64_t i = 0; i < n && st == 0; ++i) {
    Decl* d = rt::gcvec_read<Decl>(inline_decls, i);
    if (d == nullptr) continue;
    bool important = (d->flags & kDeclImportant) != 0;
    uint32_t level = origin_level_layer(2, important, 0);
    uint64_t rank = cascade_rank(level, kPackedMax, kPackedMax);
    if (d->prop == property_custom) {
      st = begin_map(parent, &map, &ranks);
      if (st == 0) st = var_offer(map, ranks, d, rank).status;
    } else if (d->prop == property_pending) {
      st = defer_add(d, rank, &defer, &defer_ranks);
    } else if ((d->flags & kDeclWeakHint) == 0) {
      winner_offer(table, d->prop, d, level, kStyleAttrRank, kStyleAttrRank);
    } else {
      winner_offer(table, d->prop, d, kWeakLevel, 0, 0);
    }
  }

  VarMap* parent_map = parent == nullptr ? nullptr : parent->vars.get();
  VarMap* final_map = parent_map;
  if (st == 0) {
    winner_revert_resolve(table);
    if (map != nullptr) {
      Result<VarMap> f{0, map};
      if (!vm_collapse_off()) {
        f = vm_canonical(map, parent_map);
      } else if (vs_is_scratch(map)) {
        f = varmap_detach(map);
      }
      st = f.status;
      final_map = f.value;
    }
  }
  // The only way out of the part that may hold the scratch map: it is free
  // again whatever came of the run.
  scratch_release(map);
  if (st != 0) return {st, nullptr};

  // Declarations that were made from substituted values live only here
  // until the style is computed: keep them reachable.
  rt::GcVec* made = nullptr;
  uint64_t nd = rt::gcvec_length(defer);
  for (uint64_t i = 0; i < nd; ++i) {
    Decl* d = rt::gcvec_read<Decl>(defer, i);
    uint64_t rank = rt::gcvec_read_raw(defer_ranks, i);
    if (d == nullptr) continue;
    Result<Cv> out = cv::list_new();
    if (out.status != 0) return {out.status, nullptr};
    Result<Cv> trail = cv::list_new();
    if (trail.status != 0) return {trail.status, nullptr};
    bool ok = true;
    OkResult r = subst_into(out.value, d->value, final_map, 0, &ok, trail.value);
    if (r.status != 0) return {r.status, nullptr};
    Cv* value = out.value;
    if (!ok) {
      Result<Cv> unset = made_up_word("unset", 5);
      if (unset.status != 0) return {unset.status, nullptr};
      value = unset.value;
    }
    rt::VecResult vec = rt::gcvec_new();
    if (vec.status != 0) return {vec.status, nullptr};
    OkResult a = append_declaration(d->name, value, (d->flags & kDeclImportant) != 0, vec.vec);
    if (a.status != 0) return {a.status, nullptr};
    uint64_t m = rt::gcvec_length(vec.vec);
    if (m == 0) continue;
    if (made == nullptr) {
      rt::VecResult k = rt::gcvec_new();
      if (k.status != 0) return {k.status, nullptr};
      made = k.vec;
    }
    if (!append_word(made, reinterpret_cast<uint64_t>(vec.vec))) return {1, nullptr};
    for (uint64_t j = 0; j < m; ++j) {
      Decl* e = rt::gcvec_read<Decl>(vec.vec, j);
      if (e != nullptr && e->prop < property_count) winner_offer_rank(table, e->prop, e, rank);
    }
  }

  Result<Style> s = compute_style(table, parent);
  if (s.status != 0) return s;
  s.value->vars = final_map;
  // `made` must stay alive until here.
  __asm__ volatile("" : : "r"(made) : "memory");
  return s;
}

uint32_t placeholder_full(Rule* chain, node::Node* elem, Style* style, sel::MatchCtx* ctx,
                          WinnerTable* table) {
  if (style == nullptr || !sel::elem_has_placeholder(ctx, elem)) return 0;
  winner_clear(table);
  RunCells c{nullptr, nullptr, nullptr, nullptr};
  bool applied = false;
  for (Rule* r = chain; r != nullptr; r = r->next) {
    bool any = false;
    uint32_t best = 0;
    for (sel::Sel* s = r->sels; s != nullptr; s = s->next) {
      if (s->pe == sel::kPePlaceholder && matches(s, elem, ctx)) {
        any = true;
        if (s->specificity > best) best = s->specificity;
      }
    }
    if (!any) continue;
    uint32_t st = rule_apply(r, best, style, table, &c.map, &c.ranks, &c.defer, &c.defer_ranks);
    if (st != 0) return st;
    applied = true;
  }
  if (!applied) return 0;
  Result<Style> p = cascade_final(style, table, c.map, c.ranks, c.defer, c.defer_ranks, nullptr);
  if (p.status != 0) return p.status;
  style->placeholder_style = p.value;
  return 0;
}

Result<rt::GcVec> parse_inline_declarations(Cv* block) {
  return parse_block_declarations(block);
}

// ---------------------------------------------------------------------------
// ::before and ::after
// ---------------------------------------------------------------------------

Style* pseudo_keep(Style* p) {
  if (p == nullptr || p->content.get() == nullptr || p->display == kDisplayNone) return nullptr;
  return p;
}

uint32_t pseudo_gen_full(Rule* chain, node::Node* elem, Style* style, sel::MatchCtx* ctx,
                         WinnerTable* table) {
  uint32_t bits = cascade_state.pe_bits;
  cascade_state.pe_bits = 0;
  if (style == nullptr || bits == 0) return 0;
  if ((bits & 4) != 0) {
    Result<Style> p = pseudo_one_full(chain, elem, style, ctx, table, sel::kPeBefore);
    if (p.status != 0) return p.status;
    style->before_style = pseudo_keep(p.value);
  }
  if ((bits & 8) != 0) {
    Result<Style> p = pseudo_one_full(chain, elem, style, ctx, table, sel::kPeAfter);
    if (p.status != 0) return p.status;
    style->after_style = pseudo_keep(p.value);
  }
  return 0;
}

Result<Style> pseudo_one_full(Rule* chain, node::Node* elem, Style* parent, sel::MatchCtx* ctx,
                              WinnerTable* table, int32_t kind) {
  winner_clear(table);
  RunCells c{nullptr, nullptr, nullptr, nullptr};
  for (Rule* r = chain; r != nullptr; r = r->next) {
    bool any = false;
    uint32_t best = 0;
    for (sel::Sel* s = r->sels; s != nullptr; s = s->next) {
      if (s->pe == kind && matches(s, elem, ctx)) {
        any = true;
        if (s->specificity > best) best = s->specificity;
      }
    }
    if (!any) continue;
    uint32_t st = rule_apply(r, best, parent, table, &c.map, &c.ranks, &c.defer, &c.defer_ranks);
    if (st != 0) return {st, nullptr};
  }
  return cascade_final(parent, table, c.map, c.ranks, c.defer, c.defer_ranks, nullptr);
}

// ---------------------------------------------------------------------------
// Indexed cascade
// ---------------------------------------------------------------------------

uint32_t bucket_check(RB* bucket, node::Node* elem, sel::MatchCtx* ctx, Style* parent,
                      WinnerTable* table, VarMap** map, rt::GcVec** ranks, rt::GcVec** defer,
                      rt::GcVec** defer_ranks) {
  uint32_t target = cascade_state.pe_target;
  uint64_t kind = cascade_state.bucket_kind;
  for (RB* b = bucket; b != nullptr; b = b->next) {
    const sel::Sel* s = b->sel;
    Rule* r = b->rule;
    count(kCntRules);
    count(kCntProbes);
    if (kind < 6) count(static_cast<uint32_t>(kCntProbeKind + kind));
    int32_t pe = s->pe;
    if (static_cast<uint32_t>(pe) == target && matches(s, elem, ctx)) {
      count(kCntHits);
      if (kind < 4) count(static_cast<uint32_t>(kCntHitKind + kind));
      uint32_t st = rule_apply(r, s->specificity, parent, table, map, ranks, defer, defer_ranks);
      if (st != 0) return st;
    } else if (target == 0 && r->generates != 0 && (pe == 2 || pe == 3) &&
               (cascade_state.pe_bits & (1u << pe)) == 0 && matches(s, elem, ctx)) {
      cascade_state.pe_bits |= 1u << pe;
    }
  }
  return 0;
}

Result<Style> cascade_elem_index(RIndex* index, Rule* chain, node::Node* n, Style* parent,
                                 sel::MatchCtx* ctx, WinnerTable* table, rt::GcVec* inline_decls) {
  winner_clear(table);
  container::cq_elem_set(n);
  cascade_state.pe_bits = 0;
  mark_root_element(n, parent);
  RunCells c{nullptr, nullptr, nullptr, nullptr};
  if (!node::node_is_elem(n))
    return cascade_final(parent, table, nullptr, nullptr, nullptr, nullptr, inline_decls);
  Keys k;
  k.nkeys = selkey::elem_key(n, ctx, k.keys);
  if (k.nkeys < 0) {
    count(kCntFull);
    return cascade_elem_inline(chain, n, parent, ctx, table, inline_decls);
  }
  count(kCntIndexed);
  k.nattrs = selkey::elem_merkmale(n, k.attrs, kKeyMax);
  if (k.nattrs < 0) {
    count(kCntFull);
    return cascade_elem_inline(chain, n, parent, ctx, table, inline_decls);
  }
  uint32_t st = walk(index, n, k, true, [&](RB* b) {
    return bucket_check(b, n, ctx, parent, table, &c.map, &c.ranks, &c.defer, &c.defer_ranks);
  });
  if (st != 0) return {st, nullptr};
  Result<Style> s =
      cascade_final(parent, table, c.map, c.ranks, c.defer, c.defer_ranks, inline_decls);
  if (s.status != 0) return s;
  st = placeholder_index(index, n, s.value, ctx, table);
  if (st != 0) return {st, nullptr};
  st = pseudo_gen_index(index, n, s.value, ctx, table);
  if (st != 0) return {st, nullptr};
  return s;
}

uint32_t placeholder_index(RIndex* index, node::Node* elem, Style* style, sel::MatchCtx* ctx,
                           WinnerTable* table) {
  if (style == nullptr || !sel::elem_has_placeholder(ctx, elem)) return 0;
  Keys k;
  if (!keys_of(elem, ctx, &k, false)) return 0;
  winner_clear(table);
  RunCells c{nullptr, nullptr, nullptr, nullptr};
  uint64_t hits = cascade_counters[kCntHits];
  uint32_t st = walk_target(index, elem, k, sel::kPePlaceholder, ctx, style, table, &c);
  if (st != 0) return st;
  // As over the whole chain: without a matching ::placeholder rule the
  // element gets no placeholder style.
  if (cascade_counters[kCntHits] == hits) return 0;
  Result<Style> p = cascade_final(style, table, c.map, c.ranks, c.defer, c.defer_ranks, nullptr);
  if (p.status != 0) return p.status;
  style->placeholder_style = p.value;
  return 0;
}

uint32_t pseudo_gen_index(RIndex* index, node::Node* elem, Style* style, sel::MatchCtx* ctx,
                          WinnerTable* table) {
  uint32_t bits = cascade_state.pe_bits;
  cascade_state.pe_bits = 0;
  if (style == nullptr || bits == 0) return 0;
  if ((bits & 4) != 0) {
    Result<Style> p = pseudo_one_index(index, elem, style, ctx, table, sel::kPeBefore);
    if (p.status != 0) return p.status;
    style->before_style = pseudo_keep(p.value);
  }
  if ((bits & 8) != 0) {
    Result<Style> p = pseudo_one_index(index, elem, style, ctx, table, sel::kPeAfter);
    if (p.status != 0) return p.status;
    style->after_style = pseudo_keep(p.value);
  }
  return 0;
}

Result<Style> pseudo_one_index(RIndex* index, node::Node* elem, Style* parent, sel::MatchCtx* ctx,
                               WinnerTable* table, int32_t kind) {
  Keys k;
  if (!keys_of(elem, ctx, &k, false)) return {0, nullptr};
  winner_clear(table);
  RunCells c{nullptr, nullptr, nullptr, nullptr};
  uint32_t st = walk_target(index, elem, k, static_cast<uint32_t>(kind), ctx, parent, table, &c);
  if (st != 0) return {st, nullptr};
  return cascade_final(parent, table, c.map, c.ranks, c.defer, c.defer_ranks, nullptr);
}

// ---------------------------------------------------------------------------
// Rule-match tests and index figures
// ---------------------------------------------------------------------------

uint32_t cascade_hit_full(const Rule* chain, node::Node* elem, sel::MatchCtx* ctx) {
  uint32_t n = 0;
  for (const Rule* r = chain; r != nullptr; r = r->next) {
    for (const sel::Sel* s = r->sels; s != nullptr; s = s->next) {
      if (matches(s, elem, ctx)) ++n;
    }
  }
  return n;
}

uint32_t bucket_count(const RB* bucket, node::Node* elem, sel::MatchCtx* ctx) {
  uint32_t n = 0;
  for (const RB* b = bucket; b != nullptr; b = b->next) {
    if (matches(b->sel, elem, ctx)) ++n;
  }
  return n;
}

uint32_t cascade_hit_index(const RIndex* index, node::Node* n, sel::MatchCtx* ctx) {
  if (!node::node_is_elem(n) || index == nullptr) return 0;
  Keys k;
  if (!keys_of(n, ctx, &k, false)) return 0;
  uint32_t total = 0;
  walk(index, n, k, false, [&](RB* b) {
    total += bucket_count(b, n, ctx);
    return 0u;
  });
  return total;
}

bool delta_hit(const RIndex* index, node::Node* n, sel::MatchCtx* ctx) {
  if (!node::node_is_elem(n) || index == nullptr) return true;
  Keys k;
  if (!keys_of(n, ctx, &k, false)) return true;
  uint32_t hit = walk(index, n, k, false, [&](RB* b) {
    for (const RB* e = b; e != nullptr; e = e->next) {
      if (matches(e->sel, n, ctx)) return 1u;
    }
    return 0u;
  });
  return hit != 0;
}

uint64_t kask_fehlschluessel(const Rule* chain, node::Node* n, sel::MatchCtx* ctx) {
  if (!node::node_is_elem(n)) return 0;
  uint32_t keys[kKeyMax];
  int64_t nk = selkey::elem_key(n, ctx, keys);
  if (nk < 0) return 0;
  for (const Rule* r = chain; r != nullptr; r = r->next) {
    for (const sel::Sel* s = r->sels; s != nullptr; s = s->next) {
      if (!matches(s, n, ctx)) continue;
      uint32_t atom = 0;
      uint32_t kind = selkey::sel_key(s, ctx, &atom);
      bool covered = false;
      if (kind == selkey::kUniversal) {
        covered = true;
      } else if (kind == selkey::kTypeBucket) {
        covered = node::elem_ns(n) != node::kNsHtml || atom == node::elem_name(n);
      } else if (kind == selkey::kClassBucket || kind == selkey::kIdBucket) {
        for (int64_t i = 0; i < nk && !covered; ++i) covered = keys[i] == atom;
      }
      if (!covered) return (static_cast<uint64_t>(kind) << 32) | atom;
    }
  }
  return 0;
}

uint64_t rb_length(const RB* bucket) {
  uint64_t n = 0;
  for (const RB* b = bucket; b != nullptr; b = b->next) ++n;
  return n;
}

uint64_t rindex_eimer(const RIndex* index, uint32_t figure) {
  if (index == nullptr) return 0;
  auto live = [](const rt::GcMap* m) -> uint64_t { return m == nullptr ? 0 : m->live; };
  switch (figure) {
    case 0:
      return rb_length(index->universal);
    case 1:
      return live(index->by_type_exact);
    case 2:
      return live(index->by_type);
    case 3:
      return live(index->by_class);
    case 4:
      return live(index->by_id);
    case 5:
      return live(index->by_attr);
    case 6:
      return rb_length(index->type_rest);
    case 7:
      return rb_length(index->root_rules);
    default:
      return index->sel_count;
  }
}

uint64_t rindex_restart(const RIndex* index, uint32_t klass) {
  if (index == nullptr) return 0;
  uint64_t n = 0;
  for (const RB* b = index->universal; b != nullptr; b = b->next) {
    if (selkey::sel_restart(b->sel) == klass) ++n;
  }
  return n;
}

}  // namespace cascade
