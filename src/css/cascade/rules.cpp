// Rule collection: a parsed stylesheet becomes the chain of Rule records.
#include "css/cascade/rules.h"

#include <cstddef>

#include "css/cascade/layers.h"
#include "css/cascade/restyle.h"
#include "css/declarations/builder.h"
#include "css/queries/container.h"
#include "css/queries/media.h"
#include "css/style/containers.h"
#include "css/style/decl.h"
#include "css/syntax/scan.h"
#include "css/syntax/tokenizer.h"

namespace cascade {

namespace {

// Collection context.
gc::Global<sel::ScopeRule> scope_cur;
gc::Global<node::Node> scope_owner;
int32_t rule_scope = 0;
int32_t implicit_scope_seen = 0;

inline constexpr uint64_t kBreathEvery = 64;

Result<Rule> rule_make(sel::Sel* sels, rt::GcVec* decls, int32_t origin, uint32_t order,
                       uint32_t layer_id) {
  Rule* r = rt::gc_new<Rule>(gc::kTypeRule);
  if (r == nullptr) return {1, nullptr};
  r->sels = sels;
  r->decls = decls;
  r->origin = origin;
  r->order = order;
  r->layer_id = layer_id;
  r->generates = rule_generates(decls) ? 1 : 0;
  r->cq = container::cq_cur_get();
  return {0, r};
}

// A new list node sharing the node's children vector.
Result<Cv> kids_as_list(const Cv* node) {
  Result<Cv> l = cv::list_new();
  if (l.status != 0) return l;
  l.value->kids = node->kids.get();
  return l;
}

bool name_is(const Cv* node, const char* word, uint64_t n) {
  return node::chain_equal_ascii_small(node->text, word, n);
}

void set_parse_scope_for(int32_t origin) {
  sel::set_parse_scope(origin == 2 ? rule_scope : -1);
}

}  // namespace

void set_rule_scope(int32_t scope) {
  rule_scope = scope;
}
int32_t rule_scope_get() {
  return rule_scope;
}
void set_scope_owner(node::Node* owner) {
  scope_owner = owner;
}
sel::ScopeRule* scope_cur_get() {
  return scope_cur;
}

bool scope_implicit_take() {
  bool seen = implicit_scope_seen != 0;
  implicit_scope_seen = 0;
  return seen;
}

void append_chain(Rule** head, Rule** tail, Rule* chain) {
  if (chain == nullptr) return;
  if (*tail == nullptr) {
    *head = chain;
  } else {
    (*tail)->next = chain;
  }
  Rule* last = chain;
  while (last->next.get() != nullptr) last = last->next;
  *tail = last;
}

Result<Rule> collect_rules_media(Cv* sheet, int32_t origin, uint32_t order, names::Names* names,
                                 mem::CpBuf* scratch, uint32_t* order_out, const Media* media) {
  Rule* head = nullptr;
  Rule* tail = nullptr;
  uint32_t running = order;
  uint64_t n = cv::cv_kids_count(sheet);
  for (uint64_t i = 0; i < n; ++i) {
    if (i % kBreathEvery == 0) catem_maybe();
    Cv* k = cv::cv_kid(sheet, i);
    if (k == nullptr) continue;
    Result<Rule> r{0, nullptr};
    uint32_t next = running;
    if (k->kind == cv::kAtRule) {
      r = at_rule_rules(k, origin, running, names, scratch, &next, media);
    } else if (k->kind == cv::kQualifiedRule) {
      r = one_rule(k, origin, running, names, scratch, &next);
    } else {
      continue;
    }
    if (r.status != 0) return r;
    running = next;
    append_chain(&head, &tail, r.value);
  }
  *order_out = running;
  return {0, head};
}

Result<Rule> collect_rules(Cv* sheet, int32_t origin, uint32_t order, names::Names* names,
                           mem::CpBuf* scratch, uint32_t* order_out) {
  Media m;
  media_new(&m, 0, 0);
  return collect_rules_media(sheet, origin, order, names, scratch, order_out, &m);
}

Result<Rule> one_rule(Cv* node, int32_t origin, uint32_t order, names::Names* names,
                      mem::CpBuf* scratch, uint32_t* order_out) {
  *order_out = order;
  set_parse_scope_for(origin);
  Result<sel::Sel> sels = scope_cur.ptr != nullptr
                              ? sel::scope_parse(node, names, scratch, scope_cur)
                              : sel::sel_parse(node, names, scratch);
  if (sels.status != 0) return {sels.status, nullptr};
  if (sels.value == nullptr) {
    ++collect_counters.discarded_sel;
    return {0, nullptr};
  }
  ++collect_counters.rules_ok;
  Result<Cv> block = cv::cv_extra_as_list(node);
  if (block.status != 0) return {block.status, nullptr};
  Result<rt::GcVec> decls = parse_block_declarations(block.value);
  if (decls.status != 0) return {decls.status, nullptr};
  uint32_t layer = layer_reg.layer_current;
  if (origin == 2 && rule_scope != 0 && sel::sel_outer(sels.value)) layer = kLayerOuter;
  Result<Rule> r = rule_make(sels.value, decls.value, origin, order, layer);
  if (r.status != 0) return r;
  *order_out = order + 1;
  return r;
}

Result<Rule> at_rule_rules(Cv* node, int32_t origin, uint32_t order, names::Names* names,
                           mem::CpBuf* scratch, uint32_t* order_out, const Media* media) {
  *order_out = order;
  if ((node->flags & cv::kFlagHasBlock) == 0) {
    if (name_is(node, "layer", 5)) layer_statement(node);
    return {0, nullptr};
  }
  bool is_layer = name_is(node, "layer", 5), is_media = name_is(node, "media", 5),
       is_supports = name_is(node, "supports", 8), is_container = name_is(node, "container", 9),
       is_scope = name_is(node, "scope", 5);
  if (!is_layer && !is_media && !is_supports && !is_container && !is_scope) {
    ++collect_counters.discarded_atfremd;
    return {0, nullptr};
  }
  if (is_media) {
    bool ok = media_matches(node, media);
    med_notieren(node, ok);
    if (!ok) {
      ++collect_counters.discarded_media;
      return {0, nullptr};
    }
  }
  Result<Cv> list = cv::cv_extra_as_list(node);
  if (list.status != 0) return {list.status, nullptr};
  if (is_scope)
    return scope_block(node, list.value, origin, order, names, scratch, order_out, media);
  if (is_container) {
    CQ* kept = container::cq_cur_get();
    uint64_t n = cv::cv_kids_count(node);
    uint64_t i = m_skip_ws(node, 0, n);
    uint64_t name_hash = 0;
    uint64_t cond_at = i;
    const Cv* first = i < n ? cv::cv_kid(node, i) : nullptr;
    if (first != nullptr && first->kind == tok::kIdent && !m_is_word(first, "not", 3)) {
      name_hash = container::cq_name_hash(first->text);
      cond_at = m_skip_ws(node, i + 1, n);
    }
    container::CqResult q = container::cq_new(node, cond_at, name_hash, kept);
    if (q.status != 0) return {q.status, nullptr};
    container::cq_cur_set(q.value);
    container::cq_note_rule();
    Result<Rule> r = block_rules(list.value, origin, order, names, scratch, order_out, media);
    container::cq_cur_set(kept);
    return r;
  }
  if (is_layer) {
    LayerRegistry& reg = layer_reg;
    uint32_t kept_current = reg.layer_current;
    uint64_t kept_path = reg.layer_path_len;
    uint64_t len = 0;
    if (layer_path_build(node, 0, cv::cv_kids_count(node), &len)) {
      reg.layer_path_len = len;
      reg.layer_current = layer_name_intern(reg.layer_path, len);
    } else {
      reg.layer_anon_count += 1;
      reg.layer_current = layer_anon();
    }
    Result<Rule> r = block_rules(list.value, origin, order, names, scratch, order_out, media);
    reg.layer_current = kept_current;
    reg.layer_path_len = kept_path;
    return r;
  }
  return block_rules(list.value, origin, order, names, scratch, order_out, media);
}

Result<Rule> block_rules(Cv* list, int32_t origin, uint32_t order, names::Names* names,
                         mem::CpBuf* scratch, uint32_t* order_out, const Media* media) {
  Rule* head = nullptr;
  Rule* tail = nullptr;
  uint32_t running = order;
  Result<Cv> prelude = cv::list_new();
  if (prelude.status != 0) return {prelude.status, nullptr};
  Chain* pending = nullptr;
  bool has_pending = false;
  uint64_t n = cv::cv_kids_count(list);
  for (uint64_t i = 0; i < n; ++i) {
    if (i % kBreathEvery == 0) catem_maybe();
    Cv* k = cv::cv_kid(list, i);
    if (k == nullptr) continue;
    if (k->kind == cv::kCurlyBlock) {
      Result<Cv> rule = cv::cv_new(has_pending ? cv::kAtRule : cv::kQualifiedRule);
      if (rule.status != 0) return {rule.status, nullptr};
      rule.value->kids = prelude.value->kids.get();
      rule.value->extra = k->kids.get();
      rule.value->flags = cv::kFlagHasBlock;
      if (has_pending) rule.value->text = pending;
      uint32_t next = running;
      Result<Rule> r =
          has_pending ? at_rule_rules(rule.value, origin, running, names, scratch, &next, media)
                      : one_rule(rule.value, origin, running, names, scratch, &next);
      if (r.status != 0) return r;
      running = next;
      append_chain(&head, &tail, r.value);
      prelude = cv::list_new();
      if (prelude.status != 0) return {prelude.status, nullptr};
      pending = nullptr;
      has_pending = false;
    } else if (k->kind == tok::kAtKeyword) {
      pending = k->text;
      has_pending = true;
      prelude = cv::list_new();
      if (prelude.status != 0) return {prelude.status, nullptr};
    } else if (k->kind == tok::kSemicolon) {
      prelude = cv::list_new();
      if (prelude.status != 0) return {prelude.status, nullptr};
      pending = nullptr;
      has_pending = false;
    } else {
      uint32_t st = cv::kids_append(prelude.value, k);
      if (st != 0) return {st, nullptr};
    }
  }
  *order_out = running;
  return {0, head};
}

uint32_t rules_count(const Rule* chain) {
  uint32_t n = 0;
  for (const Rule* r = chain; r != nullptr; r = r->next) ++n;
  return n;
}

void valuetree_measure(const Rule* chain, uint64_t measures[kVtCount]) {
  for (uint32_t i = 0; i < kVtCount; ++i) measures[i] = 0;
  for (const Rule* r = chain; r != nullptr; r = r->next) {
    ++measures[kVtRules];
    uint64_t n = rt::gcvec_length(r->decls);
    for (uint64_t i = 0; i < n; ++i) {
      const Decl* d = rt::gcvec_read<Decl>(r->decls, i);
      if (d == nullptr) continue;
      ++measures[kVtDecls];
      value_node_count(d->value, measures, 0);
    }
  }
}

void value_node_count(const Cv* node, uint64_t measures[kVtCount], uint64_t depth) {
  if (node == nullptr) return;
  ++measures[kVtNodes];
  if (node->kind == tok::kColon) ++measures[kVtColons];
  if (node->kind == tok::kIdent) ++measures[kVtIdents];
  if (node->kind == tok::kWhitespace) ++measures[kVtSpaces];
  if (depth > measures[kVtDepth]) measures[kVtDepth] = depth;
  uint64_t n = cv::cv_kids_count(node);
  for (uint64_t i = 0; i < n; ++i) value_node_count(cv::cv_kid(node, i), measures, depth + 1);
  uint64_t m = cv::cv_extra_count(node);
  for (uint64_t i = 0; i < m; ++i) value_node_count(cv::cv_extra(node, i), measures, depth + 1);
}

// ---------------------------------------------------------------------------
// Scoped rules
// ---------------------------------------------------------------------------

Result<sel::ScopeRule> scope_prelude(Cv* at_rule, names::Names* names, mem::CpBuf* scratch) {
  uint64_t n = cv::cv_kids_count(at_rule);
  uint64_t i = m_skip_ws(at_rule, 0, n);
  sel::Sel* start = nullptr;
  sel::Sel* limit = nullptr;
  bool has_start = false;
  Cv* k = i < n ? cv::cv_kid(at_rule, i) : nullptr;
  if (k != nullptr && k->kind == cv::kParenBlock) {
    Result<Cv> l = kids_as_list(k);
    if (l.status != 0) return {l.status, nullptr};
    Result<sel::Sel> s = sel::sel_parse(l.value, names, scratch);
    if (s.status != 0) return {s.status, nullptr};
    if (s.value == nullptr) return {0, nullptr};
    start = s.value;
    has_start = true;
    i = m_skip_ws(at_rule, i + 1, n);
  }
  if (i < n) {
    if (!m_is_word(cv::cv_kid(at_rule, i), "to", 2)) return {0, nullptr};
    uint64_t j = m_skip_ws(at_rule, i + 1, n);
    Cv* b = j < n ? cv::cv_kid(at_rule, j) : nullptr;
    if (b == nullptr || b->kind != cv::kParenBlock) return {0, nullptr};
    Result<Cv> l = kids_as_list(b);
    if (l.status != 0) return {l.status, nullptr};
    Result<sel::Sel> s = sel::scope_parse(l.value, names, scratch, nullptr);
    if (s.status != 0) return {s.status, nullptr};
    if (s.value == nullptr) return {0, nullptr};
    limit = s.value;
    i = m_skip_ws(at_rule, j + 1, n);
  }
  if (i < n) return {0, nullptr};
  node::Node* owner = nullptr;
  if (!has_start) {
    owner = scope_owner;
    implicit_scope_seen = 1;
  }
  return sel::scope_new(start, limit, owner, has_start ? 1 : 0);
}

uint32_t scope_split_block(const Cv* list, Cv* rule_list, Cv* decl_list) {
  Result<Cv> pending = cv::list_new();
  if (pending.status != 0) return pending.status;
  auto first_non_ws = [&](const Cv* l) -> const Cv* {
    uint64_t m = cv::cv_kids_count(l);
    uint64_t j = m_skip_ws(l, 0, m);
    return j < m ? cv::cv_kid(l, j) : nullptr;
  };
  auto move_all = [&](Cv* to) -> uint32_t {
    uint64_t m = cv::cv_kids_count(pending.value);
    for (uint64_t j = 0; j < m; ++j) {
      uint32_t st = cv::kids_append(to, cv::cv_kid(pending.value, j));
      if (st != 0) return st;
    }
    return 0;
  };
  uint64_t n = cv::cv_kids_count(list);
  for (uint64_t i = 0; i < n; ++i) {
    Cv* k = cv::cv_kid(list, i);
    if (k == nullptr) continue;
    if (k->kind == cv::kCurlyBlock || k->kind == tok::kSemicolon) {
      Cv* to = rule_list;
      if (k->kind == tok::kSemicolon) {
        const Cv* f = first_non_ws(pending.value);
        if (f != nullptr && f->kind != tok::kAtKeyword) to = decl_list;
      }
      uint32_t st = move_all(to);
      if (st == 0) st = cv::kids_append(to, k);
      if (st != 0) return st;
      pending = cv::list_new();
      if (pending.status != 0) return pending.status;
    } else {
      uint32_t st = cv::kids_append(pending.value, k);
      if (st != 0) return st;
    }
  }
  if (first_non_ws(pending.value) != nullptr) return move_all(decl_list);
  return 0;
}

Result<Rule> scope_block(Cv* at_rule, Cv* list, int32_t origin, uint32_t order, names::Names* names,
                         mem::CpBuf* scratch, uint32_t* order_out, const Media* media) {
  *order_out = order;
  set_parse_scope_for(origin);
  Result<sel::ScopeRule> scope = scope_prelude(at_rule, names, scratch);
  if (scope.status != 0) return {scope.status, nullptr};
  if (scope.value == nullptr) {
    ++collect_counters.discarded_sel;
    return {0, nullptr};
  }
  Result<Cv> rule_list = cv::list_new();
  if (rule_list.status != 0) return {rule_list.status, nullptr};
  Result<Cv> decl_list = cv::list_new();
  if (decl_list.status != 0) return {decl_list.status, nullptr};
  uint32_t st = scope_split_block(list, rule_list.value, decl_list.value);
  if (st != 0) return {st, nullptr};

  sel::ScopeRule* kept = scope_cur;
  scope_cur = scope.value;
  uint32_t running = order;
  Rule* bare = nullptr;
  if (cv::cv_kids_count(decl_list.value) > 0) {
    Result<rt::GcVec> decls = parse_block_declarations(decl_list.value);
    if (decls.status != 0) {
      scope_cur = kept;
      return {decls.status, nullptr};
    }
    if (rt::gcvec_length(decls.value) > 0) {
      Result<sel::Sel> s = sel::scope_bare_sel(scope.value);
      if (s.status != 0) {
        scope_cur = kept;
        return {s.status, nullptr};
      }
      Result<Rule> r = rule_make(s.value, decls.value, origin, running, layer_reg.layer_current);
      if (r.status != 0) {
        scope_cur = kept;
        return r;
      }
      bare = r.value;
      ++running;
    }
  }
  uint32_t next = running;
  Result<Rule> nested = block_rules(rule_list.value, origin, running, names, scratch, &next, media);
  scope_cur = kept;
  if (nested.status != 0) return nested;
  *order_out = next;
  if (bare == nullptr) return nested;
  bare->next = nested.value;
  return {0, bare};
}

}  // namespace cascade
