// Code-point chains, node records, tree links, attributes, generation
// counters, node marks, the dynamic-sheet and static-link tables and the
// text-layout side records.
#include "dom/node/node.h"

#include <cstring>

namespace node {

// ---------------------------------------------------------------------------
// Record types
// ---------------------------------------------------------------------------

// The node kinds derive from Node as plain structs; their offsets are fixed
// by the layout checks below, so offsetof on them is well defined in practice.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static_assert(offsetof(Elem, first_attribute) == 56 && offsetof(Elem, content) == 72 &&
              offsetof(Elem, name) == 80 && offsetof(Elem, ns) == 84 &&
              offsetof(Elem, attribute_count) == 88);
static_assert(offsetof(Text, data) == 56 && offsetof(Text, width_cache) == 72);
static_assert(offsetof(Doctype, public_present) == 80 && offsetof(Fragment, shadow_scope) == 56);
static_assert(offsetof(Pi, data) == 64 && offsetof(Comment, data) == 56);

#define NODE_LINKS                                                                 \
  offsetof(Node, parent), offsetof(Node, first_child), offsetof(Node, last_child), \
      offsetof(Node, previous_sibling), offsetof(Node, next_sibling)

static gc::TypeReg<Chain> reg_chain(gc::kTypeChain, "Chain", 0,
                                    {offsetof(Chain, first), offsetof(Chain, last)});
static gc::TypeReg<Strand> reg_strand(gc::kTypeStrand, "Strand", 0, {offsetof(Strand, next)});
static gc::TypeReg<Node> reg_node(gc::kTypeNode, "Node", 0, {NODE_LINKS});
static gc::TypeReg<Document> reg_document(gc::kTypeDocument, "Document", gc::kTypeNode,
                                          {NODE_LINKS});
static gc::TypeReg<Elem> reg_elem(gc::kTypeElem, "Elem", gc::kTypeNode,
                                  {NODE_LINKS, offsetof(Elem, first_attribute),
                                   offsetof(Elem, last_attribute), offsetof(Elem, content)});
static gc::TypeReg<Text> reg_text(gc::kTypeText, "Text", gc::kTypeNode,
                                  {NODE_LINKS, offsetof(Text, data), offsetof(Text, word_cache),
                                   offsetof(Text, width_cache)});
static gc::TypeReg<Cdata> reg_cdata(gc::kTypeCdata, "Cdata", gc::kTypeText,
                                    {NODE_LINKS, offsetof(Text, data), offsetof(Text, word_cache),
                                     offsetof(Text, width_cache)});
static gc::TypeReg<Comment> reg_comment(gc::kTypeComment, "Comment", gc::kTypeNode,
                                        {NODE_LINKS, offsetof(Comment, data)});
static gc::TypeReg<Doctype> reg_doctype(gc::kTypeDoctype, "Doctype", gc::kTypeNode,
                                        {NODE_LINKS, offsetof(Doctype, name),
                                         offsetof(Doctype, public_id),
                                         offsetof(Doctype, system_id)});
static gc::TypeReg<Fragment> reg_fragment(gc::kTypeFragment, "Fragment", gc::kTypeNode,
                                          {NODE_LINKS});
static gc::TypeReg<Pi> reg_pi(gc::kTypePi, "Pi", gc::kTypeNode,
                              {NODE_LINKS, offsetof(Pi, target), offsetof(Pi, data)});
static gc::TypeReg<Attr> reg_attr(gc::kTypeAttr, "Attr", 0,
                                  {offsetof(Attr, next), offsetof(Attr, value)});
static gc::TypeReg<WTok> reg_wtok(gc::kTypeWTok, "WTok", 0);
static gc::TypeReg<WCache> reg_wcache(gc::kTypeWCache, "WCache", 0,
                                      {offsetof(WCache, text), offsetof(WCache, tokens)});
static gc::TypeReg<TwCache> reg_twcache(gc::kTypeTwCache, "TwCache", 0, {offsetof(TwCache, text)});

#undef NODE_LINKS
#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------
// Chains
// ---------------------------------------------------------------------------

Result<Chain> chain_new() {
  Chain* c = rt::gc_new<Chain>(gc::kTypeChain);
  return {c == nullptr ? 1u : 0u, c};
}

Result<Strand> strand_new() {
  Strand* s = rt::gc_new<Strand>(gc::kTypeStrand);
  return {s == nullptr ? 1u : 0u, s};
}

namespace {

// Links a fresh block after the chain's last one; false when none can be made.
bool add_block(Chain* c) {
  Result<Strand> r = strand_new();
  if (r.status != 0) return false;
  if (c->last.get() == nullptr)
    c->first = r.value;
  else
    c->last->next = r.value;
  c->last = r.value;
  return true;
}

}  // namespace

