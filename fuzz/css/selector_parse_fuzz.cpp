// Fuzz target: the selector parser, and matching of whatever it accepts.
// The input (UTF-8, decoded leniently) is tokenized, turned into component
// values and parsed as a selector list and as a scoped relative list; every
// list that parses is matched against each element of a small fixed page
// with a shadow tree, as a query, as a rule of the document and of the
// shadow tree, and through the rule-index key and the ancestor filter.
#include <cstdint>
#include <cstring>
#include <string>

#include "css/selectors/rule_key.h"
#include "css/selectors/selector.h"
#include "css/selectors/weight.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/node/shadow.h"
#include "dom/parser/driver.h"
#include "fuzz_support.h"
#include "lib/gc/heap.h"

namespace {

using fuzz::trap_unless;

driver::ParseRun g_run;
gc::Global<node::Document> g_doc;
int32_t g_scope = 0;
mem::CpBuf g_text = {nullptr, 0, 0};
mem::CpBuf g_scratch = {nullptr, 0, 0};

node::Node* by_id(node::Node* root, const char* id) {
  names::Names* t = driver::run_names(&g_run);
  uint32_t id_atom = names::names_of_bytes(t, "id", 2);
  for (node::Node* n = root; n != nullptr;) {
    if (node::node_is_elem(n) &&
        node::chain_equal_ascii(node::attr_value(n, id_atom, 0), id, std::strlen(id)))
      return n;
    if (n->first_child.get() != nullptr) {
      n = n->first_child;
      continue;
    }
    while (n != nullptr && n->next_sibling.get() == nullptr) n = n->parent;
    n = n == nullptr ? nullptr : n->next_sibling.get();
  }
  return nullptr;
}

// Next element in pre-order, entering shadow roots.
node::Node* next_all(node::Node* n) {
  if (node::node_is_elem(n)) {
    node::Fragment* sr = shadow::shadow_root_of(n);
    if (sr != nullptr && sr->first_child.get() != nullptr) return sr->first_child;
  }
  if (n->first_child.get() != nullptr) return n->first_child;
  while (n != nullptr) {
    if (n->next_sibling.get() != nullptr) return n->next_sibling;
    node::Node* p = n->parent;
    if (p != nullptr && p->kind == node::kFragment && p->kind_word == node::kShadowRootMark) {
      node::Node* host = p->previous_sibling;
      if (host->first_child.get() != nullptr) return host->first_child;
      n = host;
      continue;
    }
    n = p;
  }
  return nullptr;
}

void check_list(const sel::Sel* list) {
  for (const sel::Sel* s = list; s != nullptr; s = s->next) {
    trap_unless(s->subject.get() != nullptr);
    trap_unless((s->specificity >> 30) == 0);
    trap_unless(s->pe >= 0 && s->pe <= 4);
  }
}

void match_all(sel::Sel* list, bool scoped) {
  names::Names* t = driver::run_names(&g_run);
  sel::MatchCtx c;
  sel::ctx_new(&c, t);
  sel::ctx_init(&c);
  node::Node* doc = g_doc;
  sel::ctx_set_hover(&c, by_id(doc, "h"));
  sel::ctx_set_focus(&c, by_id(doc, "f"));
  uint32_t keys[64];
  for (node::Node* n = doc; n != nullptr; n = next_all(n)) {
    if (!node::node_is_elem(n)) continue;
    if (!scoped) sel::sel_matches(list, n, &c);
    selkey::elem_key(n, &c, keys);
    for (sel::Sel* s = list; s != nullptr; s = s->next) {
      uint32_t atom = 0;
      uint32_t kind = selkey::sel_key(s, &c, &atom);
      trap_unless(kind <= 4);
      selkey::sel_restart(s);
      for (int32_t scope : {0, -1, g_scope}) {
        s->tree_scope = scope;
        bool with_filter = sel::sel_matches_one(s, n, &c);
        // The ancestor filter only saves work: it never turns a match away.
        node::Node* saved = c.anc_elem;
        c.anc_elem = nullptr;
        bool without = sel::sel_matches_one(s, n, &c);
        c.anc_elem = saved;
        trap_unless(with_filter == without);
      }
    }
  }
  sel::ctx_free(&c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  driver::run_new(&g_run);
  driver::run_init(&g_run);
  static const char kPage[] =
      "<!DOCTYPE html><html lang=en><body class=\"a b\"><div id=outer class=\"o x\" title=\"hello "
      "world\">"
      "<div id=host class=h><span id=l1 slot=s class=\"s x\">t</span><em id=l2 "
      "lang=fr-CA></em></div>"
      "<ul><li id=h class=x><a id=f href=\"\">x</a></li><li></li><li class=y></li></ul>"
      "<form><fieldset disabled><legend><input id=i1></legend><input type=checkbox "
      "checked></fieldset>"
      "<select><option selected>1<option>2</select><textarea placeholder=p></textarea></form>"
      "<p><!--c--></p><svg><foreignObject></foreignObject></svg></div>"
      "<div id=src><p class=o><slot id=slot1 name=s class=sl></slot></p><slot></slot><b></b></div>"
      "</body></html>";
  driver::run_text_out_bytes(&g_run, reinterpret_cast<const uint8_t*>(kPage), sizeof kPage - 1);
  driver::run_document_build(&g_run);
  g_doc = driver::run_document(&g_run);
  names::Names* t = driver::run_names(&g_run);
  shadow::shadow_ids_set(names::names_of_bytes(t, "slot", 4), names::names_of_bytes(t, "name", 4),
                         names::names_of_bytes(t, "slot", 4));
  node::Node* host = by_id(g_doc, "host");
  node::Node* src = by_id(g_doc, "src");
  node::Fragment* root = node::fragment_new(node::kShadowRootMark).value;
  static_cast<node::Elem*>(host)->content = root;
  root->previous_sibling = host;
  shadow::shadow_count_bump();
  root->shadow_scope = shadow::shadow_sid_new();
  g_scope = static_cast<int32_t>(root->shadow_scope);
  node::relink_children(src, root);
  node::kind_remove(src);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // Lenient UTF-8: a lead byte takes what continuation bits follow.
  g_text.len = 0;
  for (size_t i = 0; i < size;) {
    uint32_t b = data[i], cp = b, n = 1;
    if (b >= 0xF0) {
      cp = b & 7, n = 4;
    } else if (b >= 0xE0) {
      cp = b & 15, n = 3;
    } else if (b >= 0xC0) {
      cp = b & 31, n = 2;
    }
    for (uint32_t k = 1; k < n && i + k < size; ++k) cp = (cp << 6) | (data[i + k] & 63);
    mem::cp_push(&g_text, cp);
    i += n;
  }
  tok::Tokens toks;
  tok::tokens_new(&toks);
  tok::tokenize_ptr(&toks, g_text.data, g_text.len);
  cv::Cursor cur;
  cv::parser_new(&cur, &toks);
  cv::Result<cv::Cv> l = cv::parse_component_value_list(&cur);
  tok::tokens_free(&toks);
  if (l.status != 0) return 0;
  names::Names* t = driver::run_names(&g_run);
  sel::set_parse_scope(0);
  sel::Result<sel::Sel> r = sel::sel_parse(l.value, t, &g_scratch);
  trap_unless(r.status == 0);
  check_list(r.value);
  if (r.value != nullptr) match_all(r.value, false);

  // The same text as the selectors of a rule nested in @scope (.o) to (.x).
  sel::Result<sel::Sel> limits = sel::scope_parse(l.value, t, &g_scratch, nullptr);
  trap_unless(limits.status == 0 && sel::nesting_amp == 0);
  sel::Result<sel::ScopeRule> rule =
      sel::scope_new(r.value, limits.value, nullptr, r.value != nullptr ? 1 : 0);
  if (rule.status != 0) return 0;
  sel::Result<sel::Sel> nested = sel::scope_parse(l.value, t, &g_scratch, rule.value);
  trap_unless(nested.status == 0);
  check_list(nested.value);
  if (nested.value != nullptr) match_all(nested.value, true);
  return 0;
}
