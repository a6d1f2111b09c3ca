// The DOM's records: code-point chains (the text type of the document side),
// the node records with their child and sibling links, element attributes,
// the DOM generation counters, node marks, the dynamic-sheet and static-link
// tables and the text-layout side records of Text nodes.
//
// Every record here lives on the collected heap; reference fields are
// gc::Field (stores run the write barrier). Operations accept null references
// and treat them as empty: a missing chain is empty text, lookups on null
// answer null, 0 or false, link operations on null do nothing. Nothing here
// checks DOM validity: the tree builder and the DOM bindings decide what goes
// where. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "std/text/mem.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"

namespace node {

// Status and record: status 0 success, 1 an allocation failed (value null).
template <typename T>
struct Result {
  uint32_t status;
  T* value;
};
// Status and an ok flag.
struct OkResult {
  uint32_t status;
  bool ok;
};

// ---------------------------------------------------------------------------
// Code-point chains
// ---------------------------------------------------------------------------

inline constexpr uint32_t kChainInline = 6;   // code points held in the Chain itself
inline constexpr uint32_t kStrandPoints = 28; // code points per overflow block

// One overflow block of a chain.
struct Strand {
  gc::Field<Strand> next;  // following block, null for the last
  uint32_t used;           // code points stored here, 0..28
  uint32_t points[kStrandPoints];
};

// A rope of 32-bit code points that only grows at the end. The first six
// code points sit in the record; the rest follow in Strand blocks.
struct Chain {
  gc::Field<Strand> first;  // first overflow block, null while length <= 6
  gc::Field<Strand> last;   // block that is appended to
  uint64_t length;          // code points in the whole chain
  uint32_t inline_points[kChainInline];
};
static_assert(offsetof(Chain, length) == 16 && offsetof(Chain, inline_points) == 24);
static_assert(offsetof(Strand, used) == 8 && offsetof(Strand, points) == 12);

// Sequential reader over a chain; lives on the caller's stack.
struct ChainReader {
  Chain* chain;
  uint64_t index;   // index of the next code point
  Strand* block;    // current block, null until the inline part is left
  uint64_t pos;     // position in the block
};

Result<Chain> chain_new();
Result<Strand> strand_new();
uint32_t chain_push(Chain* c, uint32_t cp);
uint32_t chain_push_raw(Chain* c, const uint32_t* cps, uint64_t count);
uint32_t chain_push_cpbuf(Chain* c, const mem::CpBuf* b);
Result<Chain> chain_out_cpbuf(const mem::CpBuf* b);
// Appends the chain's code points to the end of the buffer. Nothing is
// appended when the buffer cannot grow to hold them all.
void chain_after_cpbuf(const Chain* c, mem::CpBuf* b);
inline uint64_t chain_len(const Chain* c) { return c == nullptr ? 0 : c->length; }
inline bool chain_empty(const Chain* c) { return c == nullptr || c->length == 0; }
uint32_t chain_at(const Chain* c, uint64_t index);
// Calls visit(points, count) for each stored run of the chain in order (the
// inline part, then each block), covering exactly the chain's length, while
// visit answers true. A null or empty chain has no runs.
template <typename Visit>
void chain_runs(const Chain* c, Visit visit) {
  uint64_t left = chain_len(c);
  if (left == 0) return;
  uint64_t k = left < kChainInline ? left : kChainInline;
  if (!visit(static_cast<const uint32_t*>(c->inline_points), k)) return;
  left -= k;
  for (const Strand* s = c->first; s != nullptr && left > 0; s = s->next) {
    uint64_t used = s->used < kStrandPoints ? s->used : kStrandPoints;
    if (used > left) used = left;
    if (!visit(static_cast<const uint32_t*>(s->points), used)) return;
    left -= used;
  }
}
void run_start(ChainReader* r, Chain* c);
uint32_t run_char(ChainReader* r);
bool chain_equal(const Chain* a, const Chain* b);
bool chain_equal_ascii(const Chain* c, const void* bytes, uint64_t n);
inline uint32_t ascii_small(uint32_t cp) { return (cp >= 0x41 && cp <= 0x5A) ? cp + 0x20 : cp; }
bool chain_starts_ascii_small(const Chain* c, const void* bytes, uint64_t n);
bool chain_equal_ascii_small(const Chain* c, const void* bytes, uint64_t n);

// ---------------------------------------------------------------------------
// Node records
// ---------------------------------------------------------------------------

// Node kinds.
enum Kind : int32_t {
  kDocument = 1,
  kElement = 2,
  kText = 3,
  kComment = 4,
  kDoctype = 5,
  kFragment = 6,
  kPi = 7,
  kCdata = 8,
};

// Namespace ids: 1-3 for elements; attributes also use 0 and 4-6.
enum Ns : uint32_t {
  kNsNone = 0,
  kNsHtml = 1,
  kNsSvg = 2,
  kNsMathml = 3,
  kNsXlink = 4,
  kNsXml = 5,
  kNsXmlns = 6,
};

// Owner mark of a Fragment that is a shadow root (its host sits in its
// previous-sibling link). 0 marks a plain fragment; any other value marks
// template contents and is the owning element's name atom.
inline constexpr uint32_t kShadowRootMark = 4000000001u;

// Document modes (the kind word of a Document).
enum DocMode : uint32_t { kNoQuirks = 0, kQuirks = 1, kLimitedQuirks = 2 };

struct Attr;
struct Fragment;
struct WCache;
struct TwCache;

// The fields every node kind starts with.
struct Node {
  gc::Field<Node> parent;            // null for a root (and for a shadow root)
  gc::Field<Node> first_child;
  gc::Field<Node> last_child;
  gc::Field<Node> previous_sibling;  // a shadow root's host element
  gc::Field<Node> next_sibling;
  int32_t kind;          // Kind
  uint32_t child_count;
  uint32_t marks;        // mark bits, 0 at creation
  uint32_t kind_word;    // Document: mode; Fragment: owner mark; else 0
};
static_assert(sizeof(Node) == 56 && offsetof(Node, kind) == 40 && offsetof(Node, kind_word) == 52);

struct Document : Node {};

struct Elem : Node {
  gc::Field<Attr> first_attribute;
  gc::Field<Attr> last_attribute;
  gc::Field<Fragment> content;  // template contents or shadow root
  uint32_t name;                // name atom id
  uint32_t ns;                  // namespace id (1 HTML, 2 SVG, 3 MathML)
  uint32_t attribute_count;
};

struct Text : Node {
  gc::Field<Chain> data;
  gc::Field<WCache> word_cache;
  gc::Field<TwCache> width_cache;
};

struct Cdata : Text {};

struct Comment : Node {
  gc::Field<Chain> data;
};

struct Doctype : Node {
  gc::Field<Chain> name;
  gc::Field<Chain> public_id;
  gc::Field<Chain> system_id;
  uint8_t public_present;
  uint8_t system_present;
};

struct Fragment : Node {
  uint32_t shadow_scope;  // scope number of a shadow root, else 0
};

struct Pi : Node {
  gc::Field<Chain> target;
  gc::Field<Chain> data;
};

// One attribute of an element; a singly linked list in insertion order.
struct Attr {
  gc::Field<Attr> next;
  gc::Field<Chain> value;  // null is the empty value
  uint32_t name;           // name atom id of the local name
  uint32_t ns;             // namespace id (0 none)
  uint32_t prefix;         // name atom id of the prefix, 0 for none
};

// Constructors: each advances dom_gen first, also when allocation fails.
Result<Document> document_new();
Result<Fragment> fragment_new(uint32_t owner_mark);
Result<Elem> elem_new(uint32_t name, uint32_t ns);
Result<Text> text_new(Chain* data);
Result<Cdata> cdata_new(Chain* data);
Result<Comment> comment_new(Chain* data);
Result<Pi> pi_new(Chain* target, Chain* data);
Result<Doctype> doctype_new(Chain* name, Chain* public_id, Chain* system_id, bool public_present,
                            bool system_present);
// The element's content fragment, made on first demand with the element's
// name atom as owner mark. A set link is returned as it is (a shadow root
// too). Null (status 0) for a node that is not an element.
Result<Fragment> elem_content(Node* e);
// The template contents, or null when none, for null, or when the content
// link holds a shadow root.
Fragment* elem_content_read(const Node* e);

// Tree links.
void append_child(Node* parent, Node* child);
void kind_insert_before(Node* parent, Node* child, Node* reference);
void kind_remove(Node* n);
void relink_children(Node* from, Node* to);
int64_t node_index(const Node* n);
Node* child_at(const Node* n, uint32_t index);
uint32_t node_depth(const Node* n);
bool node_ancestor_is(const Node* n, const Node* other);
inline bool node_is_elem(const Node* n) { return n != nullptr && n->kind == kElement; }
// A shadow root: a Fragment with the shadow-root owner mark and no parent.
inline bool node_is_shadow_root(const Node* n) {
  return n != nullptr && n->kind == kFragment && n->kind_word == kShadowRootMark &&
         n->parent.get() == nullptr;
}
inline Elem* node_as_elem(Node* n) { return node_is_elem(n) ? static_cast<Elem*>(n) : nullptr; }
inline const Elem* node_as_elem(const Node* n) {
  return node_is_elem(n) ? static_cast<const Elem*>(n) : nullptr;
}
inline uint32_t elem_name(const Node* n) { return node_is_elem(n) ? static_cast<const Elem*>(n)->name : 0; }
inline uint32_t elem_ns(const Node* n) { return node_is_elem(n) ? static_cast<const Elem*>(n)->ns : 0; }
inline bool elem_is(const Node* n, uint32_t name) {
  return node_is_elem(n) && static_cast<const Elem*>(n)->ns == kNsHtml &&
         static_cast<const Elem*>(n)->name == name;
}
inline uint32_t doc_mode(const Node* d) { return d == nullptr ? 0 : d->kind_word; }
inline void doc_mode_set(Node* d, uint32_t mode) {
  if (d != nullptr) d->kind_word = mode;
}

// DOM generation counters: stamps that caches compare. The DOM generation
// moves on every node made and every change of the tree or of attributes, the
// tree generation on every change of the tree.
uint64_t dom_gen();
uint64_t tree_gen();
void dom_gen_bump();

// Attributes. ok false (nothing changed) when the element already has an
// attribute of that name and namespace; the value chain is stored as given.
OkResult attr_set_full(Node* e, uint32_t name, uint32_t ns, uint32_t prefix, Chain* value);
inline OkResult attr_set(Node* e, uint32_t name, uint32_t ns, Chain* value) {
  return attr_set_full(e, name, ns, 0, value);
}
Attr* attr_find(const Node* e, uint32_t name, uint32_t ns);
Chain* attr_value(const Node* e, uint32_t name, uint32_t ns);
inline uint32_t attr_number(const Node* e) {
  return node_is_elem(e) ? static_cast<const Elem*>(e)->attribute_count : 0;
}
inline Attr* attr_first(const Node* e) {
  return node_is_elem(e) ? static_cast<const Elem*>(e)->first_attribute.get() : nullptr;
}

// ---------------------------------------------------------------------------
// Node marks
// ---------------------------------------------------------------------------

// Mark bits of Node::marks.
enum Mark : uint32_t {
  kMarkStyle = 0x01,     // own style must be computed again
  kMarkChanged = 0x02,   // set with every style or content change
  kMarkContent = 0x04,   // content changed: boxes are rebuilt
  kMarkDescend = 0x08,   // a descendant carries marks
  kMarkAncestor = 0x10,  // set with 0x08 on ancestors
  kMarkRestyled = 0x20,  // restyled in the last update
  kMarkCounted = 0x40,   // counted in the style-change tally
  kMarkSibling = 0x80,   // sibling-dependent selectors must match again
};

inline uint32_t node_dirty(const Node* n) { return n == nullptr ? 0 : n->marks; }
inline void node_clean(Node* n) {
  if (n != nullptr) n->marks = 0;
}
void node_mark(Node* n, uint32_t bits);
void node_mark_up(Node* n, uint32_t bits);
uint64_t anc_marks();
void anc_marks_reset();

// Dynamic-sheet table: stylesheet texts that scripts added through link
// elements, keyed by the element (identity). 64 entries.
inline constexpr uint32_t kDynSheetMax = 64;
bool dynsheet_put(Node* key, const void* bytes, uint64_t n);
bool dynsheet_get(const Node* key, const uint8_t** out, uint64_t* out_len);
void dynsheet_clear();

// Static-link table: link elements whose sheets the page build loaded.
inline constexpr uint32_t kStaticLinkMax = 256;
void static_link_mark(Node* n);
bool static_link_has(const Node* n);
void static_link_clear();

// ---------------------------------------------------------------------------
// Text-layout side records
// ---------------------------------------------------------------------------

// One token of a measured text.
struct WTok {
  int32_t kind;  // 1 word, 2 white space, 3 line feed, 4 zero-width item
  int32_t first_value;
  int32_t second_value;
  double width;
};

// Word tokens of one Text node under one set of measuring conditions.
struct WCache {
  gc::Field<Chain> text;
  uint64_t text_length;
  uint64_t box_font_word;
  uint64_t font_epoch;
  uint32_t font_key[7];
  uint32_t flags;
  double font_size;
  double second_style_value;
  gc::Field<rt::GcVec> tokens;  // WTok references in text order
};

// Intrinsic widths of one Text node.
struct TwCache {
  gc::Field<Chain> text;
  uint64_t text_length;
  uint64_t box_font_word;
  uint64_t font_epoch;
  uint32_t font_key[7];
  uint32_t white_space;
  double font_size;
  double second_style_value;
  double min_width;
  double max_width;
};

Result<WTok> wtok_new(int32_t kind, int32_t first_value, int32_t second_value, double width);
uint32_t wcache_set(Text* t, uint64_t text_length, uint64_t box_font_word, uint64_t font_epoch,
                    const uint32_t* font_key, uint32_t flags, double font_size,
                    double second_style_value, rt::GcVec* tokens);
uint32_t twcache_set(Text* t, uint64_t text_length, uint64_t box_font_word, uint64_t font_epoch,
                     const uint32_t* font_key, uint32_t white_space, double font_size,
                     double second_style_value, double min_width, double max_width);

}  // namespace node