uint32_t chain_push(Chain* c, uint32_t cp) {
  if (c == nullptr) return 0;
  if (c->length < kChainInline) {
    c->inline_points[c->length++] = cp;
    return 0;
  }
  if ((c->last.get() == nullptr || c->last->used == kStrandPoints) && !add_block(c)) return 1;
  Strand* s = c->last;
  s->points[s->used++] = cp;
  ++c->length;
  return 0;
}

uint32_t chain_push_raw(Chain* c, const uint32_t* cps, uint64_t count) {
  if (c == nullptr) return 0;
  uint64_t i = 0;
  while (i < count && c->length < kChainInline) c->inline_points[c->length++] = cps[i++];
  while (i < count) {
    if ((c->last.get() == nullptr || c->last->used >= kStrandPoints) && !add_block(c)) return 1;
    Strand* s = c->last;
    uint64_t room = kStrandPoints - s->used;
    uint64_t take = count - i < room ? count - i : room;
    std::memcpy(s->points + s->used, cps + i, take * 4);
    s->used += static_cast<uint32_t>(take);
    c->length += take;
    i += take;
  }
  return 0;
}

uint32_t chain_push_cpbuf(Chain* c, const mem::CpBuf* b) {
  if (b == nullptr || b->len == 0) return 0;
  return chain_push_raw(c, b->data, b->len);
}

Result<Chain> chain_out_cpbuf(const mem::CpBuf* b) {
  Result<Chain> r = chain_new();
  if (r.status != 0) return r;
  if (chain_push_cpbuf(r.value, b) != 0) return {1, nullptr};
  return r;
}

void chain_after_cpbuf(const Chain* c, mem::CpBuf* b) {
  if (chain_empty(c)) return;
  uint64_t need = b->len + c->length;
  if (b->cap < need) mem::cp_grow(b, need);
  // A buffer that could not grow takes nothing rather than being overrun.
  if (b->cap < need) return;
  chain_runs(c, [b](const uint32_t* p, uint64_t k) {
    for (uint64_t i = 0; i < k; ++i) b->data[b->len++] = p[i];
    return true;
  });
}

uint32_t chain_at(const Chain* c, uint64_t index) {
  if (c == nullptr || index >= c->length) return 0;
  if (index < kChainInline) return c->inline_points[index];
  uint64_t rest = index - kChainInline;
  for (const Strand* s = c->first; s != nullptr; s = s->next) {
    if (rest < s->used) return s->points[rest];
    rest -= s->used;
  }
  return 0;
}

void run_start(ChainReader* r, Chain* c) {
  r->chain = c;
  r->index = 0;
  r->block = nullptr;
  r->pos = 0;
}

uint32_t run_char(ChainReader* r) {
  const Chain* c = r->chain;
  if (c == nullptr || r->index >= c->length) return 0;
  if (r->index < kChainInline) return c->inline_points[r->index++];
  if (r->block == nullptr) {
    r->block = c->first;
    r->pos = 0;
  }
  while (r->block != nullptr && r->block->used <= r->pos) {
    r->block = r->block->next;
    r->pos = 0;
  }
  if (r->block == nullptr) return 0;
  ++r->index;
  return r->block->points[r->pos++];
}

bool chain_equal(const Chain* a, const Chain* b) {
  uint64_t n = chain_len(a);
  if (n != chain_len(b)) return false;
  if (n == 0) return true;
  ChainReader ra, rb;
  run_start(&ra, const_cast<Chain*>(a));
  run_start(&rb, const_cast<Chain*>(b));
  for (uint64_t i = 0; i < n; ++i)
    if (run_char(&ra) != run_char(&rb)) return false;
  return true;
}

bool chain_equal_ascii(const Chain* c, const void* bytes, uint64_t n) {
  if (chain_len(c) != n) return false;
  const auto* p = static_cast<const uint8_t*>(bytes);
  ChainReader r;
  run_start(&r, const_cast<Chain*>(c));
  for (uint64_t i = 0; i < n; ++i)
    if (run_char(&r) != p[i]) return false;
  return true;
}

bool chain_starts_ascii_small(const Chain* c, const void* bytes, uint64_t n) {
  if (chain_len(c) < n) return false;
  const auto* p = static_cast<const uint8_t*>(bytes);
  ChainReader r;
  run_start(&r, const_cast<Chain*>(c));
  for (uint64_t i = 0; i < n; ++i)
    if (ascii_small(run_char(&r)) != ascii_small(p[i])) return false;
  return true;
}

