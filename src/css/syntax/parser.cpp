// The CSS Syntax Level 3 parser: component values, rules and declarations, the
// sliced stylesheet parse and the intern table.
#include "css/syntax/parser.h"

#include <array>
#include <cstddef>

#include "breath/breath.h"
#include "css/syntax/parser_internal.h"
#include "std/text/mem.h"
#include "vclock/vclock.h"

namespace cv {

using node::Chain;

namespace {

gc::TypeReg<Cv> reg_cv(gc::kTypeCv, "Cv", 0,
                       {offsetof(Cv, kids), offsetof(Cv, extra), offsetof(Cv, text),
                        offsetof(Cv, unit)});

constexpr uint32_t kRulesBreathSite = 18;
constexpr uint32_t kDeadlineStride = 16;  // items between two looks at the clock

// Failure propagation: a non-zero status leaves the function with it.
#define CV_TRY(expr)                                           \
  do {                                                         \
    uint32_t cv_try_status_ = (expr);                          \
    if (cv_try_status_ != 0) return {cv_try_status_, nullptr}; \
  } while (0)

inline Result<Cv> fail() {
  return {1, nullptr};
}

}  // namespace

// ---------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------

Result<Cv> cv_new(int32_t kind) {
  Cv* n = rt::gc_new<Cv>(gc::kTypeCv);
  if (n == nullptr) return fail();
  n->kind = kind;
  return {0, n};
}

Result<Cv> list_new() {
  return cv_new(kList);
}

Result<Cv> cv_error(uint32_t code) {
  Result<Cv> r = cv_new(kError);
  if (r.status == 0) r.value->num_a = code;
  return r;
}

namespace {

uint32_t vec_append(gc::Field<rt::GcVec>* slot, Cv* child) {
  rt::GcVec* v = *slot;
  if (v == nullptr) {
    rt::VecResult r = rt::gcvec_new();
    if (r.status != 0) return 1;
    *slot = r.vec;
    v = r.vec;
  }
  return rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(child)).status;
}

}  // namespace

uint32_t kids_append(Cv* node, Cv* child) {
  if (node == nullptr) return 0;
  return vec_append(&node->kids, child);
}

uint32_t cv_append(Cv* node, Cv* child) {
  return kids_append(node, child);
}

uint32_t extra_append(Cv* node, Cv* child) {
  if (node == nullptr) return 0;
  return vec_append(&node->extra, child);
}

uint64_t cv_kids_count(const Cv* node) {
  return node == nullptr ? 0 : rt::gcvec_length(node->kids);
}

Cv* cv_kid(const Cv* node, uint64_t i) {
  return node == nullptr ? nullptr : rt::gcvec_read<Cv>(node->kids, i);
}

uint64_t cv_extra_count(const Cv* node) {
  return node == nullptr ? 0 : rt::gcvec_length(node->extra);
}

Cv* cv_extra(const Cv* node, uint64_t i) {
  return node == nullptr ? nullptr : rt::gcvec_read<Cv>(node->extra, i);
}

uint64_t wertliste_count(const Cv* node) {
  if (node == nullptr) return 0;
  return node->kind == kList ? cv_kids_count(node) : 1;
}

Cv* wertliste_at(const Cv* node, uint64_t i) {
  if (node == nullptr) return nullptr;
  if (node->kind == kList) return cv_kid(node, i);
  return i == 0 ? const_cast<Cv*>(node) : nullptr;
}

void cv_truncate(Cv* node, uint64_t n) {
  if (node == nullptr) return;
  for (uint64_t count = cv_kids_count(node); count > n; --count)
    rt::gcvec_remove(node->kids, count - 1);
}

Result<Cv> cv_extra_as_list(Cv* node) {
  Result<Cv> r = list_new();
  if (r.status != 0) return r;
  if (node != nullptr && node->extra.get() != nullptr) r.value->kids = node->extra.get();
  return r;
}

// ---------------------------------------------------------------------------
// Cursor
// ---------------------------------------------------------------------------

void parser_new(Cursor* c, tok::Tokens* store) {
  c->store = store;
  c->position = 0;
  c->end = store == nullptr ? 0 : tok::tok_count(store);
  c->depth = 0;
}

void parser_empty(Cursor* c) {
  c->store = nullptr;
  c->position = 0;
  c->end = 0;
  c->depth = 0;
}

