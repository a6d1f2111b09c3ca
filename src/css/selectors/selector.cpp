// The selector engine: records, parser, matching, element states, class
// cache, @scope and the ancestor filter.
#include "css/selectors/selector.h"

#include <cstddef>
#include <cstring>

#include "css/selectors/ancestor_bits.h"
#include "css/selectors/attr_case.h"
#include "css/selectors/lang_range.h"
#include "css/selectors/pseudo_never.h"
#include "css/selectors/selector_internal.h"
#include "css/selectors/text_match.h"
#include "css/selectors/weight.h"
#include "css/syntax/anb.h"
#include "css/syntax/tokenizer.h"
#include "dom/node/shadow.h"
#include "lib/gc/rt.h"

namespace sel {

static gc::TypeReg<Sim> reg_sim(gc::kTypeSim, "Sim", 0,
                                {offsetof(Sim, next), offsetof(Sim, text), offsetof(Sim, args)});
static gc::TypeReg<Cpd> reg_cpd(gc::kTypeCpd, "Cpd", 0,
                                {offsetof(Cpd, first), offsetof(Cpd, left)});
static gc::TypeReg<Sel> reg_sel(gc::kTypeSel, "Sel", 0,
                                {offsetof(Sel, subject), offsetof(Sel, next),
                                 offsetof(Sel, scope_rule)});
static gc::TypeReg<ScopeRule> reg_scope_rule(gc::kTypeScopeRule, "ScopeRule", 0,
                                             {offsetof(ScopeRule, roots),
                                              offsetof(ScopeRule, limits),
                                              offsetof(ScopeRule, implicit_root)});

// ===========================================================================
// Records
// ===========================================================================

Result<Sim> sim_new(int32_t kind) {
  Sim* s = rt::gc_new<Sim>(gc::kTypeSim);
  if (s == nullptr) return {1, nullptr};
  s->kind = kind;
  return {0, s};
}

namespace {

Result<Cpd> cpd_new() {
  Cpd* c = rt::gc_new<Cpd>(gc::kTypeCpd);
  return {c == nullptr ? 1u : 0u, c};
}

Result<Sel> sel_new(Cpd* subject, uint32_t specificity, int32_t pe) {
  Sel* s = rt::gc_new<Sel>(gc::kTypeSel);
  if (s == nullptr) return {1, nullptr};
  s->subject = subject;
  s->specificity = specificity;
  s->pe = pe;
  s->tree_scope = parse_tree_scope;
  return {0, s};
}

// A new compound holding `:scope` alone.
Result<Cpd> scope_compound() {
  Result<Sim> s = sim_new(kPseudoCode);
  if (s.status != 0) return {1, nullptr};
  s.value->code = kScope;
  Result<Cpd> c = cpd_new();
  if (c.status != 0) return c;
  c.value->first = s.value;
  return c;
}

inline bool is_elem(const Node* n) {
  return node::node_is_elem(n);
}

}  // namespace

// ===========================================================================
// Parser
// ===========================================================================

int32_t parse_tree_scope = 0;
int32_t nesting_amp = 0;

void set_parse_scope(int32_t scope) {
  parse_tree_scope = scope;
}

namespace {

// Compounds and argument lists along the path being parsed (see
// kMaxSelectorDepth).
uint32_t g_parse_depth = 0;

struct DepthGuard {
  uint32_t saved;
  DepthGuard() : saved(g_parse_depth) {}
  ~DepthGuard() { g_parse_depth = saved; }
};

// One level deeper; false (and the input invalid) past the limit.
bool deeper(SelParser* p) {
  if (++g_parse_depth > kMaxSelectorDepth) {
    p->ok = 0;
    return false;
  }
  return true;
}

template <typename T>
Result<T> invalid(SelParser* p) {
  p->ok = 0;
  return {0, nullptr};
}

inline uint32_t sat_add(uint32_t x, uint32_t y) {
  uint32_t r = x + y;
  return r < x ? 0xFFFFFFFFu : r;
}

void count_a(SelParser* p) {
  p->count_a = sat_add(p->count_a, 1);
}
void count_b(SelParser* p) {
  p->count_b = sat_add(p->count_b, 1);
}
void count_c(SelParser* p) {
  p->count_c = sat_add(p->count_c, 1);
}

// Adds the largest specificity of the list to the cursor's counts.
void add_max_specificity(SelParser* p, const Sel* list) {
  uint32_t best = 0;
  for (const Sel* s = list; s != nullptr; s = s->next)
    if (s->specificity > best) best = s->specificity;
  p->count_a = sat_add(p->count_a, specpack::spec_a(best));
  p->count_b = sat_add(p->count_b, specpack::spec_b(best));
  p->count_c = sat_add(p->count_c, specpack::spec_c(best));
}

// A cursor over the arguments of a function node.
SelParser nested_cursor(const SelParser* outer, cv::Cv* fn, uint32_t extra_has) {
  SelParser q{};
  q.list = fn;
  q.pos = 0;
  q.end = cv::cv_kids_count(fn);
  q.names = outer->names;
  q.scratch = outer->scratch;
  q.ok = 1;
  q.has_depth = outer->has_depth + extra_has;
  return q;
}

int32_t kid_kind(const cv::Cv* n, uint64_t i) {
  const cv::Cv* k = cv::cv_kid(n, i);
  return k == nullptr ? 0 : k->kind;
}

bool name_is(const Chain* c, const char* text) {
  return pseudo_never::is_name(c, text, std::strlen(text));
}

// Appends the chain's code points to the buffer; false when it cannot grow.
bool chain_into(const Chain* c, mem::CpBuf* b) {
  uint64_t before = b->len;
  node::chain_after_cpbuf(c, b);
  return b->len == before + node::chain_len(c);
}

}  // namespace

int32_t sp_kind(const SelParser* p) {
  cv::Cv* n = sp_node(p);
  return n == nullptr ? 0 : n->kind;
}

cv::Cv* sp_node(const SelParser* p) {
  return p->pos < p->end ? cv::cv_kid(p->list, p->pos) : nullptr;
}

bool sp_skip_ws(SelParser* p) {
  bool skipped = false;
  while (!sp_end(p) && sp_kind(p) == tok::kWhitespace) {
    sp_step(p);
    skipped = true;
  }
  return skipped;
}

bool is_delim_char(const cv::Cv* n, uint32_t cp) {
  return n != nullptr && n->kind == tok::kDelim && node::chain_len(n->text) == 1 &&
         node::chain_at(n->text, 0) == cp;
}

uint32_t atom_of_chain(SelParser* p, const Chain* c, bool lower) {
  p->scratch->len = 0;
  chain_into(c, p->scratch);
  if (lower)
    for (uint64_t i = 0; i < p->scratch->len; ++i)
      p->scratch->data[i] = tok::ascii_lower(p->scratch->data[i]);
  return names::names_of_cp(p->names, p->scratch);
}

Result<Sel> sel_parse(cv::Cv* list, names::Names* names, mem::CpBuf* scratch) {
  SelParser p{};
  p.list = list;
  p.pos = 0;
  p.end = cv::cv_kids_count(list);
  p.names = names;
  p.scratch = scratch;
  p.ok = 1;
  if (p.end == 0) return {0, nullptr};
  Result<Sel> r = parse_selector_list(&p);
  if (r.status != 0) return {1, nullptr};
  return {0, p.ok != 0 ? r.value : nullptr};
}

Result<Sel> parse_selector_list(SelParser* p) {
  Sel* head = nullptr;
  Sel* tail = nullptr;
  for (;;) {
    p->count_a = p->count_b = p->count_c = 0;
    Result<Cpd> c = parse_complex(p);
    if (c.status != 0) return {1, nullptr};
    if (p->ok == 0 || c.value == nullptr) return invalid<Sel>(p);
    Result<Sel> s =
        sel_new(c.value, specpack::spec_pack(p->count_a, p->count_b, p->count_c), p->pe);
    if (s.status != 0) return s;
    p->pe = 0;
    if (tail == nullptr) {
      head = s.value;
    } else {
      tail->next = s.value;
    }
    tail = s.value;
    if (sp_end(p)) return {0, head};
    if (sp_kind(p) != tok::kComma) return invalid<Sel>(p);
    sp_step(p);
  }
}

Result<Sel> parse_relative_list(SelParser* p) {
  Sel* head = nullptr;
  Sel* tail = nullptr;
  for (;;) {
    p->count_a = p->count_b = p->count_c = 0;
    sp_skip_ws(p);
    int32_t lead = kDescendant;
    cv::Cv* n = sp_node(p);
    if (is_delim_char(n, '>')) {
      lead = kChild;
    } else if (is_delim_char(n, '+')) {
      lead = kNextSibling;
    } else if (is_delim_char(n, '~')) {
      lead = kLaterSibling;
    }
    if (lead != kDescendant) {
      sp_step(p);
      sp_skip_ws(p);
    }
    Result<Cpd> c = parse_complex(p);
    if (c.status != 0) return {1, nullptr};
    if (p->ok == 0 || c.value == nullptr) return invalid<Sel>(p);
    Result<Sel> s =
        sel_new(c.value, specpack::spec_pack(p->count_a, p->count_b, p->count_c), kPeNone);
    if (s.status != 0) return s;
    Cpd* leftmost = c.value;
    while (leftmost->left.get() != nullptr) leftmost = leftmost->left;
    leftmost->comb = lead;
    p->pe = 0;
    if (tail == nullptr) {
      head = s.value;
    } else {
      tail->next = s.value;
    }
    tail = s.value;
    if (sp_end(p)) return {0, head};
    if (sp_kind(p) != tok::kComma) return invalid<Sel>(p);
    sp_step(p);
  }
}

Result<Cpd> parse_complex(SelParser* p) {
  DepthGuard guard;
  sp_skip_ws(p);
  int32_t comb = kCombNone;
  Cpd* left = nullptr;
  for (;;) {
    if (!deeper(p)) return {0, nullptr};
    Result<Cpd> r = parse_compound(p);
    if (r.status != 0) return r;
    if (p->ok == 0) return {0, nullptr};
    Cpd* cur = r.value;
    cur->left = left;
    cur->comb = comb;
    bool ws = sp_skip_ws(p);
    if (sp_end(p) || sp_kind(p) == tok::kComma) return {0, cur};
    cv::Cv* n = sp_node(p);
    if (is_delim_char(n, '>')) {
      comb = kChild;
    } else if (is_delim_char(n, '+')) {
      comb = kNextSibling;
    } else if (is_delim_char(n, '~')) {
      comb = kLaterSibling;
    } else {
      comb = kCombNone;
    }
    if (comb != kCombNone) {
      sp_step(p);
      sp_skip_ws(p);
    } else {
      if (!ws) return invalid<Cpd>(p);
      comb = kDescendant;
    }
    left = cur;
  }
}

Result<Cpd> parse_compound(SelParser* p) {
  Result<Cpd> cr = cpd_new();
  if (cr.status != 0) return cr;
  Cpd* cpd = cr.value;
  Sim* last = nullptr;
  for (;;) {
    cv::Cv* n = sp_node(p);
    if (n == nullptr) break;
    int32_t k = n->kind;
    Sim* s = nullptr;
    if (k == tok::kIdent) {
      sp_step(p);
      Result<Sim> r = sim_new(kType);
      if (r.status != 0) return {1, nullptr};
      s = r.value;
      s->text = n->text.get();
      s->atom = atom_of_chain(p, n->text, true);
      s->atom_exact = atom_of_chain(p, n->text, false);
      count_c(p);
    } else if (is_delim_char(n, '*')) {
      sp_step(p);
      Result<Sim> r = sim_new(kUniversal);
      if (r.status != 0) return {1, nullptr};
      s = r.value;
    } else if (nesting_amp != 0 && is_delim_char(n, '&')) {
      sp_step(p);
      Result<Sim> r = sim_new(kPseudoCode);
      if (r.status != 0) return {1, nullptr};
      s = r.value;
      s->code = kScope;
    } else if (is_delim_char(n, '.')) {
      sp_step(p);
      cv::Cv* name = sp_node(p);
      if (name == nullptr || name->kind != tok::kIdent) return invalid<Cpd>(p);
      sp_step(p);
      Result<Sim> r = sim_new(kClass);
      if (r.status != 0) return {1, nullptr};
      s = r.value;
      s->text = name->text.get();
      s->atom_exact = atom_of_chain(p, name->text, false);
      count_b(p);
    } else if (k == tok::kHash) {
      if ((n->flags & tok::kFlagId) == 0) return invalid<Cpd>(p);
      sp_step(p);
      Result<Sim> r = sim_new(kId);
      if (r.status != 0) return {1, nullptr};
      s = r.value;
      s->text = n->text.get();
      s->atom_exact = atom_of_chain(p, n->text, false);
      count_a(p);
    } else if (k == cv::kSquareBlock) {
      sp_step(p);
      Result<Sim> r = parse_attribute(p, n);
      if (r.status != 0) return {1, nullptr};
      if (p->ok == 0) return {0, nullptr};
      s = r.value;
      count_b(p);
    } else if (k == tok::kColon) {
      Result<Sim> r = parse_pseudo(p);
      if (r.status != 0) return {1, nullptr};
      if (p->ok == 0) return {0, nullptr};
      s = r.value;
    } else {
      break;
    }
    if (last == nullptr) {
      cpd->first = s;
    } else {
      last->next = s;
    }
    last = s;
    if (s->kind == kScopedFn && s->code == kSlotted) cpd->slotted = 1;
  }
  if (last == nullptr) return invalid<Cpd>(p);
  return {0, cpd};
}

Result<Sim> parse_attribute(SelParser* p, cv::Cv* block) {
  uint64_t n = cv::cv_kids_count(block);
  uint64_t i = 0;
  auto skip_ws = [&] {
    while (i < n && kid_kind(block, i) == tok::kWhitespace) ++i;
  };
  skip_ws();
  if (i >= n) return invalid<Sim>(p);
  cv::Cv* name = nullptr;
  cv::Cv* x = cv::cv_kid(block, i);
  if (is_delim_char(x, '*')) {
    // Any namespace: accepted, nothing recorded.
    if (!is_delim_char(cv::cv_kid(block, i + 1), '|') || kid_kind(block, i + 2) != tok::kIdent)
      return invalid<Sim>(p);
    name = cv::cv_kid(block, i + 2);
    i += 3;
  } else if (is_delim_char(x, '|')) {
    // No namespace.
    if (kid_kind(block, i + 1) != tok::kIdent) return invalid<Sim>(p);
    name = cv::cv_kid(block, i + 1);
    i += 2;
  } else {
    if (kid_kind(block, i) != tok::kIdent) return invalid<Sim>(p);
    name = x;
    i += 1;
  }
  // Named namespace prefixes are not supported.
  if (is_delim_char(cv::cv_kid(block, i), '|') && kid_kind(block, i + 1) == tok::kIdent)
    return invalid<Sim>(p);
  Result<Sim> r = sim_new(kAttribute);
  if (r.status != 0) return r;
  Sim* s = r.value;
  s->atom = atom_of_chain(p, name->text, true);
  if (attrci::attr_name_html_ci(p->scratch)) s->flags |= kFlagHtmlCi;
  skip_ws();
  if (i >= n) return {0, s};
  x = cv::cv_kid(block, i);
  if (is_delim_char(x, '=')) {
    s->code = kOpEquals;
  } else {
    switch (x->kind) {
      case tok::kIncludeMatch:
        s->code = kOpWord;
        break;
      case tok::kDashMatch:
        s->code = kOpDash;
        break;
      case tok::kPrefixMatch:
        s->code = kOpPrefix;
        break;
      case tok::kSuffixMatch:
        s->code = kOpSuffix;
        break;
      case tok::kSubstringMatch:
        s->code = kOpSubstring;
        break;
      default:
        return invalid<Sim>(p);
    }
  }
  ++i;
  skip_ws();
  if (i >= n) return invalid<Sim>(p);
  x = cv::cv_kid(block, i);
  if (x->kind != tok::kIdent && x->kind != tok::kString) return invalid<Sim>(p);
  s->text = x->text.get();
  ++i;
  skip_ws();
  if (i >= n) return {0, s};
  x = cv::cv_kid(block, i);
  if (x->kind != tok::kIdent || node::chain_len(x->text) != 1) return invalid<Sim>(p);
  uint32_t f = tok::ascii_lower(node::chain_at(x->text, 0));
  if (f == 's') {
    s->flags |= kFlagS;
  } else if (f == 'i') {
    s->flags |= kFlagI;
  } else {
    return invalid<Sim>(p);
  }
  ++i;
  skip_ws();
  if (i < n) return invalid<Sim>(p);
  return {0, s};
}

// ---------------------------------------------------------------------------
// Pseudo-classes and pseudo-elements
// ---------------------------------------------------------------------------

int32_t pe_of_name(const Chain* name, bool one_colon) {
  if (name_is(name, "before")) return kPeBefore;
  if (name_is(name, "after")) return kPeAfter;
  if (name_is(name, "first-line") || name_is(name, "first-letter")) return kPeOther;
  if (one_colon) return kPeNone;
  static const char* const kTwoColon[] = {
      "backdrop", "marker", "selection", "file-selector-button", "cue", "target-text"};
  for (const char* t : kTwoColon)
    if (name_is(name, t)) return kPeOther;
  if (node::chain_starts_ascii_small(name, "-webkit-", 8)) return kPeOther;
  return kPeNone;
}

bool is_placeholder_name(const Chain* name) {
  return name_is(name, "placeholder") || name_is(name, "-webkit-input-placeholder") ||
         name_is(name, "-ms-input-placeholder") || name_is(name, "-moz-placeholder");
}

int32_t pseudo_code(const Chain* name) {
  static const struct {
    const char* name;
    int32_t code;
  } kCodes[] = {
      {"empty", kEmpty},
      {"first-of-type", kFirstOfType},
      {"last-of-type", kLastOfType},
      {"only-of-type", kOnlyOfType},
      {"any-link", kAnyLink},
      {"focus-within", kFocusWithin},
      {"focus-visible", kFocusVisible},
      {"target", kNever},
      {"active", kNever},
      {"scope", kScope},
      {"defined", kDefined},
      {"required", kRequired},
      {"optional", kOptional},
      {"read-write", kReadWrite},
      {"read-only", kReadOnly},
      {"host", kHost},
      {"popover-open", kPopoverOpen},
  };
  for (const auto& e : kCodes)
    if (name_is(name, e.name)) return e.code;
  if (pseudo_never::never_pseudo(name)) return kNever;
  return 0;
}

namespace {

// A pseudo-element: the cursor's pe, c + 1, and the kind-2 carrier.
Result<Sim> pseudo_element(SelParser* p, int32_t pe) {
  p->pe = pe;
  count_c(p);
  return sim_new(kUniversal);
}

// :not(), :is(), :where().
Result<Sim> parse_list_fn(SelParser* p, cv::Cv* fn, int32_t kind) {
  DepthGuard guard;
  if (!deeper(p)) return {0, nullptr};
  Result<Sim> r = sim_new(kind);
  if (r.status != 0) return r;
  Sim* s = r.value;
  SelParser q = nested_cursor(p, fn, 0);
  Result<Sel> l = parse_selector_list(&q);
  if (l.status != 0) return {1, nullptr};
  if (q.ok == 0 || l.value == nullptr) return invalid<Sim>(p);
  s->args = l.value;
  if (kind != kWhere) add_max_specificity(p, l.value);
  return {0, s};
}

Result<Sim> parse_has(SelParser* p, cv::Cv* fn) {
  if (p->has_depth > 0) return invalid<Sim>(p);
  DepthGuard guard;
  if (!deeper(p)) return {0, nullptr};
  Result<Sim> r = sim_new(kHas);
  if (r.status != 0) return r;
  Sim* s = r.value;
  SelParser q = nested_cursor(p, fn, 1);
  Result<Sel> l = parse_relative_list(&q);
  if (l.status != 0) return {1, nullptr};
  if (q.ok == 0 || l.value == nullptr) return invalid<Sim>(p);
  s->args = l.value;
  add_max_specificity(p, l.value);
  return {0, s};
}

Result<Sim> parse_lang(SelParser* p, cv::Cv* fn) {
  Result<Chain> cr = node::chain_new();
  if (cr.status != 0) return {1, nullptr};
  Chain* ranges = cr.value;
  bool want_item = true;
  uint64_t n = cv::cv_kids_count(fn);
  for (uint64_t i = 0; i < n; ++i) {
    cv::Cv* k = cv::cv_kid(fn, i);
    if (k->kind == tok::kWhitespace) continue;
    if (k->kind == tok::kComma) {
      if (want_item) return invalid<Sim>(p);
      if (node::chain_push(ranges, ',') != 0) return {1, nullptr};
      want_item = true;
    } else if (k->kind == tok::kIdent || k->kind == tok::kString) {
      if (!want_item) return invalid<Sim>(p);
      node::ChainReader rd;
      node::run_start(&rd, k->text);
      for (uint64_t j = node::chain_len(k->text); j > 0; --j)
        if (node::chain_push(ranges, tok::ascii_lower(node::run_char(&rd))) != 0)
          return {1, nullptr};
      want_item = false;
    } else {
      return invalid<Sim>(p);
    }
  }
  if (want_item) return invalid<Sim>(p);  // no item at all, or a trailing comma
  Result<Sim> r = sim_new(kLang);
  if (r.status != 0) return r;
  r.value->text = ranges;
  r.value->atom = names::names_of_bytes(p->names, "lang", 4);
  count_b(p);
  return r;
}

}  // namespace

Result<Sim> parse_scoped_fn(SelParser* p, cv::Cv* fn, int32_t code) {
  DepthGuard guard;
  if (!deeper(p)) return {0, nullptr};
  SelParser q = nested_cursor(p, fn, 0);
  Result<Sel> l = parse_selector_list(&q);
  if (l.status != 0) return {1, nullptr};
  if (q.ok == 0 || l.value == nullptr) return invalid<Sim>(p);
  Result<Sim> r = sim_new(kScopedFn);
  if (r.status != 0) return r;
  r.value->code = code;
  r.value->args = l.value;
  if (code == kSlotted) {
    count_c(p);
  } else {
    count_b(p);
  }
  add_max_specificity(p, l.value);
  return r;
}

void cv_write_tokens(const cv::Cv* fn, mem::CpBuf* out) {
  uint64_t n = cv::cv_kids_count(fn);
  for (uint64_t i = 0; i < n; ++i) {
    const cv::Cv* k = cv::cv_kid(fn, i);
    switch (k->kind) {
      case tok::kWhitespace:
        mem::cp_push(out, ' ');
        break;
      case tok::kIdent:
      case tok::kNumber:
      case tok::kDelim:
        chain_into(k->text, out);
        break;
      case tok::kDimension:
        chain_into(k->text, out);
        chain_into(k->unit, out);
        break;
      case tok::kPercentage:
        chain_into(k->text, out);
        mem::cp_push(out, '%');
        break;
      default:
        mem::cp_push(out, '!');
        break;
    }
  }
}

bool parse_nth(SelParser* p, cv::Cv* fn, Sim* s) {
  tok::Tokens t;
  tok::tokens_new(&t);
  p->scratch->len = 0;
  cv_write_tokens(fn, p->scratch);
  tok::tokenize_ptr(&t, p->scratch->data, p->scratch->len);
  anb::AnB r;
  bool ok = anb::anb_parse(&t, &r);
  tok::tokens_free(&t);
  if (!ok) return false;
  s->nth_a = r.a;
  s->nth_b = r.b;
  return true;
}

Result<Sim> parse_pseudo(SelParser* p) {
  sp_step(p);  // the colon
  cv::Cv* n = sp_node(p);
  if (n == nullptr) return invalid<Sim>(p);
  if (n->kind == tok::kColon) {
    sp_step(p);
    cv::Cv* m = sp_node(p);
    if (m != nullptr && m->kind == cv::kFunction && name_is(m->text, "slotted")) {
      sp_step(p);
      return parse_scoped_fn(p, m, kSlotted);
    }
    if (m == nullptr || m->kind != tok::kIdent) return invalid<Sim>(p);
    if (is_placeholder_name(m->text)) {
      sp_step(p);
      return pseudo_element(p, kPePlaceholder);
    }
    int32_t pe = pe_of_name(m->text, false);
    if (pe == kPeNone) return invalid<Sim>(p);
    sp_step(p);
    return pseudo_element(p, pe);
  }
  if (n->kind == tok::kIdent) {
    sp_step(p);
    const Chain* name = n->text;
    if (is_placeholder_name(name)) return pseudo_element(p, kPePlaceholder);
    int32_t pe = pe_of_name(name, true);
    if (pe != kPeNone) return pseudo_element(p, pe);
    static const struct {
      const char* name;
      int32_t kind;
    } kFirst[] = {{"enabled", kEnabled},
                  {"disabled", kDisabled},
                  {"placeholder-shown", kPlaceholderShown}},
      kLater[] = {{"link", kLink},
                  {"visited", kVisited},
                  {"checked", kChecked},
                  {"hover", kHover},
                  {"first-child", kFirstChild},
                  {"last-child", kLastChild},
                  {"only-child", kOnlyChild},
                  {"focus", kFocus},
                  {"root", kRoot}};
    for (const auto& e : kFirst)
      if (name_is(name, e.name)) {
        count_b(p);
        return sim_new(e.kind);
      }
    int32_t code = pseudo_code(name);
    if (code != 0) {
      count_b(p);
      Result<Sim> r = sim_new(kPseudoCode);
      if (r.status == 0) r.value->code = code;
      return r;
    }
    for (const auto& e : kLater)
      if (name_is(name, e.name)) {
        count_b(p);
        return sim_new(e.kind);
      }
    return invalid<Sim>(p);
  }
  if (n->kind == cv::kFunction) {
    sp_step(p);
    const Chain* name = n->text;
    if (name_is(name, "host")) return parse_scoped_fn(p, n, kHostFn);
    if (name_is(name, "host-context")) return parse_scoped_fn(p, n, kHostContext);
    static const struct {
      const char* name;
      int32_t kind;
    } kNth[] = {{"nth-child", kNthChild},
                {"nth-of-type", kNthOfType},
                {"nth-last-of-type", kNthLastOfType},
                {"nth-last-child", kNthLastChild}};
    for (const auto& e : kNth)
      if (name_is(name, e.name)) {
        Result<Sim> r = sim_new(e.kind);
        if (r.status != 0) return r;
        if (!parse_nth(p, n, r.value)) return invalid<Sim>(p);
        count_b(p);
        return r;
      }
    if (name_is(name, "not")) return parse_list_fn(p, n, kNot);
    if (name_is(name, "lang")) return parse_lang(p, n);
    if (name_is(name, "has")) return parse_has(p, n);
    if (name_is(name, "is")) return parse_list_fn(p, n, kIs);
    if (name_is(name, "where")) return parse_list_fn(p, n, kWhere);
    return invalid<Sim>(p);
  }
  return invalid<Sim>(p);
}

// ===========================================================================
// Matching
// ===========================================================================

int32_t cur_tree_scope = -1;
uint64_t sel_measure[6] = {0, 0, 0, 0, 0, 0};

MatchCtx* ctx_new(MatchCtx* c, names::Names* names) {
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  c->names = names;
  return c;
}

void ctx_init(MatchCtx* c) {
  mem::cp_init(&c->scratch_a);
  mem::cp_init(&c->scratch_b);
  c->atom_class = names::names_of_bytes(c->names, "class", 5);
  c->atom_id = names::names_of_bytes(c->names, "id", 2);
}

void ctx_free(MatchCtx* c) {
  mem::cp_free(&c->scratch_a);
  mem::cp_free(&c->scratch_b);
}

void ctx_set_scope(MatchCtx* c, Node* n) {
  c->scope = is_elem(n) ? n : nullptr;
}

bool cur_has_class(const MatchCtx* c, uint32_t atom) {
  uint64_t n = c->key_class_n < 64 ? c->key_class_n : 64;
  for (uint64_t i = 0; i < n; ++i)
    if (c->key_classes[i] == atom) return true;
  return false;
}

uint64_t measure_counter(uint32_t index) {
  return index < 6 ? sel_measure[index] : 0;
}

void measure_null() {
  for (uint64_t& m : sel_measure) m = 0;
}

namespace {

// ---------------------------------------------------------------------------
// Failure memo. Matching with combinators backtracks: a selector such as
// ".x * * * * * * a" tried against a deep tree visits the same (compound,
// element) pairs over and over, exponentially many times. Once one top-level
// match has made more than kMemoAfter compound-chain tests, the pairs that
// failed are remembered (with the tree scope they were tested under) until
// the top-level match ends, so each pair is worked out at most once more.
// Results never change; the memo only saves work. Entries hold addresses
// for identity only: nothing is allocated on the collected heap while a
// match runs, so they cannot be reused meanwhile.
// ---------------------------------------------------------------------------

struct MemoEntry {
  const void* cpd;
  const void* node;
  int32_t scope;
  uint32_t epoch;  // valid while equal to g_epoch
};

constexpr uint64_t kMemoAfter = 256;
constexpr uint64_t kMemoFirst = 4096;     // entries
constexpr uint64_t kMemoMost = 1u << 20;  // entries

MemoEntry* g_memo = nullptr;
uint64_t g_memo_cap = 0;
uint64_t g_memo_used = 0;  // entries of the current epoch
uint32_t g_epoch = 0;
uint32_t g_depth = 0;  // match_complex calls open
uint64_t g_steps = 0;  // match_complex calls in this epoch

void memo_new_epoch() {
  g_steps = 0;
  g_memo_used = 0;
  if (++g_epoch == 0) {
    for (uint64_t i = 0; i < g_memo_cap; ++i) g_memo[i].epoch = 0;
    g_epoch = 1;
  }
}

uint64_t memo_hash(const void* cpd, const void* n, int32_t scope) {
  uint64_t h = reinterpret_cast<uintptr_t>(cpd) * 0x9E3779B97F4A7C15ull;
  h ^= reinterpret_cast<uintptr_t>(n) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  h ^= static_cast<uint32_t>(scope) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  return h * 0xBF58476D1CE4E5B9ull;
}

bool memo_has(const void* cpd, const void* n, int32_t scope) {
  if (g_memo == nullptr) return false;
  uint64_t mask = g_memo_cap - 1;
  for (uint64_t i = memo_hash(cpd, n, scope) & mask;; i = (i + 1) & mask) {
    const MemoEntry& e = g_memo[i];
    if (e.epoch != g_epoch) return false;
    if (e.cpd == cpd && e.node == n && e.scope == scope) return true;
  }
}

void memo_insert(MemoEntry* table, uint64_t cap, const MemoEntry& v) {
  uint64_t mask = cap - 1;
  uint64_t i = memo_hash(v.cpd, v.node, v.scope) & mask;
  while (table[i].epoch == g_epoch) i = (i + 1) & mask;
  table[i] = v;
}

void memo_put(const void* cpd, const void* n, int32_t scope) {
  if ((g_memo_used + 1) * 2 > g_memo_cap) {
    uint64_t cap = g_memo_cap == 0 ? kMemoFirst : g_memo_cap * 2;
    MemoEntry* t = cap <= kMemoMost
                       ? static_cast<MemoEntry*>(mem::heap_alloc(cap * sizeof(MemoEntry)))
                       : nullptr;
    if (t != nullptr) {
      for (uint64_t i = 0; i < g_memo_cap; ++i)
        if (g_memo[i].epoch == g_epoch) memo_insert(t, cap, g_memo[i]);
      mem::heap_free(g_memo, g_memo_cap * sizeof(MemoEntry));
      g_memo = t;
      g_memo_cap = cap;
    } else if (g_memo == nullptr) {
      return;
    } else {
      // Full: forget everything and go on remembering from here.
      uint64_t steps = g_steps;
      memo_new_epoch();
      g_steps = steps;
    }
  }
  memo_insert(g_memo, g_memo_cap, MemoEntry{cpd, n, scope, g_epoch});
  ++g_memo_used;
}

// The left compound at p or any ancestor of p (shadow roots replaced by
// their hosts).
bool ancestor_walk(const Cpd* left, Node* p, MatchCtx* c) {
  while (p != nullptr) {
    if (node::node_is_shadow_root(p)) p = p->previous_sibling;
    if (p == nullptr) return false;
    if (match_up(left, p, c)) return true;
    p = p->parent;
  }
  return false;
}

bool complex_body(const Cpd* cpd, Node* n, MatchCtx* c) {
  if (!match_compound(cpd, n, c)) return false;
  const Cpd* left = cpd->left;
  if (left == nullptr) return true;
  if (n == nullptr) return false;
  if (cpd->slotted != 0) {
    Node* slot = shadow::host_of_slot_assigned(n);
    if (slot == nullptr) return false;
    if (cpd->comb == kChild) return match_up(left, slot->parent, c);
    if (cpd->comb == kDescendant) return ancestor_walk(left, slot->parent, c);
    return false;
  }
  switch (cpd->comb) {
    case kChild:
      return match_up(left, n->parent, c);
    case kDescendant:
      return ancestor_walk(left, n->parent, c);
    case kNextSibling: {
      Node* prev = previous_elem(n);
      return prev != nullptr && match_complex(left, prev, c);
    }
    case kLaterSibling:
      for (Node* prev = previous_elem(n); prev != nullptr; prev = previous_elem(prev))
        if (match_complex(left, prev, c)) return true;
      return false;
    default:
      return false;
  }
}

bool any_subject_matches(const Sel* list, Node* n, MatchCtx* c) {
  for (const Sel* s = list; s != nullptr; s = s->next)
    if (s->subject.get() != nullptr && match_complex(s->subject, n, c)) return true;
  return false;
}

bool attribute_test(const Sim* s, Node* n, MatchCtx* c) {
  if (!attribute_value(c, n, s->atom, &c->scratch_a)) return false;
  if (s->code == kOpPresent) return true;
  c->scratch_b.len = 0;
  chain_into(s->text, &c->scratch_b);
  bool fold =
      (s->flags & kFlagI) != 0 || ((s->flags & kFlagHtmlCi) != 0 && (s->flags & kFlagS) == 0 &&
                                   node::elem_ns(n) == node::kNsHtml);
  const mem::CpBuf* hay = &c->scratch_a;
  const mem::CpBuf* needle = &c->scratch_b;
  switch (s->code) {
    case kOpEquals:
      return seltext::cp_equal_range(hay, 0, hay->len, needle, fold);
    case kOpWord:
      return seltext::cp_has_word(hay, needle, fold);
    case kOpDash:
      return seltext::cp_dash(hay, needle, fold);
    case kOpPrefix:
      return seltext::cp_starts(hay, needle, fold);
    case kOpSuffix:
      return seltext::cp_ends(hay, needle, fold);
    default:
      return seltext::cp_contains(hay, needle, fold);
  }
}

bool class_test(const Sim* s, Node* n, MatchCtx* c) {
  if (n == c->key_elem && s->atom_exact != 0) {
    ++sel_measure[0];
    return cur_has_class(c, s->atom_exact);
  }
  if (s->atom_exact != 0) {
    uint32_t r = cls_cache_question(c, n, n, s->atom_exact);
    if (r != 2) return r == 1;
  }
  ++sel_measure[1];
  if (!attribute_value(c, n, c->atom_class, &c->scratch_a)) return false;
  c->scratch_b.len = 0;
  chain_into(s->text, &c->scratch_b);
  return seltext::cp_has_word(&c->scratch_a, &c->scratch_b, false);
}

bool id_test(const Sim* s, Node* n, MatchCtx* c) {
  if (n == c->key_elem && s->atom_exact != 0)
    return c->key_has_id == 1 && c->key_id == s->atom_exact;
  if (!attribute_value(c, n, c->atom_id, &c->scratch_a)) return false;
  c->scratch_b.len = 0;
  chain_into(s->text, &c->scratch_b);
  return seltext::cp_equal_range(&c->scratch_a, 0, c->scratch_a.len, &c->scratch_b, false);
}

// The node is `target` or one of its ancestors through plain parent links.
bool is_inclusive_ancestor_of(const Node* n, const Node* target) {
  for (const Node* p = target; p != nullptr; p = p->parent)
    if (p == n) return true;
  return false;
}

bool is_root_elem(const Node* n) {
  const Node* p = n->parent;
  return p != nullptr && p->kind == node::kDocument;
}

}  // namespace

bool sel_matches_one(const Sel* s, Node* n, MatchCtx* c) {
  if (c->anc_elem == n && n != nullptr && anc_enabled != 0 && !anc_pass(s, c)) return false;
  if (s->scope_rule.get() != nullptr) return scoped_matches(s, n, c);
  cur_tree_scope = s->tree_scope;
  return s->subject.get() != nullptr && match_complex(s->subject, n, c);
}

bool sel_matches(const Sel* list, Node* n, MatchCtx* c) {
  cur_tree_scope = -1;
  return any_subject_matches(list, n, c);
}

bool match_complex(const Cpd* cpd, Node* n, MatchCtx* c) {
  if (cpd == nullptr) return false;
  if (g_depth == 0) memo_new_epoch();
  ++g_depth;
  bool memo = ++g_steps > kMemoAfter;
  bool r;
  if (memo && memo_has(cpd, n, cur_tree_scope)) {
    r = false;
  } else {
    r = complex_body(cpd, n, c);
    if (!r && memo) memo_put(cpd, n, cur_tree_scope);
  }
  --g_depth;
  return r;
}

bool match_compound(const Cpd* cpd, Node* n, MatchCtx* c) {
  if (cur_tree_scope != -1 && shadow::shadow_count() != 0) {
    if (static_cast<int64_t>(shadow::tree_scope(n)) != cur_tree_scope && !scope_bypass(cpd))
      return false;
    if (cpd->slotted != 0) return match_slotted(cpd, n, c);
  }
  for (const Sim* s = cpd->first; s != nullptr; s = s->next)
    if (!match_simple(s, n, c)) return false;
  return true;
}

bool match_simple(const Sim* s, Node* n, MatchCtx* c) {
  if (s->kind == kUniversal) return true;
  if (!is_elem(n)) return false;
  const node::Elem* e = static_cast<const node::Elem*>(n);
  switch (s->kind) {
    case kType:
      if (e->ns == node::kNsHtml) return e->name == s->atom;
      if (s->atom_exact != 0) return e->name == s->atom_exact;
      return name_equal_exact(c, e->name, s->text);
    case kClass:
      return class_test(s, n, c);
    case kId:
      return id_test(s, n, c);
    case kAttribute:
      return attribute_test(s, n, c);
    case kHover:
      return c->hover != nullptr && is_inclusive_ancestor_of(n, c->hover);
    case kFirstChild:
      return elem_index(n, false) == 1;
    case kLastChild:
      return elem_index(n, true) == 1;
    case kOnlyChild:
      return elem_index(n, false) == 1 && elem_index(n, true) == 1;
    case kNthChild:
      return anb::anb_matches(s->nth_a, s->nth_b, elem_index(n, false));
    case kNthLastChild:
      return anb::anb_matches(s->nth_a, s->nth_b, elem_index(n, true));
    case kNot:
      return !any_subject_matches(s->args, n, c);
    case kRoot:
      return is_root_elem(n);
    case kFocus:
      return c->focus != nullptr && c->focus == n;
    case kChecked:
      return ist_gewaehlt(c, n, n);
    case kLink:
      return ist_link(c, n, n);
    case kVisited:
      return false;
    case kIs:
    case kWhere:
      return any_subject_matches(s->args, n, c);
    case kPlaceholderShown:
      return shows_placeholder(c, n, n);
    case kEnabled:
      return can_disabled_be(n) && !ist_abgeschaltet(c, n, n);
    case kDisabled:
      return ist_abgeschaltet(c, n, n);
    case kHas:
      return has_matches(s, n, c);
    case kLang:
      return lang_matches(s, n, c);
    case kPseudoCode:
      return pseudo_matches(s->code, n, n, c);
    case kNthOfType:
      return anb::anb_matches(s->nth_a, s->nth_b, type_index(n, n, false));
    case kNthLastOfType:
      return anb::anb_matches(s->nth_a, s->nth_b, type_index(n, n, true));
    case kScopedFn:
      return match_scoped(s, n, c);
    default:
      return false;
  }
}

bool pseudo_matches(int32_t code, Node* n, Node* e, MatchCtx* c) {
  switch (code) {
    case kEmpty:
      return elem_is_empty(e);
    case kFirstOfType:
      return type_index(n, e, false) == 1;
    case kLastOfType:
      return type_index(n, e, true) == 1;
    case kOnlyOfType:
      return type_index(n, e, false) == 1 && type_index(n, e, true) == 1;
    case kAnyLink:
      return ist_link(c, n, e);
    case kFocusWithin:
      return c->focus != nullptr && is_inclusive_ancestor_of(n, c->focus);
    case kFocusVisible:
      return c->focus != nullptr && c->focus == n;
    case kNever:
      return false;
    case kScope:
      return c->scope != nullptr ? n == c->scope : is_root_elem(n);
    case kDefined:
      return true;
    case kRequired:
      return form_control(n) && named_attr(c, e, "required");
    case kOptional:
      return form_control(n) && !named_attr(c, e, "required");
    case kReadWrite:
      return read_write(c, n, e);
    case kReadOnly:
      return !read_write(c, n, e);
    case kHost:
      return host_of_scope(n, cur_tree_scope);
    case kPopoverOpen:
      return named_attr(c, e, "__popover_open");
    default:
      return false;
  }
}

bool match_arg_list(const Sel* list, Node* n, MatchCtx* c) {
  int32_t saved = cur_tree_scope;
  cur_tree_scope = static_cast<int32_t>(shadow::tree_scope(n));
  bool r = any_subject_matches(list, n, c);
  cur_tree_scope = saved;
  return r;
}

bool match_scoped(const Sim* s, Node* n, MatchCtx* c) {
  if (s->code == kHostFn) return host_of_scope(n, cur_tree_scope) && match_arg_list(s->args, n, c);
  if (s->code == kHostContext) {
    if (!host_of_scope(n, cur_tree_scope)) return false;
    for (Node* x = n; x != nullptr; x = shadow::flat_parent(x))
      if (is_elem(x) && match_arg_list(s->args, x, c)) return true;
    return false;
  }
  return false;
}

bool match_slotted(const Cpd* cpd, Node* n, MatchCtx* c) {
  Node* slot = shadow::host_of_slot_assigned(n);
  if (slot == nullptr) return false;
  if (static_cast<int64_t>(shadow::tree_scope(slot)) != cur_tree_scope) return false;
  for (const Sim* s = cpd->first; s != nullptr; s = s->next) {
    if (s->kind == kScopedFn && s->code == kSlotted) {
      if (!match_arg_list(s->args, n, c)) return false;
    } else if (!match_simple(s, slot, c)) {
      return false;
    }
  }
  return true;
}

bool match_up(const Cpd* cpd, Node* n, MatchCtx* c) {
  if (node::node_is_shadow_root(n)) n = n->previous_sibling;
  return is_elem(n) && match_complex(cpd, n, c);
}

Node* up_parent(const Node* n) {
  if (n == nullptr) return nullptr;
  Node* p = n->parent;
  return node::node_is_shadow_root(p) ? p->previous_sibling.get() : p;
}

Node* previous_elem(const Node* n) {
  for (Node* p = n->previous_sibling; p != nullptr; p = p->previous_sibling)
    if (is_elem(p)) return p;
  return nullptr;
}

int64_t elem_index(const Node* n, bool from_end) {
  if (n->parent.get() == nullptr) return 1;
  int64_t i = 1;
  for (Node* s = from_end ? n->next_sibling : n->previous_sibling; s != nullptr;
       s = from_end ? s->next_sibling : s->previous_sibling)
    if (is_elem(s)) ++i;
  return i;
}

int64_t type_index(const Node* n, const Node* e, bool from_end) {
  if (n->parent.get() == nullptr) return 1;
  uint32_t name = node::elem_name(e), ns = node::elem_ns(e);
  int64_t i = 1;
  for (Node* s = from_end ? n->next_sibling : n->previous_sibling; s != nullptr;
       s = from_end ? s->next_sibling : s->previous_sibling)
    if (is_elem(s) && node::elem_name(s) == name && node::elem_ns(s) == ns) ++i;
  return i;
}

bool elem_is_empty(const Node* e) {
  for (const Node* k = e->first_child; k != nullptr; k = k->next_sibling) {
    if (k->kind == node::kElement) return false;
    if (k->kind == node::kText && node::chain_len(static_cast<const node::Text*>(k)->data) > 0)
      return false;
  }
  return true;
}

bool name_equal_exact(MatchCtx* c, uint32_t atom, const Chain* text) {
  if (text == nullptr) return false;
  c->scratch_a.len = 0;
  names::names_after_cpbuf(c->names, atom, &c->scratch_a);
  if (c->scratch_a.len != node::chain_len(text)) return false;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(text));
  for (uint64_t i = 0; i < c->scratch_a.len; ++i)
    if (c->scratch_a.data[i] != node::run_char(&r)) return false;
  return true;
}

