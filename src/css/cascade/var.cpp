// var() and env() substitution and custom-property maps of the cascade.
#include "css/cascade/var.h"

#include "css/cascade/custom_props.h"
#include "css/style/decl.h"
#include "css/syntax/scan.h"
#include "css/syntax/tokenizer.h"

namespace cascade {

namespace {

uint32_t collapse_off = 0;

// Items one substitution may append in all. Variables whose values refer to
// the next one several times grow geometrically up to the nesting limit; a
// hostile sheet must not make one declaration cost millions of nodes.
constexpr uint64_t kSubstBudget = 65536;
uint64_t subst_budget = kSubstBudget;

// Appends one item to an output list, within the budget. ok false (and the
// flag cleared) when the budget is spent.
OkResult put(Cv* out, Cv* item, bool* flag) {
  if (subst_budget == 0) {
    *flag = false;
    return {0, false};
  }
  --subst_budget;
  uint32_t st = cv::kids_append(out, item);
  return {st, st == 0};
}

// The first comma among the node's kids after position j, or n.
uint64_t comma_after(const Cv* node, uint64_t j, uint64_t n) {
  for (uint64_t i = j + 1; i < n; ++i) {
    const Cv* k = cv::cv_kid(node, i);
    if (k != nullptr && k->kind == tok::kComma) return i;
  }
  return n;
}

// Substitutes the kids after the comma at `comma` (a fallback) into out.
// Returns status; *stop is set when the caller must stop at once.
uint32_t fallback(Cv* out, const Cv* x, uint64_t comma, uint64_t n, const VarMap* map,
                  uint32_t depth, bool* flag, const Cv* trail, bool* stop) {
  *stop = false;
  if (comma >= n) {
    *flag = false;
    *stop = true;
    return 0;
  }
  Result<Cv> list = cv::list_new();
  if (list.status != 0) return list.status;
  for (uint64_t i = comma + 1; i < n; ++i) {
    uint32_t st = cv::kids_append(list.value, cv::cv_kid(x, i));
    if (st != 0) return st;
  }
  OkResult r = subst_into(out, list.value, map, depth + 1, flag, trail);
  if (r.status != 0) return r.status;
  if (!*flag) *stop = true;
  return 0;
}

rt::GcVec* vec_of(const gc::Field<rt::GcVec>& f) {
  return f.get();
}

bool append_word(rt::GcVec* v, uint64_t w) {
  rt::AppendResult r = rt::gcvec_append_raw(v, w);
  return r.status == 0 && r.ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// References
// ---------------------------------------------------------------------------

bool var_is_initial(const Cv* value) {
  if (value == nullptr) return false;
  uint64_t n = cv::cv_kids_count(value);
  uint64_t i = m_skip_ws(value, 0, n);
  if (i == n) return false;
  if (!m_is_word(cv::cv_kid(value, i), "initial", 7)) return false;
  return m_skip_ws(value, i + 1, n) == n;
}

bool env_is_safe_area(const Chain* text) {
  return node::chain_equal_ascii_small(text, "safe-area-inset-top", 19) ||
         node::chain_equal_ascii_small(text, "safe-area-inset-right", 21) ||
         node::chain_equal_ascii_small(text, "safe-area-inset-bottom", 22) ||
         node::chain_equal_ascii_small(text, "safe-area-inset-left", 20);
}

Result<Cv> zero_px_value() {
  Result<Cv> d = cv::cv_new(tok::kDimension);
  if (d.status != 0) return d;
  Result<Chain> zero = cv::chain_from_ascii("0", 1);
  if (zero.status != 0) return {zero.status, nullptr};
  d.value->text = zero.value;
  Result<Chain> px = cv::chain_from_ascii("px", 2);
  if (px.status != 0) return {px.status, nullptr};
  d.value->unit = px.value;
  return d;
}

bool trail_has(const Cv* trail, const Chain* name) {
  uint64_t n = cv::cv_kids_count(trail);
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* k = cv::cv_kid(trail, i);
    if (k != nullptr && node::chain_equal(k->text, name)) return true;
  }
  return false;
}

Result<Cv> trail_with(const Cv* trail, Cv* ident) {
  Result<Cv> t = cv::list_new();
  if (t.status != 0) return t;
  uint64_t n = cv::cv_kids_count(trail);
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t st = cv::kids_append(t.value, cv::cv_kid(trail, i));
    if (st != 0) return {st, nullptr};
  }
  uint32_t st = cv::kids_append(t.value, ident);
  if (st != 0) return {st, nullptr};
  return t;
}

// ---------------------------------------------------------------------------
// Substitution
// ---------------------------------------------------------------------------

OkResult subst_into(Cv* out, const Cv* value, const VarMap* map, uint32_t depth, bool* flag,
                    const Cv* trail) {
  if (depth == 0) subst_budget = kSubstBudget;
  uint64_t count = cv::cv_kids_count(value);
  for (uint64_t c = 0; c < count; ++c) {
    Cv* x = cv::cv_kid(value, c);
    if (is_env_function(x)) {
      uint64_t n = cv::cv_kids_count(x);
      uint64_t j = m_skip_ws(x, 0, n);
      const Cv* kj = j < n ? cv::cv_kid(x, j) : nullptr;
      if (kj != nullptr && kj->kind == tok::kIdent && env_is_safe_area(kj->text)) {
        Result<Cv> z = zero_px_value();
        if (z.status != 0) return {z.status, false};
        OkResult a = put(out, z.value, flag);
        if (!a.ok) return {a.status, false};
        continue;
      }
      bool stop = false;
      uint32_t st = fallback(out, x, comma_after(x, j, n), n, map, depth, flag, trail, &stop);
      if (st != 0) return {st, false};
      if (stop) return {0, false};
      continue;
    }
    if (is_var_function(x)) {
      if (depth >= kVarDepthMax) {
        *flag = false;
        return {0, false};
      }
      uint64_t n = cv::cv_kids_count(x);
      uint64_t j = m_skip_ws(x, 0, n);
      Cv* name_node = j < n ? cv::cv_kid(x, j) : nullptr;
      if (name_node == nullptr || name_node->kind != tok::kIdent ||
          !is_custom_name(name_node->text)) {
        *flag = false;
        return {0, false};
      }
      const Chain* name = name_node->text;
      uint64_t comma = comma_after(x, j, n);
      const Cv* s = vars_lookup(map, name);
      if (s != nullptr && !var_is_initial(s) && !trail_has(trail, name)) {
        uint64_t mark = cv::cv_kids_count(out);
        bool local = true;
        Result<Cv> t2 = trail_with(trail, name_node);
        if (t2.status != 0) return {t2.status, false};
        OkResult r = subst_into(out, s, map, depth + 1, &local, t2.value);
        if (r.status != 0) return {r.status, false};
        if (local) continue;
        cv::cv_truncate(out, mark);
      }
      bool stop = false;
      uint32_t st = fallback(out, x, comma, n, map, depth, flag, trail, &stop);
      if (st != 0) return {st, false};
      if (stop) return {0, false};
      continue;
    }
    if (has_var(x)) {
      Result<Cv> k = cv::cv_new(x->kind);
      if (k.status != 0) return {k.status, false};
      k.value->text = x->text.get();
      k.value->unit = x->unit.get();
      k.value->flags = x->flags;
      k.value->num_a = x->num_a;
      k.value->num_b = x->num_b;
      OkResult r = subst_into(k.value, x, map, depth + 1, flag, trail);
      if (r.status != 0) return {r.status, false};
      if (!*flag) return {0, false};
      OkResult a = put(out, k.value, flag);
      if (!a.ok) return {a.status, false};
      continue;
    }
    OkResult a = put(out, x, flag);
    if (!a.ok) return {a.status, false};
  }
  return {0, true};
}

Result<Cv> substitute_vars(const Cv* value, const VarMap* map, bool* flag) {
  *flag = true;
  Result<Cv> out = cv::list_new();
  if (out.status != 0) return out;
  Result<Cv> trail = cv::list_new();
  if (trail.status != 0) return trail;
  OkResult r = subst_into(out.value, value, map, 0, flag, trail.value);
  if (r.status != 0) return {r.status, nullptr};
  return out;
}

// ---------------------------------------------------------------------------
// Custom-property maps
// ---------------------------------------------------------------------------

OkResult var_offer(VarMap* map, rt::GcVec* ranks, Decl* decl, uint64_t rank) {
  uint64_t n = varmap_count(map);
  uint64_t f = decl->name_fp;
  if (f == 0) {
    f = chain_fp(decl->name);
    decl->name_fp = f;
  }
  bool scratch = vs_active != 0 && vs_is_scratch(map);
  int64_t found = -1;
  if (varhash_off != 0) {
    for (uint64_t i = 0; i < n; ++i) {
      if (node::chain_equal(varmap_name(map, i), decl->name)) {
        found = static_cast<int64_t>(i);
        break;
      }
    }
  } else {
    uint64_t start = 0;
    while (start < n) {
      int64_t c = scratch ? vs_find(map, f, start) : vm_find(map, f, start);
      if (c < 0 || static_cast<uint64_t>(c) >= n) break;
      uint64_t i = static_cast<uint64_t>(c);
      if (rt::gcvec_read_raw(map->fps, i) == f &&
          node::chain_equal(varmap_name(map, i), decl->name)) {
        found = c;
        break;
      }
      start = i + 1;
    }
  }
  if (found >= 0) {
    uint64_t i = static_cast<uint64_t>(found);
    if (rt::gcvec_read_raw(ranks, i) > rank) return {0, true};
    if (!rt::gcvec_set_raw(map->values, i, reinterpret_cast<uint64_t>(decl->value.get())))
      return {1, false};
    rt::gcvec_set_raw(ranks, i, rank);
    return {0, true};
  }
  if (!append_word(vec_of(map->names), reinterpret_cast<uint64_t>(decl->name.get())) ||
      !append_word(vec_of(map->values), reinterpret_cast<uint64_t>(decl->value.get())) ||
      !append_word(ranks, rank) || !append_word(vec_of(map->fps), f)) {
    return {1, false};
  }
  if (scratch) {
    vs_add(map);
  } else {
    uint32_t st = vm_ix_add(map);
    if (st != 0) return {st, false};
  }
  return {0, true};
}

bool vm_entries_equal(const VarMap* a, const VarMap* b) {
  uint64_t n = varmap_count(a);
  if (n != varmap_count(b)) return false;
  for (uint64_t k = n; k > 0; --k) {
    uint64_t i = k - 1;
    if (varmap_value(a, i) != varmap_value(b, i)) return false;
    const Chain* na = varmap_name(a, i);
    const Chain* nb = varmap_name(b, i);
    if (na != nb && !node::chain_equal(na, nb)) return false;
  }
  return true;
}

bool vm_redundant(const VarMap* map, const VarMap* parent) {
  uint64_t n = varmap_count(map);
  for (uint64_t i = 0; i < n; ++i) {
    const Cv* there = vars_lookup_fp(parent, varmap_name(map, i), rt::gcvec_read_raw(map->fps, i));
    if (there != varmap_value(map, i)) return false;
  }
  return true;
}

Result<VarMap> vm_canonical(VarMap* map, VarMap* parent) {
  bool scratch = vs_active != 0 && vs_is_scratch(map);
  if (parent == nullptr || map->parent.get() != parent) {
    if (scratch) return varmap_detach(map);
    return {0, map};
  }
  auto* list = static_cast<rt::GcVec*>(parent->aux.get());
  if (list == nullptr) {
    rt::VecResult v = rt::gcvec_new();
    if (v.status != 0) return {v.status, nullptr};
    list = v.vec;
    parent->aux = list;
  }
  uint64_t n = rt::gcvec_length(list);
  for (uint64_t i = 0; i < n; ++i) {
    VarMap* q = rt::gcvec_read<VarMap>(list, i);
    if (vm_entries_equal(q, map)) return {0, q->shared != 0 ? parent : q};
  }
  bool red = vm_redundant(map, parent);
  VarMap* k = map;
  if (scratch && !(n >= kChildMapsMax && red)) {
    Result<VarMap> d = varmap_detach(map);
    if (d.status != 0) return d;
    k = d.value;
  }
  if (red) k->shared = 1;
  if (n < kChildMapsMax) {
    if (!append_word(list, reinterpret_cast<uint64_t>(k))) return {1, nullptr};
  }
  return {0, red ? parent : k};
}

void vm_collapse_enable(bool on) {
  collapse_off = on ? 0 : 1;
}
bool vm_collapse_off() {
  return collapse_off != 0;
}

}  // namespace cascade