void skip_whitespace(Cursor* c) {
  while (c->position < c->end && kind_at(c) == tok::kWhitespace) ++c->position;
}

// ---------------------------------------------------------------------------
// Intern table and chains
// ---------------------------------------------------------------------------

namespace {

constexpr uint64_t kInternSlots = 65536;
constexpr uint64_t kInternMax = 32768;
constexpr uint64_t kInternLongest = 64;

uint32_t g_intern_switch = 1;  // 1 = off
Chain** g_intern_table = nullptr;
uint64_t g_intern_count = 0;

// A new chain holding the n code points: what chain_new and one
// chain_push_raw make (the same records, allocated in the same order), built
// here in one pass: the first six code points go into the record, then one
// full strand after another, each filled with one copy before it is linked.
// Nothing is re-read or re-tested per code point, which matters because
// nearly every token of a sheet becomes such a chain.
Result<Chain> chain_of_points(const uint32_t* cps, uint64_t n) {
  Chain* chain = rt::gc_new<Chain>(gc::kTypeChain);
  if (chain == nullptr) return {1, nullptr};
  uint64_t head = n < node::kChainInline ? n : node::kChainInline;
  if (head == node::kChainInline)
    __builtin_memcpy(chain->inline_points, cps, sizeof chain->inline_points);
  else
    for (uint64_t k = 0; k < head; ++k) chain->inline_points[k] = cps[k];
  chain->length = head;
  for (uint64_t done = head; done < n;) {
    // The chain is a local of this frame, so a collection that runs in
    // this allocation keeps it and the strands already linked.
    node::Strand* s = rt::gc_new<node::Strand>(gc::kTypeStrand);
    if (s == nullptr) return {1, nullptr};
    uint64_t take = n - done < node::kStrandPoints ? n - done : node::kStrandPoints;
    __builtin_memcpy(s->points, cps + done, take * sizeof(uint32_t));
    s->used = static_cast<uint32_t>(take);
    if (chain->last.get() == nullptr)
      chain->first = s;
    else
      chain->last->next = s;
    chain->last = s;
    chain->length += take;
    done += take;
  }
  return {0, chain};
}

}  // namespace

void intern_off(bool off) {
  g_intern_switch = off ? 1 : 0;
}

Chain** intern_table() {
  if (g_intern_table != nullptr) return g_intern_table;
  if (g_intern_switch == 1) return nullptr;
  void* block = mem::heap_alloc(kInternSlots * sizeof(Chain*));
  if (block == nullptr) {
    g_intern_switch = 1;
    return nullptr;
  }
  if (!rt::gc_root_register(block, kInternSlots * sizeof(Chain*))) {
    mem::heap_free(block, kInternSlots * sizeof(Chain*));
    g_intern_switch = 1;
    return nullptr;
  }
  g_intern_table = static_cast<Chain**>(block);
  return g_intern_table;
}

uint64_t intern_count() {
  return g_intern_count;
}

uint64_t intern_hash(const uint32_t* cps, uint64_t count) {
  uint64_t h = count ^ 0xCBF29CE484222325ull;
  for (uint64_t i = 0; i < count; ++i) {
    h ^= cps[i];
    h ^= h << 13;
    h ^= h >> 7;
    h ^= h << 17;
  }
  return h;
}

bool chain_same_pool(const Chain* chain, const uint32_t* cps, uint64_t count) {
  if (node::chain_len(chain) != count) return false;
  if (count == 0) return true;
  node::ChainReader r;
  node::run_start(&r, const_cast<Chain*>(chain));
  for (uint64_t i = 0; i < count; ++i)
    if (node::run_char(&r) != cps[i]) return false;
  return true;
}

namespace {

// The chain of the `length` code points at p from the intern table: the
// stored one with the same code points, else a new one, stored while there
// is room.
Result<Chain> interned_chain(Chain** table, const uint32_t* p, uint64_t length) {
  uint64_t slot = intern_hash(p, length) & (kInternSlots - 1);
  while (table[slot] != nullptr) {
    if (chain_same_pool(table[slot], p, length)) return {0, table[slot]};
    slot = (slot + 1) & (kInternSlots - 1);
  }
  Result<Chain> r = chain_of_points(p, length);
  if (r.status != 0) return r;
  if (g_intern_count < kInternMax) {
    table[slot] = r.value;
    ++g_intern_count;
  }
  return r;
}

// The body of chain_from_pool, inline in preserved_token, which makes
// nearly all chains of a parse.
inline Result<Chain> pool_chain(const tok::Tokens* store, uint64_t offset, uint64_t length) {
  // Ranges come from the tokenizer and lie inside the pool; a range that
  // does not is cut to what the pool holds rather than read past it.
  uint64_t pool_len = store == nullptr ? 0 : store->pool.len;
  if (offset > pool_len) offset = pool_len;
  if (length > pool_len - offset) length = pool_len - offset;
  const uint32_t* p = length == 0 ? nullptr : tok::tok_pool_ptr(store) + offset;
  if (length == 0 || length > kInternLongest) return chain_of_points(p, length);
  Chain** table = intern_table();
  if (table == nullptr) return chain_of_points(p, length);
  return interned_chain(table, p, length);
}

}  // namespace