bool chain_equal_ascii_small(const Chain* c, const void* bytes, uint64_t n) {
  return chain_len(c) == n && chain_starts_ascii_small(c, bytes, n);
}

// ---------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------

namespace {

uint64_t dom_gen_counter = 0;
uint64_t tree_gen_counter = 0;

template <typename T>
Result<T> make_node(uint32_t type, int32_t kind) {
  ++dom_gen_counter;
  T* n = rt::gc_new<T>(type);
  if (n == nullptr) return {1, nullptr};
  n->kind = kind;
  return {0, n};
}

}  // namespace

uint64_t dom_gen() {
  return dom_gen_counter;
}
uint64_t tree_gen() {
  return tree_gen_counter;
}
void dom_gen_bump() {
  ++dom_gen_counter;
}

Result<Document> document_new() {
  return make_node<Document>(gc::kTypeDocument, kDocument);
}

Result<Fragment> fragment_new(uint32_t owner_mark) {
  Result<Fragment> r = make_node<Fragment>(gc::kTypeFragment, kFragment);
  if (r.value != nullptr) r.value->kind_word = owner_mark;
  return r;
}

Result<Elem> elem_new(uint32_t name, uint32_t ns) {
  Result<Elem> r = make_node<Elem>(gc::kTypeElem, kElement);
  if (r.value != nullptr) {
    r.value->name = name;
    r.value->ns = ns;
  }
  return r;
}

Result<Text> text_new(Chain* data) {
  Result<Text> r = make_node<Text>(gc::kTypeText, kText);
  if (r.value != nullptr) r.value->data = data;
  return r;
}

Result<Cdata> cdata_new(Chain* data) {
  Result<Cdata> r = make_node<Cdata>(gc::kTypeCdata, kCdata);
  if (r.value != nullptr) r.value->data = data;
  return r;
}

Result<Comment> comment_new(Chain* data) {
  Result<Comment> r = make_node<Comment>(gc::kTypeComment, kComment);
  if (r.value != nullptr) r.value->data = data;
  return r;
}

Result<Pi> pi_new(Chain* target, Chain* data) {
  Result<Pi> r = make_node<Pi>(gc::kTypePi, kPi);
  if (r.value != nullptr) {
    r.value->target = target;
    r.value->data = data;
  }
  return r;
}

Result<Doctype> doctype_new(Chain* name, Chain* public_id, Chain* system_id, bool public_present,
                            bool system_present) {
  Result<Doctype> r = make_node<Doctype>(gc::kTypeDoctype, kDoctype);
  if (r.value != nullptr) {
    r.value->name = name;
    r.value->public_id = public_id;
    r.value->system_id = system_id;
    r.value->public_present = public_present ? 1 : 0;
    r.value->system_present = system_present ? 1 : 0;
  }
  return r;
}

Result<Fragment> elem_content(Node* n) {
  Elem* e = node_as_elem(n);
  if (e == nullptr) return {0, nullptr};
  if (e->content.get() != nullptr) return {0, e->content.get()};
  Result<Fragment> r = fragment_new(e->name);
  if (r.status != 0) return r;
  e->content = r.value;
  return r;
}

Fragment* elem_content_read(const Node* n) {
  const Elem* e = node_as_elem(n);
  if (e == nullptr) return nullptr;
  Fragment* f = e->content;
  if (f == nullptr || f->kind_word == kShadowRootMark) return nullptr;
  return f;
}

void append_child(Node* parent, Node* child) {
  ++dom_gen_counter;
  ++tree_gen_counter;
  if (parent == nullptr || child == nullptr) return;
  if (child->parent.get() != nullptr) kind_remove(child);
  child->parent = parent;
  child->previous_sibling = parent->last_child.get();
  child->next_sibling = nullptr;
  if (parent->last_child.get() != nullptr)
    parent->last_child->next_sibling = child;
  else
    parent->first_child = child;
  parent->last_child = child;
  ++parent->child_count;
}

void kind_insert_before(Node* parent, Node* child, Node* reference) {
  ++dom_gen_counter;
  if (reference == child) reference = child == nullptr ? nullptr : child->next_sibling.get();
  ++tree_gen_counter;
  if (reference == nullptr) {
    append_child(parent, child);
    return;
  }
  if (parent == nullptr || child == nullptr) return;
  if (child->parent.get() != nullptr) kind_remove(child);
  Node* before = reference->previous_sibling;
  child->parent = parent;
  child->next_sibling = reference;
  child->previous_sibling = before;
  if (before != nullptr)
    before->next_sibling = child;
  else
    parent->first_child = child;
  reference->previous_sibling = child;
  ++parent->child_count;
}

