#include "dom/node/shadow.h"

#include <gtest/gtest.h>

#include <string>

#include "dom/node/names.h"
#include "support/dom_support.h"

using namespace node;

namespace {

using namespace dom_support;

// Atoms of this test's names: element and attribute names share ids the way
// one names table would hand them out.
constexpr uint32_t kSlot = 200;      // "slot" (element and attribute)
constexpr uint32_t kNameAttr = 121;  // "name"
constexpr uint32_t kSpan = 201;

Elem* slot(Node* parent, const char* name = nullptr) {
  Elem* s = add(parent, kSlot);
  if (name != nullptr) attr_set(s, kNameAttr, kNsNone, chain_of(name));
  return s;
}

Elem* slotted(Node* parent, const char* slot_name) {
  Elem* e = add(parent, kSpan);
  attr_set(e, kSlot, kNsNone, chain_of(slot_name));
  return e;
}

Fragment* attach(Elem* host) {
  Fragment* r = fragment_new(kShadowRootMark).value;
  host->content = r;
  r->previous_sibling = host;
  shadow::shadow_count_bump();
  r->shadow_scope = shadow::shadow_sid_new();
  return r;
}

// The flat-tree walk from root as a list of node labels (element name or
// text data).
std::string flat_walk(Node* root) {
  std::string out;
  for (Node* n = shadow::next_flat(root, root); n != nullptr; n = shadow::next_flat(n, root)) {
    if (n->kind == kText) {
      ChainReader r;
      run_start(&r, static_cast<Text*>(n)->data);
      for (uint64_t i = 0; i < chain_len(static_cast<Text*>(n)->data); ++i)
        out += char(run_char(&r));
    } else {
      out += "<" + std::to_string(elem_name(n)) + ">";
    }
    out += ' ';
  }
  return out;
}

}  // namespace

// Runs first: no shadow root exists yet in this process.
TEST(Shadow, AWithoutShadowRootsTheFlatTreeIsThePlainTree) {
  ASSERT_EQ(shadow::shadow_count(), 0u);
  shadow::shadow_ids_set(kSlot, kNameAttr, kSlot);
  Document* d = document_new().value;
  Elem* host = add(d, 25);
  Fragment* r = fragment_new(kShadowRootMark).value;  // made but never counted
  host->content = r;
  r->previous_sibling = host;
  Elem* s = slot(r);
  Elem* light = slotted(host, "");
  Elem* fallback = add(s, kSpan);
  Node* nodes[] = {d, host, s, light, fallback};
  for (Node* n : nodes) {
    EXPECT_EQ(shadow::ff_first(n), n->first_child.get());
    EXPECT_EQ(shadow::ff_next(n), n->next_sibling.get());
    EXPECT_EQ(shadow::flat_parent(n), n->parent.get());
    EXPECT_EQ(shadow::tree_scope(n), 0u);
    EXPECT_EQ(shadow::host_of_slot_assigned(n), nullptr);
  }
  EXPECT_EQ(shadow::shadow_root_of(host), nullptr);
  EXPECT_EQ(flat_walk(d), "<25> <201> ");
}

TEST(Shadow, LightChildrenGoToSlotsByName) {
  shadow::shadow_ids_set(kSlot, kNameAttr, kSlot);
  Document* d = document_new().value;
  Elem* host = add(d, 25);
  Fragment* r = attach(host);
  EXPECT_EQ(shadow::shadow_root_of(host), r);
  Elem* header = add(r, 33);
  Elem* named = slot(header, "a");
  Elem* deflt = slot(r, "");  // an empty name equals a missing one
  Text* t = add_text(host, "txt");
  Elem* to_a = slotted(host, "a");
  append_child(host, comment_new(nullptr).value);
  Elem* plain = add(host, 39);
  Elem* to_cap = slotted(host, "A");  // names compare exactly: no such slot
  Elem* to_a2 = slotted(host, "a");

  EXPECT_EQ(shadow::find_slot(r, chain_of("a")), named);
  EXPECT_EQ(shadow::find_slot(r, nullptr), deflt);
  EXPECT_EQ(shadow::find_slot(r, chain_of("A")), nullptr);

  EXPECT_EQ(shadow::ff_first(host), header);
  EXPECT_EQ(shadow::ff_first(named), to_a);
  EXPECT_EQ(shadow::ff_next(to_a), to_a2);
  EXPECT_EQ(shadow::ff_next(to_a2), nullptr);
  EXPECT_EQ(shadow::ff_first(deflt), t);
  EXPECT_EQ(shadow::ff_next(t), plain);  // the comment is never a flat child
  EXPECT_EQ(shadow::ff_next(plain), nullptr);

  EXPECT_EQ(shadow::flat_parent(to_a), named);
  EXPECT_EQ(shadow::flat_parent(t), deflt);
  EXPECT_EQ(shadow::flat_parent(to_cap), host);
  EXPECT_EQ(shadow::flat_parent(header), host);
  EXPECT_EQ(shadow::host_of_slot_assigned(to_a), named);
  EXPECT_EQ(shadow::host_of_slot_assigned(t), deflt);
  EXPECT_EQ(shadow::host_of_slot_assigned(to_cap), nullptr);
  EXPECT_EQ(shadow::host_of_slot_assigned(header), nullptr);
  EXPECT_EQ(shadow::host_of_tree(named), host);
  EXPECT_EQ(shadow::host_of_tree(to_a), nullptr);

  EXPECT_EQ(flat_walk(d), "<25> <33> <200> <201> <201> <200> txt <39> ");
  // The walk stops at its stop node.
  EXPECT_EQ(flat_walk(header), "<200> <201> <201> ");
}