Result<Chain> chain_from_pool(const tok::Tokens* store, uint64_t offset, uint64_t length) {
  return pool_chain(store, offset, length);
}

Result<Chain> chain_from_ascii(const void* bytes, uint64_t length) {
  Result<Chain> r = node::chain_new();
  if (r.status != 0) return r;
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  for (uint64_t i = 0; i < length; ++i)
    if (node::chain_push(r.value, b[i]) != 0) return {1, nullptr};
  return r;
}

// ---------------------------------------------------------------------------
// Preserved tokens
// ---------------------------------------------------------------------------

namespace {

// What preserved_token does with each token kind, looked up once per token
// instead of through two chains of comparisons: the error code of the kinds
// that become error nodes, and whether a node of the kind always carries a
// text (even an empty one).
struct KindRule {
  uint8_t error;  // error code, 0 for a node of the token's own kind
  bool text;      // ident, at-keyword, hash, string, url, delim, number, percentage, dimension
};
constexpr uint32_t kTokenKinds = 34;  // token kinds 0..33
constexpr std::array<KindRule, kTokenKinds> kKindRules = [] {
  std::array<KindRule, kTokenKinds> r{};
  r[tok::kBadString].error = kErrBadString;
  r[tok::kEofInString].error = kErrEofInString;
  r[tok::kBadUrl].error = kErrBadUrl;
  r[tok::kEofInUrl].error = kErrEofInUrl;
  r[tok::kCloseCurly].error = kErrStrayCurly;
  r[tok::kCloseSquare].error = kErrStraySquare;
  r[tok::kCloseParen].error = kErrStrayParen;
  for (int32_t k : {tok::kIdent, tok::kAtKeyword, tok::kHash, tok::kString, tok::kUrl, tok::kDelim,
                    tok::kNumber, tok::kPercentage, tok::kDimension})
    r[k].text = true;
  return r;
}();

}  // namespace

