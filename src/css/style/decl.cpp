// Declaration records and value access, the var()/env() and custom-name
// tests, and the Decl and Rule record types.
#include "css/style/decl.h"

#include <cstddef>
#include <cstring>

#include "css/style/props.h"
#include "css/syntax/tokenizer.h"

namespace cascade {

namespace {

gc::TypeReg<Decl> reg_decl(gc::kTypeDecl, "Decl", 0, {offsetof(Decl, value), offsetof(Decl, name)});
// Rule is declared beside the declarations it holds; registering it here
// means every program that makes declarations can also make rules.
gc::TypeReg<Rule> reg_rule(gc::kTypeRule, "Rule", 0,
                           {offsetof(Rule, sels), offsetof(Rule, decls), offsetof(Rule, next),
                            offsetof(Rule, cq)});

bool fn_is(const Cv* node, const char* name) {
  return node != nullptr && node->kind == cv::kFunction &&
         node::chain_equal_ascii_small(node->text, name, 3);
}

}  // namespace

namespace {
uint8_t rohwerte = 0;  // raw-values switch: values kept without compaction

inline rt::GcVec* kids_of(const Cv* v) {
  return v->kids.get();
}
}  // namespace

void rawvalues_set(bool on) {
  rohwerte = on ? 1 : 0;
}
bool rohwerte_an() {
  return rohwerte != 0;
}

Cv* value_compact(Cv* value) {
  if (rohwerte != 0) return value;
  if (value == nullptr || value->kind != cv::kList) return value;
  rt::GcVec* k = kids_of(value);
  if (rt::gcvec_length(k) != 1) return value;
  Cv* c = rt::gcvec_read<Cv>(k, 0);
  if (c == nullptr || c->kind == tok::kWhitespace || c->kind == cv::kList) return value;
  return c;
}

Result<Decl> decl_new(uint32_t prop, Cv* value, uint32_t flags) {
  Cv* v = value_compact(value);
  Decl* d = rt::gc_new<Decl>(gc::kTypeDecl);
  if (d == nullptr) return {1, nullptr};
  d->value = v;
  d->prop = prop;
  d->flags = flags;
  return {0, d};
}

Result<Decl> decl_new_custom(Chain* name, Cv* value, uint32_t flags) {
  Decl* d = rt::gc_new<Decl>(gc::kTypeDecl);
  if (d == nullptr) return {1, nullptr};
  d->value = value;
  d->name = name;
  d->prop = property_custom;
  d->flags = flags;
  return {0, d};
}

OkResult decls_append(rt::GcVec* vector, Decl* decl) {
  rt::AppendResult r = rt::gcvec_append_raw(vector, reinterpret_cast<uint64_t>(decl));
  return {r.status, r.status == 0 && r.ok};
}

Result<Cv> single_value(Cv* node) {
  Result<Cv> l = cv::list_new();
  if (l.status != 0) return l;
  if (cv::kids_append(l.value, node) != 0) return {1, nullptr};
  return l;
}

bool ist_wertliste(const Cv* value) {
  return value != nullptr && value->kind == cv::kList;
}

uint64_t value_count(const Cv* value) {
  if (value == nullptr) return 0;
  if (value->kind != cv::kList) return 1;
  return rt::gcvec_length(kids_of(value));
}

Cv* value_at(const Cv* value, uint64_t i) {
  if (value == nullptr) return nullptr;
  if (value->kind != cv::kList) return i == 0 ? const_cast<Cv*>(value) : nullptr;
  return rt::gcvec_read<Cv>(kids_of(value), i);
}

uint64_t non_ws_count(const Cv* value) {
  if (value == nullptr) return 0;
  if (value->kind != cv::kList) return value->kind == tok::kWhitespace ? 0 : 1;
  rt::GcVec* k = kids_of(value);
  uint64_t n = rt::gcvec_length(k), count = 0;
  for (uint64_t i = 0; i < n; ++i) {
    Cv* c = rt::gcvec_read<Cv>(k, i);
    if (c != nullptr && c->kind != tok::kWhitespace) ++count;
  }
  return count;
}

Cv* non_ws_at(const Cv* value, uint64_t i) {
  if (value == nullptr) return nullptr;
  if (value->kind != cv::kList)
    return (i == 0 && value->kind != tok::kWhitespace) ? const_cast<Cv*>(value) : nullptr;
  rt::GcVec* k = kids_of(value);
  uint64_t n = rt::gcvec_length(k), seen = 0;
  for (uint64_t j = 0; j < n; ++j) {
    Cv* c = rt::gcvec_read<Cv>(k, j);
    if (c == nullptr || c->kind == tok::kWhitespace) continue;
    if (seen == i) return c;
    ++seen;
  }
  return nullptr;
}

Cv* decl_value(const Decl* d) {
  return d == nullptr ? nullptr : d->value.get();
}
uint32_t decl_property(const Decl* d) {
  return d == nullptr ? property_unknown : d->prop;
}

bool is_var_function(const Cv* node) {
  return fn_is(node, "var");
}
bool is_env_function(const Cv* node) {
  return fn_is(node, "env");
}

bool has_var(const Cv* node) {
  if (node == nullptr) return false;
  if (is_var_function(node) || is_env_function(node)) return true;
  uint64_t n = cv::cv_kids_count(node);
  for (uint64_t i = 0; i < n; ++i) {
    if (has_var(cv::cv_kid(node, i))) return true;
  }
  return false;
}

bool is_custom_name(const Chain* name) {
  return node::chain_len(name) >= 3 && node::chain_at(name, 0) == '-' &&
         node::chain_at(name, 1) == '-';
}

bool rule_generates(const rt::GcVec* decls) {
  uint64_t n = rt::gcvec_length(decls);
  for (uint64_t i = 0; i < n; ++i) {
    const Decl* d = rt::gcvec_read<Decl>(decls, i);
    if (d == nullptr) continue;
    if (d->prop == kPropContent) return true;
    if (d->prop == property_pending && node::chain_equal_ascii_small(d->name, "content", 7))
      return true;
  }
  return false;
}

WinnerTable* winner_new(WinnerTable* t) {
  std::memset(static_cast<void*>(t), 0, sizeof(WinnerTable));
  return t;
}

}  // namespace cascade