bool attribute_value(MatchCtx* c, const Node* e, uint32_t atom, mem::CpBuf* out) {
  (void)c;
  out->len = 0;
  node::Attr* a = node::attr_find(e, atom, node::kNsNone);
  if (a == nullptr) return false;
  chain_into(a->value, out);
  return true;
}

bool host_of_scope(const Node* n, int32_t scope) {
  if (shadow::shadow_count() == 0 || !is_elem(n)) return false;
  const node::Fragment* f = static_cast<const node::Elem*>(n)->content;
  if (f == nullptr || f->kind_word != node::kShadowRootMark) return false;
  return scope == -1 || static_cast<int64_t>(f->shadow_scope) == scope;
}

bool scope_bypass(const Cpd* cpd) {
  for (const Sim* s = cpd->first; s != nullptr; s = s->next)
    if (s->kind == kScopedFn || (s->kind == kPseudoCode && s->code == kHost)) return true;
  return false;
}

bool sel_outer(const Sel* list) {
  for (const Sel* s = list; s != nullptr; s = s->next) {
    const Cpd* cpd = s->subject;
    if (cpd == nullptr) continue;
    if (cpd->slotted != 0 || scope_bypass(cpd)) return true;
  }
  return false;
}

bool has_candidate_fits(const Sel* s, Node* candidate, MatchCtx* c) {
  return match_complex(s->subject, candidate, c);
}