Result<Cv> preserved_token(Cursor* c) {
  uint64_t i = c->position;
  int32_t k = kind_at(c);
  step(c);
  KindRule rule = static_cast<uint32_t>(k) < kTokenKinds ? kKindRules[k] : KindRule{0, false};
  if (rule.error != 0) return cv_error(rule.error);
  Result<Cv> r = cv_new(k);
  if (r.status != 0) return r;
  Cv* n = r.value;
  // The token's five words, read with one bounds test (the six per-token
  // buffers have one length; all 0 past it, as the accessors give).
  const tok::Tokens* t = c->store;
  uint32_t flags = 0, voff = 0, vlen = 0, uoff = 0, ulen = 0;
  if (i < t->kinds.len) {
    flags = t->flags.data[i];
    voff = t->value_offs.data[i];
    vlen = t->value_lens.data[i];
    uoff = t->unit_offs.data[i];
    ulen = t->unit_lens.data[i];
  }
  n->flags = flags;
  if (k == tok::kUnicodeRange) {
    n->num_a = uoff;  // the range's first and last code point
    n->num_b = ulen;
    return r;
  }
  if (vlen != 0 || rule.text) {
    Result<Chain> text = pool_chain(t, voff, vlen);
    if (text.status != 0) return fail();
    n->text = text.value;
  }
  if (k == tok::kDimension) {
    Result<Chain> unit = pool_chain(t, uoff, ulen);
    if (unit.status != 0) return fail();
    n->unit = unit.value;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Pending children
// ---------------------------------------------------------------------------
//
// A consume step does not append its children to a vector one at a time,
// which would grow a slot array of 8, 16, 32 ... entries by copying and
// leave each outgrown array as garbage. It pushes them on this stack and,
// when it has read them all, moves its own run into one vector of exactly
// that length. Steps nest, so a step's run always lies on top of its
// caller's. The stack is a page-heap block registered as a root range, so
// the children survive any collection while they wait; the entries above
// the top are kept zero, so it keeps nothing else alive.

namespace {

struct Pending {
  Cv** slots;
  uint64_t top;  // entries in use
  uint64_t cap;  // entries in the block
};
Pending g_pending = {nullptr, 0, 0};

constexpr uint64_t kPendingFirst = 4096;  // entries of the first block (32 KiB)

// Doubles the block; false (the stack unchanged) when no block or no root
// range can be had.
__attribute__((noinline)) bool pending_grow() {
  uint64_t cap = g_pending.cap == 0 ? kPendingFirst : g_pending.cap * 2;
  auto** fresh = static_cast<Cv**>(mem::heap_alloc(cap * sizeof(Cv*)));
  if (fresh == nullptr) return false;
  if (!rt::gc_root_register(fresh, cap * sizeof(Cv*))) {
    mem::heap_free(fresh, cap * sizeof(Cv*));
    return false;
  }
  for (uint64_t i = 0; i < g_pending.top; ++i) fresh[i] = g_pending.slots[i];
  if (g_pending.slots != nullptr) {
    rt::gc_root_unregister(g_pending.slots);
    mem::heap_free(g_pending.slots, g_pending.cap * sizeof(Cv*));
  }
  g_pending.slots = fresh;
  g_pending.cap = cap;
  return true;
}

inline uint32_t pending_push(Cv* v) {
  if (g_pending.top == g_pending.cap && !pending_grow()) return 1;
  g_pending.slots[g_pending.top++] = v;
  return 0;
}

// Pops down to `top` entries.
void pending_drop(uint64_t top) {
  while (g_pending.top > top) g_pending.slots[--g_pending.top] = nullptr;
}

// The run of children that one step pushes. Whichever way the step returns,
// the run leaves the stack when the step's Run goes out of scope.
struct Run {
  uint64_t base = g_pending.top;
  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() { pending_drop(base); }
  uint64_t count() const { return g_pending.top - base; }
};

// Moves the run into a new vector of its exact length at *slot; an empty
// run leaves *slot as it is (null: a node without children has no vector).
uint32_t run_into(Run* run, gc::Field<rt::GcVec>* slot) {
  uint64_t n = run->count();
  if (n == 0) return 0;
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return 1;
  rt::SlotsResult s = rt::gcslots_new(n, rt::kDescTraced);
  if (s.status != 0) return 1;
  v.vec->slots = s.slots;
  Cv** from = g_pending.slots + run->base;
  if (rt::gc_state.marking == 0) {
    // The slot array was made just now and the collector is not marking,
    // so these initialising stores need no shading: one plain copy, with
    // the stores counted as the barrier would count them.
    __builtin_memcpy(s.slots->words, from, n * sizeof(Cv*));
    rt::gc_state.store_count += n;
  } else {
    for (uint64_t i = 0; i < n; ++i) rt::gc_barrier(&s.slots->words[i], from[i]);
  }
  s.slots->length = n;
  *slot = v.vec;
  pending_drop(run->base);
  return 0;
}

}  // namespace

uint64_t pending_count() {
  return g_pending.top;
}

// ---------------------------------------------------------------------------
// Consume steps
// ---------------------------------------------------------------------------

int32_t closing_of(int32_t opening) {
  if (opening == tok::kOpenCurly) return tok::kCloseCurly;
  if (opening == tok::kOpenSquare) return tok::kCloseSquare;
  return tok::kCloseParen;
}

int32_t block_kind_of(int32_t opening) {
  if (opening == tok::kOpenCurly) return kCurlyBlock;
  if (opening == tok::kOpenSquare) return kSquareBlock;
  return kParenBlock;
}

Result<Cv> consume_component_value(Cursor* c) {
  int32_t k = kind_at(c);
  if (k == tok::kOpenCurly || k == tok::kOpenSquare || k == tok::kOpenParen) {
    step(c);
    if (c->depth >= kNestingLimit) return cv_error(kErrSyntax);
    ++c->depth;
    Result<Cv> r = consume_simple_block(c, k);
    --c->depth;
    return r;
  }
  if (k == tok::kFunction) {
    uint64_t i = c->position;
    step(c);
    if (c->depth >= kNestingLimit) return cv_error(kErrSyntax);
    ++c->depth;
    Result<Cv> r = consume_function(c, i);
    --c->depth;
    return r;
  }
  return preserved_token(c);
}

namespace {

// One component value onto the pending stack.
uint32_t push_component_value(Cursor* c) {
  Result<Cv> v = consume_component_value(c);
  if (v.status != 0) return v.status;
  return pending_push(v.value);
}

// Component values up to the `closing` token (stepped past) or the end of
// the range, moved into *slot: the contents of a block or function. Most of
// a sheet's tokens pass through this loop, so it reads each kind once and
// turns a plain token into its node directly; only blocks and functions go
// through consume_component_value.
uint32_t contents_into(Cursor* c, int32_t closing, gc::Field<rt::GcVec>* slot) {
  Run run;
  while (!at_end(c)) {
    int32_t k = kind_at(c);
    if (k == closing) {
      step(c);
      break;
    }
    bool nested = k == tok::kOpenCurly || k == tok::kOpenSquare || k == tok::kOpenParen ||
                  k == tok::kFunction;
    Result<Cv> v = nested ? consume_component_value(c) : preserved_token(c);
    if (v.status != 0) return v.status;
    if (pending_push(v.value) != 0) return 1;
  }
  return run_into(&run, slot);
}

}  // namespace

Result<Cv> consume_simple_block(Cursor* c, int32_t opening) {
  Result<Cv> r = cv_new(block_kind_of(opening));
  if (r.status != 0) return r;
  CV_TRY(contents_into(c, closing_of(opening), &r.value->kids));
  return r;
}

Result<Cv> consume_function(Cursor* c, uint64_t i) {
  Result<Cv> r = cv_new(kFunction);
  if (r.status != 0) return r;
  const tok::Tokens* t = c->store;
  Result<Chain> name = chain_from_pool(t, tok::tok_value_off(t, i), tok::tok_value_len(t, i));
  if (name.status != 0) return fail();
  r.value->text = name.value;
  CV_TRY(contents_into(c, tok::kCloseParen, &r.value->kids));
  return r;
}

namespace {

// Steps past "{" and reads the block; its contents become the rule's
// `extra` (the block node itself is not kept, so none is made).
uint32_t take_block(Cursor* c, Cv* rule) {
  step(c);
  ++c->depth;
  uint32_t s = contents_into(c, tok::kCloseCurly, &rule->extra);
  --c->depth;
  if (s != 0) return s;
  rule->flags |= kFlagHasBlock;
  return 0;
}

// The at-rule's name and prelude, up to and including a ";", up to (not
// including) a "{", or, when nested, up to a "}"; *at_block tells whether
// the header stopped at a "{".
Result<Cv> header_of(Cursor* c, bool nested, bool* at_block) {
  *at_block = false;
  uint64_t i = c->position;
  step(c);
  Result<Cv> r = cv_new(kAtRule);
  if (r.status != 0) return r;
  Cv* rule = r.value;
  const tok::Tokens* t = c->store;
  Result<Chain> name = chain_from_pool(t, tok::tok_value_off(t, i), tok::tok_value_len(t, i));
  if (name.status != 0) return fail();
  rule->text = name.value;
  Run prelude;
  while (!at_end(c)) {
    int32_t k = kind_at(c);
    if (k == tok::kSemicolon) {
      step(c);
      break;
    }
    if (k == tok::kOpenCurly) {
      *at_block = true;
      break;
    }
    if (nested && k == tok::kCloseCurly) break;
    CV_TRY(push_component_value(c));
  }
  CV_TRY(run_into(&prelude, &rule->kids));
  return r;
}

}  // namespace

Result<Cv> consume_at_rule(Cursor* c, bool nested) {
  bool at_block = false;
  Result<Cv> r = header_of(c, nested, &at_block);
  if (r.status != 0 || !at_block) return r;
  CV_TRY(take_block(c, r.value));
  return r;
}

Result<Cv> consume_qualified_rule(Cursor* c, bool nested) {
  Run prelude;
  for (;;) {
    if (at_end(c)) return cv_error(kErrSyntax);
    int32_t k = kind_at(c);
    if (nested && k == tok::kSemicolon) {
      step(c);
      return cv_error(kErrSyntax);
    }
    if (nested && k == tok::kCloseCurly) return cv_error(kErrSyntax);
    if (k == tok::kOpenCurly) break;
    CV_TRY(push_component_value(c));
  }
  Result<Cv> r = cv_new(kQualifiedRule);
  if (r.status != 0) return r;
  CV_TRY(run_into(&prelude, &r.value->kids));
  CV_TRY(take_block(c, r.value));
  return r;
}

bool is_bang(const Cv* node) {
  return node != nullptr && node->kind == tok::kDelim && node::chain_len(node->text) == 1 &&
         node::chain_at(node->text, 0) == '!';
}

bool is_important_ident(const Cv* node) {
  return node != nullptr && node->kind == tok::kIdent &&
         node::chain_equal_ascii_small(node->text, "important", 9);
}

Result<Cv> consume_declaration(Cursor* c, bool list, bool nested) {
  if (kind_at(c) != tok::kIdent) return {0, nullptr};
  uint64_t i = c->position;
  step(c);
  skip_whitespace(c);
  if (kind_at(c) != tok::kColon) return {0, nullptr};
  step(c);
  Result<Cv> r = cv_new(kDeclaration);
  if (r.status != 0) return r;
  Cv* decl = r.value;
  const tok::Tokens* t = c->store;
  Result<Chain> name = chain_from_pool(t, tok::tok_value_off(t, i), tok::tok_value_len(t, i));
  if (name.status != 0) return fail();
  decl->text = name.value;
  Run value;
  uint32_t state = 0;
  uint64_t bang = 0;
  uint32_t blocks = 0;
  uint32_t others = 0;
  while (!at_end(c)) {
    int32_t k = kind_at(c);
    if (list && (k == tok::kSemicolon || k == tok::kCloseCurly)) break;
    Result<Cv> v = consume_component_value(c);
    if (v.status != 0) return v;
    Cv* item = v.value;
    if (state == 0 && is_bang(item)) {
      bang = value.count();
      state = 1;
    } else if (state == 1 && is_important_ident(item)) {
      state = 2;
    } else if (item->kind != tok::kWhitespace) {
      state = 0;
    }
    if (item->kind == kCurlyBlock)
      ++blocks;
    else if (item->kind != tok::kWhitespace)
      ++others;
    CV_TRY(pending_push(item));
  }
  if (state == 2) {
    // "!", "important" and the whitespace from the "!" on leave the value.
    decl->flags |= kFlagImportant;
    pending_drop(value.base + bang);
    others = others >= 2 ? others - 2 : 0;
  }
  if (nested && blocks >= 1 && (others >= 1 || blocks >= 2)) return {0, nullptr};
  CV_TRY(run_into(&value, &decl->kids));
  return r;
}

uint32_t skip_bad_declaration(Cursor* c, bool nested) {
  while (!at_end(c)) {
    int32_t k = kind_at(c);
    if (k == tok::kSemicolon) {
      step(c);
      break;
    }
    if (nested && k == tok::kCloseCurly) break;
    Result<Cv> v = consume_component_value(c);
    if (v.status != 0) return v.status;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

Result<Cv> parse_component_value_list(Cursor* c) {
  Result<Cv> r = list_new();
  if (r.status != 0) return r;
  Run items;
  while (!at_end(c)) CV_TRY(push_component_value(c));
  CV_TRY(run_into(&items, &r.value->kids));
  return r;
}

Result<Cv> parse_one_component_value(Cursor* c) {
  skip_whitespace(c);
  if (at_end(c)) return cv_error(kErrEmpty);
  Result<Cv> v = consume_component_value(c);
  if (v.status != 0) return v;
  skip_whitespace(c);
  if (!at_end(c)) return cv_error(kErrExtraInput);
  return v;
}

namespace {

void skip_whitespace_and_semicolons(Cursor* c) {
  while (!at_end(c)) {
    int32_t k = kind_at(c);
    if (k != tok::kWhitespace && k != tok::kSemicolon) break;
    step(c);
  }
}

}  // namespace

Result<Cv> parse_declaration_list(Cursor* c) {
  Result<Cv> r = list_new();
  if (r.status != 0) return r;
  Run items;
  for (;;) {
    skip_whitespace_and_semicolons(c);
    if (at_end(c)) break;
    Result<Cv> item;
    if (kind_at(c) == tok::kAtKeyword) {
      item = consume_at_rule(c, false);
    } else {
      uint64_t saved = c->position;
      item = consume_declaration(c, true, false);
      if (item.status == 0 && item.value == nullptr) {
        c->position = saved;
        CV_TRY(skip_bad_declaration(c, false));
        item = cv_error(kErrSyntax);
      }
    }
    if (item.status != 0) return item;
    CV_TRY(pending_push(item.value));
  }
  CV_TRY(run_into(&items, &r.value->kids));
  return r;
}

Result<Cv> parse_block_contents(Cursor* c) {
  Result<Cv> r = list_new();
  if (r.status != 0) return r;
  Run items;
  for (;;) {
    skip_whitespace_and_semicolons(c);
    if (at_end(c) || kind_at(c) == tok::kCloseCurly) break;
    Result<Cv> item;
    if (kind_at(c) == tok::kAtKeyword) {
      item = consume_at_rule(c, true);
    } else {
      uint64_t saved = c->position;
      item = consume_declaration(c, true, true);
      if (item.status == 0 && item.value == nullptr) {
        c->position = saved;
        item = consume_qualified_rule(c, true);
      }
    }
    if (item.status != 0) return item;
    CV_TRY(pending_push(item.value));
  }
  CV_TRY(run_into(&items, &r.value->kids));
  return r;
}

Result<Cv> parse_one_declaration(Cursor* c) {
  skip_whitespace(c);
  if (at_end(c)) return cv_error(kErrEmpty);
  if (kind_at(c) != tok::kIdent) return cv_error(kErrSyntax);
  Result<Cv> d = consume_declaration(c, false, false);
  if (d.status != 0) return d;
  if (d.value == nullptr) return cv_error(kErrSyntax);
  return d;
}

Result<Cv> parse_one_rule(Cursor* c) {
  skip_whitespace(c);
  if (at_end(c)) return cv_error(kErrEmpty);
  Result<Cv> rule =
      kind_at(c) == tok::kAtKeyword ? consume_at_rule(c, false) : consume_qualified_rule(c, false);
  if (rule.status != 0) return rule;
  if (rule.value->kind == kError) return cv_error(kErrSyntax);
  skip_whitespace(c);
  if (!at_end(c)) return cv_error(kErrExtraInput);
  return rule;
}

Result<Cv> parse_rules(Cursor* c, bool top_level) {
  Result<Cv> r = list_new();
  if (r.status != 0) return r;
  // The breath checkpoint may run other work between two rules, other
  // parses included; those push and pop above this run.
  Run items;
  for (;;) {
    breath::breath_tick_s(kRulesBreathSite);
    if (at_end(c)) break;
    int32_t k = kind_at(c);
    if (k == tok::kWhitespace) {
      step(c);
      continue;
    }
    if ((k == tok::kCdo || k == tok::kCdc) && top_level) {
      step(c);
      continue;
    }
    Result<Cv> item =
        k == tok::kAtKeyword ? consume_at_rule(c, false) : consume_qualified_rule(c, false);
    if (item.status != 0) return item;
    CV_TRY(pending_push(item.value));
  }
  CV_TRY(run_into(&items, &r.value->kids));
  return r;
}

Result<Cv> parse_rule_list(Cursor* c) {
  return parse_rules(c, false);
}

Result<Cv> parse_stylesheet(Cursor* c) {
  return parse_rules(c, true);
}

// ---------------------------------------------------------------------------
// Sliced stylesheet parse
// ---------------------------------------------------------------------------

uint64_t now_us_cv() {
  uint64_t ts[2] = {0, 0};
  vclock::clock_read(1, ts);
  return ts[0] * 1000000 + ts[1] / 1000;
}

bool parser_done(const Cursor* c) {
  return at_end(c);
}

uint64_t parser_place(const Cursor* c) {
  return c->position;
}

Result<Cv> parse_stylesheet_start(Cursor*) {
  return list_new();
}

void half_new(Half* h) {
  h->block = nullptr;
  h->rule = nullptr;
}

namespace {

// Reads on in the block of the held at-rule, one level deep as the whole
// parse counts it.
StepResult held_block_next(Cursor* c, Cv* block, uint64_t deadline) {
  ++c->depth;
  StepResult b = block_next(c, block, deadline);
  --c->depth;
  return b;
}

}  // namespace

Result<Cv> at_rule_header(Cursor* c) {
  bool at_block = false;
  return header_of(c, false, &at_block);
}

StepResult block_next(Cursor* c, Cv* block, uint64_t deadline) {
  uint32_t counter = 0;
  for (;;) {
    if (at_end(c)) return {0, true};
    if (kind_at(c) == tok::kCloseCurly) {
      step(c);
      return {0, true};
    }
    Result<Cv> v = consume_component_value(c);
    if (v.status != 0) return {v.status, false};
    uint32_t s = kids_append(block, v.value);
    if (s != 0) return {s, false};
    ++counter;
    if (counter % kDeadlineStride == 0 && now_us_cv() >= deadline) return {0, false};
  }
}

namespace {

// The held at-rule takes its finished block and joins the list.
uint32_t finish_half(Cv* list, Half* half) {
  Cv* rule = half->rule;
  rule->extra = half->block->kids.get();
  rule->flags |= kFlagHasBlock;
  half->block = nullptr;
  half->rule = nullptr;
  return kids_append(list, rule);
}

}  // namespace

StepResult parse_stylesheet_step(Cursor* c, Cv* list, Half* half, uint64_t deadline) {
  if (half->block != nullptr) {
    StepResult b = held_block_next(c, half->block, deadline);
    if (b.status != 0 || !b.done) return b;
    uint32_t s = finish_half(list, half);
    if (s != 0) return {s, false};
  }
  uint32_t counter = 0;
  for (;;) {
    if (at_end(c)) return {0, true};
    int32_t k = kind_at(c);
    if (k == tok::kWhitespace || k == tok::kCdo || k == tok::kCdc) {
      step(c);
    } else if (k == tok::kAtKeyword) {
      // Only a header that stopped at "{" owns the block; after a ";" a "{"
      // starts a qualified rule with an empty prelude.
      bool at_block = false;
      Result<Cv> r = header_of(c, false, &at_block);
      if (r.status != 0) return {r.status, false};
      if (at_block) {
        step(c);
        Result<Cv> block = cv_new(kCurlyBlock);
        if (block.status != 0) return {block.status, false};
        half->block = block.value;
        half->rule = r.value;
        StepResult b = held_block_next(c, block.value, deadline);
        if (b.status != 0 || !b.done) return b;
        uint32_t s = finish_half(list, half);
        if (s != 0) return {s, false};
      } else {
        uint32_t s = kids_append(list, r.value);
        if (s != 0) return {s, false};
      }
    } else {
      Result<Cv> q = consume_qualified_rule(c, false);
      if (q.status != 0) return {q.status, false};
      uint32_t s = kids_append(list, q.value);
      if (s != 0) return {s, false};
    }
    ++counter;
    if (counter % kDeadlineStride == 0 && now_us_cv() >= deadline) return {0, false};
  }
}

// ---------------------------------------------------------------------------
// Rule-object map
// ---------------------------------------------------------------------------

namespace {

// One page-heap word, registered as a root, holding the map or null.
uint64_t* g_om_holder = nullptr;

}  // namespace

rt::GcMap* om_map(bool create) {
  if (g_om_holder == nullptr) {
    if (!create) return nullptr;
    void* word = mem::heap_alloc(sizeof(uint64_t));
    if (word == nullptr) return nullptr;
    if (!rt::gc_root_register(word, sizeof(uint64_t))) {
      mem::heap_free(word, sizeof(uint64_t));
      return nullptr;
    }
    g_om_holder = static_cast<uint64_t*>(word);
    *g_om_holder = 0;
  }
  if (*g_om_holder == 0 && create) {
    rt::MapResult m = rt::gcmap_new(true, true);
    if (m.status != 0) return nullptr;
    *g_om_holder = reinterpret_cast<uint64_t>(m.map);
  }
  return reinterpret_cast<rt::GcMap*>(*g_om_holder);
}

void om_set(uint64_t key, void* value) {
  rt::GcMap* m = om_map(true);
  if (m == nullptr) return;
  rt::gcmap_set(m, key, reinterpret_cast<uint64_t>(value));
}

void* om_get(uint64_t key) {
  rt::GcMap* m = om_map(false);
  if (m == nullptr) return nullptr;
  return reinterpret_cast<void*>(rt::gcmap_get(m, key, 0));
}

void om_drop(uint64_t key) {
  rt::GcMap* m = om_map(false);
  if (m != nullptr) rt::gcmap_remove(m, key);
}

void om_clear() {
  if (g_om_holder != nullptr) *g_om_holder = 0;
}

uint64_t om_count() {
  rt::GcMap* m = om_map(false);
  return m == nullptr ? 0 : m->live;
}

}  // namespace cv