void kind_remove(Node* n) {
  ++dom_gen_counter;
  ++tree_gen_counter;
  if (n == nullptr || n->parent.get() == nullptr) return;
  Node* p = n->parent;
  Node* prev = n->previous_sibling;
  Node* next = n->next_sibling;
  if (prev != nullptr)
    prev->next_sibling = next;
  else
    p->first_child = next;
  if (next != nullptr)
    next->previous_sibling = prev;
  else
    p->last_child = prev;
  --p->child_count;
  n->parent = nullptr;
  n->previous_sibling = nullptr;
  n->next_sibling = nullptr;
}

void relink_children(Node* from, Node* to) {
  // Moving a node's children to its own end would never finish and leaves
  // the order as it was.
  if (from == nullptr || to == nullptr || from == to) return;
  while (from->first_child.get() != nullptr) append_child(to, from->first_child);
}

int64_t node_index(const Node* n) {
  if (n == nullptr || n->parent.get() == nullptr) return -1;
  int64_t i = 0;
  for (const Node* c = n->parent->first_child; c != nullptr; c = c->next_sibling, ++i)
    if (c == n) return i;
  return -1;
}

Node* child_at(const Node* n, uint32_t index) {
  if (n == nullptr) return nullptr;
  Node* c = n->first_child;
  for (uint32_t i = 0; c != nullptr && i < index; ++i) c = c->next_sibling;
  return c;
}

uint32_t node_depth(const Node* n) {
  uint32_t d = 0;
  if (n == nullptr) return 0;
  for (const Node* p = n->parent; p != nullptr; p = p->parent) ++d;
  return d;
}

bool node_ancestor_is(const Node* n, const Node* other) {
  if (other == nullptr) return false;
  for (; n != nullptr; n = n->parent)
    if (n == other) return true;
  return false;
}

OkResult attr_set_full(Node* n, uint32_t name, uint32_t ns, uint32_t prefix, Chain* value) {
  ++dom_gen_counter;
  Elem* e = node_as_elem(n);
  if (e == nullptr) return {0, false};
  for (const Attr* a = e->first_attribute; a != nullptr; a = a->next)
    if (a->name == name && a->ns == ns) return {0, false};
  Attr* a = rt::gc_new<Attr>(gc::kTypeAttr);
  if (a == nullptr) return {1, false};
  a->value = value;
  a->name = name;
  a->ns = ns;
  a->prefix = prefix;
  if (e->last_attribute.get() != nullptr)
    e->last_attribute->next = a;
  else
    e->first_attribute = a;
  e->last_attribute = a;
  ++e->attribute_count;
  return {0, true};
}

Attr* attr_find(const Node* n, uint32_t name, uint32_t ns) {
  const Elem* e = node_as_elem(n);
  if (e == nullptr) return nullptr;
  for (Attr* a = e->first_attribute; a != nullptr; a = a->next)
    if (a->name == name && a->ns == ns) return a;
  return nullptr;
}

Chain* attr_value(const Node* e, uint32_t name, uint32_t ns) {
  Attr* a = attr_find(e, name, ns);
  return a == nullptr ? nullptr : a->value.get();
}

// ---------------------------------------------------------------------------
// Marks
// ---------------------------------------------------------------------------

namespace {
uint64_t style_tally = 0;
}

void node_mark(Node* n, uint32_t bits) {
  if (n == nullptr) return;
  if ((bits & kMarkCounted) != 0) ++style_tally;
  n->marks |= bits;
}

void node_mark_up(Node* n, uint32_t bits) {
  while (n != nullptr) {
    bool shadow_root = node_is_shadow_root(n);
    if ((n->marks & bits) == bits && !shadow_root) return;
    n->marks |= bits;
    n = shadow_root ? n->previous_sibling.get() : n->parent.get();
  }
}

uint64_t anc_marks() {
  return style_tally;
}
void anc_marks_reset() {
  style_tally = 0;
}

// ---------------------------------------------------------------------------
// Dynamic-sheet and static-link tables
// ---------------------------------------------------------------------------

namespace {

// The key arrays are collector roots: a key must stay alive while its entry
// exists, or a new node made at the same address would find a stale sheet.
Node* dyn_keys[kDynSheetMax];
uint8_t* dyn_bytes[kDynSheetMax];
uint64_t dyn_lengths[kDynSheetMax];
uint64_t dyn_count = 0;

Node* static_links[kStaticLinkMax];
uint64_t static_count = 0;

struct TableRoots {
  TableRoots() {
    rt::gc_root_register(dyn_keys, sizeof(dyn_keys));
    rt::gc_root_register(static_links, sizeof(static_links));
  }
} table_roots;

// A page-heap copy of n bytes plus a terminating 0; null when it cannot be had.
uint8_t* byte_copy(const void* bytes, uint64_t n) {
  if (n == UINT64_MAX) return nullptr;
  auto* p = static_cast<uint8_t*>(mem::heap_alloc(n + 1));
  if (p == nullptr) return nullptr;
  const auto* s = static_cast<const uint8_t*>(bytes);
  for (uint64_t i = 0; i < n; ++i) p[i] = s[i];
  return p;
}

}  // namespace