bool has_matches(const Sim* s, Node* anchor, MatchCtx* c) {
  for (const Sel* r = s->args; r != nullptr; r = r->next) {
    const Cpd* lm = r->subject;
    if (lm == nullptr) continue;
    while (lm->left.get() != nullptr) lm = lm->left;
    switch (lm->comb) {
      case kChild:
        for (Node* k = anchor->first_child; k != nullptr; k = k->next_sibling)
          if (is_elem(k) && has_candidate_fits(r, k, c)) return true;
        break;
      case kNextSibling: {
        Node* k = anchor->next_sibling;
        while (k != nullptr && !is_elem(k)) k = k->next_sibling;
        if (k != nullptr && has_candidate_fits(r, k, c)) return true;
        break;
      }
      case kLaterSibling:
        for (Node* k = anchor->next_sibling; k != nullptr; k = k->next_sibling)
          if (is_elem(k) && has_candidate_fits(r, k, c)) return true;
        break;
      default: {
        // Every element descendant in tree order, over child links only.
        Node* k = anchor->first_child;
        while (k != nullptr) {
          if (is_elem(k) && has_candidate_fits(r, k, c)) return true;
          if (k->first_child.get() != nullptr) {
            k = k->first_child;
            continue;
          }
          while (k != anchor && k->next_sibling.get() == nullptr) k = k->parent;
          if (k == anchor) break;
          k = k->next_sibling;
        }
        break;
      }
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Attribute values and languages
// ---------------------------------------------------------------------------

void sel_slow(bool on) {
  seltext::sel_slow_set(on);
}

bool lang_matches(const Sim* s, Node* n, MatchCtx* c) {
  for (Node* x = n; is_elem(x); x = x->parent) {
    node::Attr* a = node::attr_find(x, s->atom, node::kNsNone);
    if (a == nullptr) continue;
    c->scratch_a.len = 0;
    chain_into(a->value, &c->scratch_a);
    for (uint64_t i = 0; i < c->scratch_a.len; ++i)
      c->scratch_a.data[i] = seltext::raw_lower(c->scratch_a.data[i]);
    c->scratch_b.len = 0;
    chain_into(s->text, &c->scratch_b);
    const uint32_t* t = c->scratch_b.data;
    uint64_t len = c->scratch_b.len, start = 0;
    for (uint64_t i = 0; i <= len; ++i) {
      if (i < len && t[i] != ',') continue;
      if (langrange::lang_range_matches_cp(t == nullptr ? nullptr : t + start, i - start,
                                           &c->scratch_a))
        return true;
      start = i + 1;
    }
    return false;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Element states
// ---------------------------------------------------------------------------

bool ist_html(const Node* n, uint32_t atom) {
  return node::elem_is(n, atom);
}

bool hat_attr(const Node* e, uint32_t atom) {
  if (atom == 0) return false;
  for (const node::Attr* a = node::attr_first(e); a != nullptr; a = a->next)
    if (a->name == atom) return true;
  return false;
}

bool named_attr(const MatchCtx* c, const Node* e, const char* name) {
  uint32_t atom = names::names_find_bytes(c->names, name, std::strlen(name));
  return atom != 0 && hat_attr(e, atom);
}

namespace {

uint32_t find_atom(const MatchCtx* c, const char* name) {
  return names::names_find_bytes(c->names, name, std::strlen(name));
}

// The attribute's value in no namespace, or null (absent, or a null chain
// when `null_is_absent`).
node::Attr* plain_attr(const MatchCtx* c, const Node* e, const char* name) {
  uint32_t atom = find_atom(c, name);
  return atom == 0 ? nullptr : node::attr_find(e, atom, node::kNsNone);
}

bool attr_nonempty(const MatchCtx* c, const Node* e, const char* name) {
  node::Attr* a = plain_attr(c, e, name);
  return a != nullptr && node::chain_len(a->value) > 0;
}

}  // namespace

bool ist_link(MatchCtx* c, Node* n, Node* e) {
  if (!ist_html(n, names::kAtomA) && !ist_html(n, names::kAtomArea) &&
      !ist_html(n, names::kAtomLink))
    return false;
  return named_attr(c, e, "href");
}

bool ist_gewaehlt(MatchCtx* c, Node* n, Node* e) {
  if (ist_html(n, names::kAtomInput)) return named_attr(c, e, "checked");
  if (!ist_html(n, names::kAtomOption)) return false;
  Node* select = n->parent;
  if (ist_html(select, names::kAtomOptgroup)) select = select->parent;
  if (!ist_html(select, names::kAtomSelect)) return false;
  uint32_t selected = find_atom(c, "selected");
  Node* first = nullptr;
  Node* chosen = nullptr;
  auto consider = [&](Node* o) {
    if (first == nullptr) first = o;
    if (hat_attr(o, selected)) chosen = o;
  };
  for (Node* k = select->first_child; k != nullptr; k = k->next_sibling) {
    if (ist_html(k, names::kAtomOption)) {
      consider(k);
    } else if (ist_html(k, names::kAtomOptgroup)) {
      for (Node* o = k->first_child; o != nullptr; o = o->next_sibling)
        if (ist_html(o, names::kAtomOption)) consider(o);
    }
  }
  return n == (chosen != nullptr ? chosen : first);
}

bool shows_placeholder(MatchCtx* c, Node* n, Node* e) {
  if (!elem_has_placeholder(c, n)) return false;
  return !attr_nonempty(c, e, "value");
}

bool elem_has_placeholder(MatchCtx* c, Node* n) {
  if (!ist_html(n, names::kAtomInput) && !ist_html(n, names::kAtomTextarea)) return false;
  return attr_nonempty(c, n, "placeholder");
}

bool can_disabled_be(const Node* n) {
  static const uint32_t kKinds[] = {names::kAtomButton,   names::kAtomInput,    names::kAtomSelect,
                                    names::kAtomTextarea, names::kAtomOptgroup, names::kAtomOption,
                                    names::kAtomFieldset};
  for (uint32_t a : kKinds)
    if (ist_html(n, a)) return true;
  return false;
}

Node* first_legend(MatchCtx* c, Node* fieldset) {
  uint32_t legend = find_atom(c, "legend");
  if (legend == 0) return nullptr;
  for (Node* k = fieldset->first_child; k != nullptr; k = k->next_sibling)
    if (ist_html(k, legend)) return k;
  return nullptr;
}

bool ist_abgeschaltet(MatchCtx* c, Node* n, Node* e) {
  if (!can_disabled_be(n)) return false;
  uint32_t disabled = find_atom(c, "disabled");
  if (disabled == 0) return false;
  if (hat_attr(e, disabled)) return true;
  if (ist_html(n, names::kAtomOption) && ist_html(n->parent, names::kAtomOptgroup) &&
      hat_attr(n->parent, disabled))
    return true;
  for (Node* a = n->parent; a != nullptr; a = a->parent) {
    if (!ist_html(a, names::kAtomFieldset) || !hat_attr(a, disabled)) continue;
    Node* legend = first_legend(c, a);
    if (legend == nullptr || !is_inclusive_ancestor_of(legend, n)) return true;
  }
  return false;
}

bool form_control(const Node* n) {
  return ist_html(n, names::kAtomInput) || ist_html(n, names::kAtomSelect) ||
         ist_html(n, names::kAtomTextarea);
}

bool text_like_input(MatchCtx* c, Node* n, Node* e) {
  if (!ist_html(n, names::kAtomInput)) return false;
  node::Attr* a = plain_attr(c, e, "type");
  if (a == nullptr || node::chain_len(a->value) == 0) return true;
  static const char* const kTypes[] = {"text",  "search",   "url",    "tel",
                                       "email", "password", "number", "date"};
  for (const char* t : kTypes)
    if (node::chain_equal_ascii_small(a->value, t, std::strlen(t))) return true;
  return false;
}

bool read_write(MatchCtx* c, Node* n, Node* e) {
  if (ist_html(n, names::kAtomTextarea) || text_like_input(c, n, e)) {
    if (named_attr(c, e, "readonly")) return false;
    return !ist_abgeschaltet(c, n, e);
  }
  node::Attr* a = plain_attr(c, e, "contenteditable");
  if (a == nullptr || a->value.get() == nullptr) return false;
  return !node::chain_equal_ascii_small(a->value, "false", 5);
}

// ===========================================================================
// Class cache
// ===========================================================================

const void* cls_keys[kClsSlots];
uint32_t cls_stamps[kClsSlots];
uint32_t cls_counts[kClsSlots];
uint32_t cls_atoms[kClsSlots][kClsAtoms];
uint32_t cls_gen = 1;

namespace {

// Allocation serial of each slot's element: a record made later at the
// address of a collected one must not inherit its classes.
uint64_t cls_serials[kClsSlots];

uint64_t serial_of(const Node* e) {
  return rt::gc_header(e)->serial;
}

}  // namespace

uint32_t cls_slot(const void* element) {
  uint64_t h = reinterpret_cast<uintptr_t>(element) >> 4;
  return static_cast<uint32_t>((h ^ (h >> 3) ^ (h >> 7) ^ (h >> 12)) & 0x7FFF);
}

bool cls_slot_holds(uint32_t slot, const Node* e) {
  return slot < kClsSlots && cls_keys[slot] == e && cls_stamps[slot] == cls_gen && e != nullptr &&
         cls_serials[slot] == serial_of(e);
}

uint32_t cls_cache_question(MatchCtx* c, Node* n, Node* e, uint32_t atom) {
  (void)e;
  uint32_t s = cls_slot(n);
  if (!cls_slot_holds(s, n)) {
    ++sel_measure[3];
    cls_keys[s] = n;
    cls_serials[s] = serial_of(n);
    cls_stamps[s] = cls_gen;
    cls_counts[s] = 0;
    if (!attribute_value(c, n, c->atom_class, &c->scratch_a)) return 0;
    const uint32_t* v = c->scratch_a.data;
    uint64_t len = c->scratch_a.len, i = 0;
    while (i < len) {
      while (i < len && seltext::cp_is_space(v[i])) ++i;
      if (i >= len) break;
      uint64_t start = i;
      while (i < len && !seltext::cp_is_space(v[i])) ++i;
      if (cls_counts[s] == kClsAtoms) {
        cls_counts[s] = kClsOverflow;
        return 2;
      }
      c->scratch_b.len = 0;
      mem::cp_grow(&c->scratch_b, i - start);
      if (c->scratch_b.cap >= i - start) {
        std::memcpy(c->scratch_b.data, v + start, (i - start) * sizeof(uint32_t));
        c->scratch_b.len = i - start;
      }
      cls_atoms[s][cls_counts[s]++] = names::names_of_cp(c->names, &c->scratch_b);
    }
  }
  uint32_t count = cls_counts[s];
  if (count == kClsOverflow) return 2;
  ++sel_measure[2];
  for (uint32_t i = 0; i < count; ++i)
    if (cls_atoms[s][i] == atom) return 1;
  return 0;
}

void cls_cache_clear() {
  if (++cls_gen == 0) {
    for (uint32_t& st : cls_stamps) st = 0;
    cls_gen = 1;
  }
}

// ===========================================================================
// @scope
// ===========================================================================

uint32_t scope_proximity = 0;

Result<ScopeRule> scope_new(Sel* roots, Sel* limits, Node* implicit_root, int32_t explicit_root) {
  ScopeRule* r = rt::gc_new<ScopeRule>(gc::kTypeScopeRule);
  if (r == nullptr) return {1, nullptr};
  r->roots = roots;
  r->limits = limits;
  r->implicit_root = implicit_root;
  r->explicit_root = explicit_root;
  return {0, r};
}

Result<Sel> scope_parse(cv::Cv* list, names::Names* names, mem::CpBuf* scratch, ScopeRule* rule) {
  uint64_t n = cv::cv_kids_count(list);
  if (n == 0) return {0, nullptr};
  SelParser p{};
  p.list = list;
  p.end = n;
  p.names = names;
  p.scratch = scratch;
  p.ok = 1;
  nesting_amp = 1;
  Result<Sel> r = parse_relative_list(&p);
  nesting_amp = 0;
  if (r.status != 0) return r;
  if (p.ok == 0) return {0, nullptr};
  for (Sel* s = r.value; s != nullptr; s = s->next) {
    OkResult a = scope_anchor(s);
    if (a.status != 0) return {1, nullptr};
    s->scope_rule = rule;
  }
  return {0, r.value};
}

bool scope_has_anchor(const Cpd* cpd) {
  for (const Cpd* k = cpd; k != nullptr; k = k->left)
    for (const Sim* s = k->first; s != nullptr; s = s->next) {
      if (s->kind == kPseudoCode && s->code == kScope) return true;
      for (const Sel* a = s->args; a != nullptr; a = a->next)
        if (scope_has_anchor(a->subject)) return true;
    }
  return false;
}

OkResult scope_anchor(Sel* s) {
  if (s->subject.get() == nullptr || scope_has_anchor(s->subject)) return {0, true};
  Result<Cpd> c = scope_compound();
  if (c.status != 0) return {1, false};
  Cpd* leftmost = s->subject;
  while (leftmost->left.get() != nullptr) leftmost = leftmost->left;
  leftmost->left = c.value;
  return {0, true};
}

Result<Sel> scope_bare_sel(ScopeRule* rule) {
  Result<Cpd> c = scope_compound();
  if (c.status != 0) return {1, nullptr};
  Result<Sel> s = sel_new(c.value, 0, kPeNone);
  if (s.status != 0) return s;
  s.value->scope_rule = rule;
  return s;
}

bool scope_list_matches(const Sel* list, Node* n, MatchCtx* c) {
  return any_subject_matches(list, n, c);
}

bool scope_root_ok(const ScopeRule* rule, Node* candidate, Node* n, MatchCtx* c) {
  if (rule->explicit_root != 0) {
    if (!scope_list_matches(rule->roots, candidate, c)) return false;
  } else if (candidate != rule->implicit_root.get()) {
    return false;
  }
  if (rule->limits.get() == nullptr) return true;
  Node* saved = c->scope;
  c->scope = candidate;
  bool limited = false;
  for (Node* x = n; x != nullptr;) {
    if (is_elem(x) && scope_list_matches(rule->limits, x, c)) {
      limited = true;
      break;
    }
    if (x == candidate) break;
    x = x->parent;
    if (node::node_is_shadow_root(x)) x = x->previous_sibling;
  }
  c->scope = saved;
  return !limited;
}

bool scoped_matches(const Sel* s, Node* n, MatchCtx* c) {
  const ScopeRule* rule = s->scope_rule;
  if (rule == nullptr) {
    cur_tree_scope = s->tree_scope;
    return match_complex(s->subject, n, c);
  }
  // Roots and limits come from the same style sheet as the rule: they are
  // matched under its tree scope, not under whatever the previous match left
  // behind (which made the answer depend on the order of earlier matches).
  cur_tree_scope = s->tree_scope;
  Node* saved = c->scope;
  uint32_t depth = 0;
  for (Node* x = n; x != nullptr;) {
    if (is_elem(x) && scope_root_ok(rule, x, n, c)) {
      c->scope = x;
      cur_tree_scope = s->tree_scope;
      bool ok = match_complex(s->subject, n, c);
      c->scope = saved;
      if (ok) {
        scope_proximity = depth;
        return true;
      }
    }
    if (is_elem(x)) ++depth;
    x = x->parent;
    if (node::node_is_shadow_root(x)) x = x->previous_sibling;
  }
  return false;
}

// ===========================================================================
// Ancestor filter
// ===========================================================================

uint32_t anc_enabled = 1;

namespace {

const void* anc_cache_elem[kAncSlots];
uint64_t anc_cache_gen[kAncSlots];
uint64_t anc_cache_bits[kAncSlots][8];

// Ancestor levels worked out in one pass before the upper part is computed
// separately (keeps the walk free of deep recursion).
constexpr uint32_t kAncPath = 256;

void copy_bits(uint64_t* to, const uint64_t* from) {
  for (int i = 0; i < 8; ++i) to[i] = from[i];
}

}  // namespace

void anc_set_enabled(bool on) {
  anc_enabled = on ? 1 : 0;
}

void anc_bits_incl(MatchCtx* c, Node* n, uint64_t* out) {
  // Climb from n to the nearest element whose bits are cached (or past the
  // top), then come back down filling the cache. A shadow root is passed to
  // its host, as the descendant combinator passes it.
  Node* path[kAncPath];
  uint32_t k = 0;
  uint64_t bits[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  uint64_t gen = node::dom_gen();
  for (Node* p = n;;) {
    if (!is_elem(p)) break;
    uint32_t slot = ancbits::ab_slot(p);
    if (anc_cache_elem[slot] == p && anc_cache_gen[slot] == gen) {
      copy_bits(bits, anc_cache_bits[slot]);
      break;
    }
    if (k == kAncPath) {
      anc_bits_incl(c, p, bits);
      break;
    }
    path[k++] = p;
    p = up_parent(p);
  }
  while (k > 0) {
    Node* e = path[--k];
    uint32_t answer = cls_cache_question(c, e, e, 0);
    uint32_t cs = cls_slot(e);
    if (answer == 2 || !cls_slot_holds(cs, e) || cls_counts[cs] == kClsOverflow) {
      ancbits::ab_fill(bits, ~0ull);
    } else {
      for (uint32_t i = 0; i < cls_counts[cs]; ++i) ancbits::ab_add(bits, cls_atoms[cs][i]);
    }
    uint32_t slot = ancbits::ab_slot(e);
    anc_cache_elem[slot] = e;
    anc_cache_gen[slot] = gen;
    copy_bits(anc_cache_bits[slot], bits);
  }
  copy_bits(out, bits);
}

void anc_prepare(MatchCtx* c, Node* e) {
  if (anc_enabled == 0) return;
  anc_bits_incl(c, up_parent(e), c->anc_bits);
  c->anc_elem = e;
}

bool anc_has(const MatchCtx* c, uint32_t atom) {
  return ancbits::ab_bit(c->anc_bits, ancbits::ab_h1(atom)) &&
         ancbits::ab_bit(c->anc_bits, ancbits::ab_h2(atom));
}

void anc_collect(Sel* s) {
  uint32_t count = 0;
  uint32_t atoms[4] = {0, 0, 0, 0};
  for (const Cpd* cur = s->subject;
       cur != nullptr && cur->left.get() != nullptr && count < 4 && cur->slotted == 0 &&
       (cur->comb == kDescendant || cur->comb == kChild);
       cur = cur->left) {
    const Cpd* l = cur->left;
    for (const Sim* k = l->first; k != nullptr && count < 4; k = k->next) {
      if (k->kind != kClass || k->atom_exact == 0) continue;
      bool seen = false;
      for (uint32_t i = 0; i < count; ++i) seen = seen || atoms[i] == k->atom_exact;
      if (!seen) atoms[count++] = k->atom_exact;
    }
  }
  for (int i = 0; i < 4; ++i) s->anc_atoms[i] = atoms[i];
  s->anc_state = count + 1;
}

bool anc_pass(const Sel* s, MatchCtx* c) {
  // The two filter fields are a lazily filled cache of the record.
  Sel* m = const_cast<Sel*>(s);
  if (m->anc_state == 0) anc_collect(m);
  if (m->anc_state <= 1) return true;
  ++sel_measure[4];
  for (uint32_t i = 0; i + 1 < m->anc_state && i < 4; ++i)
    if (!anc_has(c, m->anc_atoms[i])) {
      ++sel_measure[5];
      return false;
    }
  return true;
}

}  // namespace sel