TEST(Shadow, EmptyShadowRootHidesLightChildren) {
  shadow::shadow_ids_set(kSlot, kNameAttr, kSlot);
  Document* d = document_new().value;
  Elem* host = add(d, 25);
  attach(host);
  add_text(host, "hidden");
  Elem* after = add(d, 26);
  EXPECT_EQ(shadow::ff_first(host), nullptr);
  EXPECT_EQ(flat_walk(d), "<25> <26> ");
  EXPECT_EQ(shadow::next_flat(host, d), after);
}

TEST(Shadow, DuplicateSlotNamesAndFallback) {
  shadow::shadow_ids_set(kSlot, kNameAttr, kSlot);
  Document* d = document_new().value;
  Elem* host = add(d, 25);
  Fragment* r = attach(host);
  Elem* first = slot(r, "x");
  add_text(first, "fb1");  // not shown: the slot has assigned nodes
  Elem* second = slot(r, "x");
  add_text(second, "fb2");  // shown: not the first slot of its name
  Elem* unused = slot(r, "y");
  Text* fb3 = add_text(unused, "fb3");
  slotted(host, "x");
  EXPECT_EQ(flat_walk(d), "<25> <200> <201> <200> fb2 <200> fb3 ");
  EXPECT_EQ(shadow::flat_parent(first->first_child), first);  // fallback keeps its parent
  EXPECT_EQ(shadow::host_of_slot_assigned(fb3), nullptr);
  // A slot outside any shadow tree, or in template contents, is ordinary.
  Elem* loose = slot(d, "x");
  add_text(loose, "own");
  EXPECT_EQ(shadow::ff_first(loose), loose->first_child.get());
  Elem* tpl = add(d, names::kAtomTemplate);
  Elem* tslot = slot(elem_content(tpl).value, "x");
  add_text(tslot, "t");
  EXPECT_EQ(shadow::ff_first(tslot), tslot->first_child.get());
  EXPECT_EQ(shadow::shadow_root_of(tpl), nullptr);
}

TEST(Shadow, NestedHostsAndWalkOut) {
  shadow::shadow_ids_set(kSlot, kNameAttr, kSlot);
  Document* d = document_new().value;
  Elem* outer = add(d, 25);
  Fragment* r1 = attach(outer);
  Elem* inner = add(r1, 26);
  slotted(inner, "");  // light child of the inner host, inside r1
  Fragment* r2 = attach(inner);
  slot(r2);
  Elem* tail = add(d, 27);
  EXPECT_EQ(shadow::find_slot(r1, nullptr), nullptr);  // nested shadow trees are not searched
  EXPECT_EQ(flat_walk(d), "<25> <26> <200> <201> <27> ");
  // A walk started inside a shadow tree climbs through the host.
  EXPECT_EQ(shadow::next_flat(inner->first_child, d), tail);
  EXPECT_EQ(shadow::next_flat(inner->first_child, inner), nullptr);
}

TEST(Shadow, TreeScopes) {
  shadow::shadow_ids_set(kSlot, kNameAttr, kSlot);
  Document* d = document_new().value;
  Elem* h1 = add(d, 25);
  Elem* h2 = add(d, 26);
  Fragment* r1 = attach(h1);
  Fragment* r2 = attach(h2);
  Elem* deep = add(add(r2, 27), 28);
  EXPECT_NE(r1->shadow_scope, r2->shadow_scope);
  EXPECT_EQ(shadow::tree_scope(deep), r2->shadow_scope);
  EXPECT_EQ(shadow::tree_scope(r1), r1->shadow_scope);
  EXPECT_EQ(shadow::tree_scope(h1), 0u);  // a host is in its own tree
  EXPECT_EQ(shadow::tree_scope(nullptr), 0u);
  kind_remove(h1);  // numbers stay distinct after the host left the document
  EXPECT_EQ(shadow::tree_scope(r1), r1->shadow_scope);
  EXPECT_NE(shadow::tree_scope(r1), shadow::tree_scope(deep));
  Fragment* r3 = attach(add(d, 29));
  EXPECT_GT(r3->shadow_scope, r2->shadow_scope);
}

TEST(Shadow, SlotHandlingOff) {
  shadow::shadow_ids_set(0, kNameAttr, kSlot);
  Document* d = document_new().value;
  Elem* host = add(d, 25);
  Fragment* r = attach(host);
  Elem* s = slot(r);
  slotted(host, "");
  EXPECT_FALSE(shadow::is_slot_elem(s));
  EXPECT_EQ(shadow::ff_first(s), nullptr);
  EXPECT_EQ(flat_walk(d), "<25> <200> ");
  EXPECT_EQ(shadow::attr_or_null(s, 0), nullptr);
  shadow::shadow_ids_set(kSlot, kNameAttr, kSlot);
}