bool dynsheet_put(Node* key, const void* bytes, uint64_t n) {
  for (uint64_t i = 0; i < dyn_count; ++i) {
    if (dyn_keys[i] != key) continue;
    uint8_t* p = byte_copy(bytes, n);
    if (p == nullptr) return false;
    mem::heap_free(dyn_bytes[i], dyn_lengths[i] + 1);
    dyn_bytes[i] = p;
    dyn_lengths[i] = n;
    return true;
  }
  if (dyn_count >= kDynSheetMax) return false;
  uint8_t* p = byte_copy(bytes, n);
  if (p == nullptr) return false;
  dyn_keys[dyn_count] = key;
  dyn_bytes[dyn_count] = p;
  dyn_lengths[dyn_count] = n;
  ++dyn_count;
  return true;
}

bool dynsheet_get(const Node* key, const uint8_t** out, uint64_t* out_len) {
  for (uint64_t i = 0; i < dyn_count; ++i) {
    if (dyn_keys[i] != key) continue;
    *out = dyn_bytes[i];
    *out_len = dyn_lengths[i];
    return true;
  }
  return false;
}

void dynsheet_clear() {
  for (uint64_t i = 0; i < dyn_count; ++i) {
    mem::heap_free(dyn_bytes[i], dyn_lengths[i] + 1);
    dyn_keys[i] = nullptr;
    dyn_bytes[i] = nullptr;
    dyn_lengths[i] = 0;
  }
  dyn_count = 0;
}

void static_link_mark(Node* n) {
  if (static_count >= kStaticLinkMax) return;
  static_links[static_count++] = n;
}

bool static_link_has(const Node* n) {
  for (uint64_t i = 0; i < static_count; ++i)
    if (static_links[i] == n) return true;
  return false;
}

void static_link_clear() {
  for (uint64_t i = 0; i < static_count; ++i) static_links[i] = nullptr;
  static_count = 0;
}

// ---------------------------------------------------------------------------
// Text-layout side records
// ---------------------------------------------------------------------------

Result<WTok> wtok_new(int32_t kind, int32_t first_value, int32_t second_value, double width) {
  WTok* t = rt::gc_new<WTok>(gc::kTypeWTok);
  if (t == nullptr) return {1, nullptr};
  t->kind = kind;
  t->first_value = first_value;
  t->second_value = second_value;
  t->width = width;
  return {0, t};
}

uint32_t wcache_set(Text* t, uint64_t text_length, uint64_t box_font_word, uint64_t font_epoch,
                    const uint32_t* font_key, uint32_t flags, double font_size,
                    double second_style_value, rt::GcVec* tokens) {
  if (t == nullptr) return 0;
  WCache* w = rt::gc_new<WCache>(gc::kTypeWCache);
  if (w == nullptr) return 1;
  w->text = t->data.get();
  w->text_length = text_length;
  w->box_font_word = box_font_word;
  w->font_epoch = font_epoch;
  for (int i = 0; i < 7; ++i) w->font_key[i] = font_key == nullptr ? 0 : font_key[i];
  w->flags = flags;
  w->font_size = font_size;
  w->second_style_value = second_style_value;
  w->tokens = tokens;
  t->word_cache = w;
  return 0;
}

uint32_t twcache_set(Text* t, uint64_t text_length, uint64_t box_font_word, uint64_t font_epoch,
                     const uint32_t* font_key, uint32_t white_space, double font_size,
                     double second_style_value, double min_width, double max_width) {
  if (t == nullptr) return 0;
  TwCache* w = rt::gc_new<TwCache>(gc::kTypeTwCache);
  if (w == nullptr) return 1;
  w->text = t->data.get();
  w->text_length = text_length;
  w->box_font_word = box_font_word;
  w->font_epoch = font_epoch;
  for (int i = 0; i < 7; ++i) w->font_key[i] = font_key == nullptr ? 0 : font_key[i];
  w->white_space = white_space;
  w->font_size = font_size;
  w->second_style_value = second_style_value;
  w->min_width = min_width;
  w->max_width = max_width;
  t->width_cache = w;
  return 0;
}

}  // namespace node
