#include "dom/parser/tree.h"

#include <cstring>

#include "dom/parser/quirks_data.h"
#include "dom/node/clone.h"

namespace tree {

using namespace names;
using node::Attr;
using node::kNsHtml;
using node::kNsMathml;
using node::kNsSvg;
using token_stream::TokenStream;

namespace {

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

// A set of predefined atom ids (all below 128).
struct AtomSet {
  uint64_t bits[2];
  constexpr bool has(uint32_t id) const {
    return id < 128 && ((bits[id >> 6] >> (id & 63)) & 1) != 0;
  }
};

constexpr AtomSet make_set(std::initializer_list<uint32_t> ids) {
  AtomSet s{{0, 0}};
  for (uint32_t id : ids) s.bits[id >> 6] |= uint64_t{1} << (id & 63);
  return s;
}

constexpr AtomSet kBaseHtml = make_set({kAtomApplet, kAtomCaption, kAtomHtml, kAtomTable, kAtomTd,
                                        kAtomTh, kAtomMarquee, kAtomObject, kAtomTemplate,
                                        kAtomSelect});
constexpr AtomSet kMathPoints = make_set({kAtomMi, kAtomMo, kAtomMn, kAtomMs, kAtomMtext});
constexpr AtomSet kSvgPoints = make_set({kAtomForeignObject, kAtomDesc, kAtomTitle});

constexpr AtomSet kSpecialHtml = make_set(
    {kAtomAddress,  kAtomApplet,   kAtomArea,       kAtomArticle,  kAtomAside,     kAtomBase,
     kAtomBasefont, kAtomBgsound,  kAtomBlockquote, kAtomBody,     kAtomBr,        kAtomButton,
     kAtomCaption,  kAtomCenter,   kAtomCol,        kAtomColgroup, kAtomDd,        kAtomDetails,
     kAtomDir,      kAtomDiv,      kAtomDl,         kAtomDt,       kAtomEmbed,     kAtomFieldset,
     kAtomFigcaption, kAtomFigure, kAtomFooter,     kAtomForm,     kAtomFrame,     kAtomFrameset,
     kAtomH1,       kAtomH2,       kAtomH3,         kAtomH4,       kAtomH5,        kAtomH6,
     kAtomHead,     kAtomHeader,   kAtomHgroup,     kAtomHr,       kAtomHtml,      kAtomIframe,
     kAtomImg,      kAtomInput,    kAtomKeygen,     kAtomLi,       kAtomLink,      kAtomListing,
     kAtomMain,     kAtomMarquee,  kAtomMenu,       kAtomMeta,     kAtomNav,       kAtomNoembed,
     kAtomNoframes, kAtomNoscript, kAtomObject,     kAtomOl,       kAtomP,         kAtomParam,
     kAtomPlaintext, kAtomPre,     kAtomScript,     kAtomSearch,   kAtomSection,   kAtomSelect,
     kAtomSource,   kAtomStyle,    kAtomSummary,    kAtomTable,    kAtomTbody,     kAtomTd,
     kAtomTemplate, kAtomTextarea, kAtomTfoot,      kAtomTh,       kAtomThead,     kAtomTitle,
     kAtomTr,       kAtomTrack,    kAtomUl,         kAtomWbr,      kAtomXmp});

constexpr AtomSet kFormatting =
    make_set({kAtomA, kAtomB, kAtomBig, kAtomCode, kAtomEm, kAtomFont, kAtomI, kAtomNobr, kAtomS,
              kAtomSmall, kAtomStrike, kAtomStrong, kAtomTt, kAtomU});
constexpr AtomSet kHeadings = make_set({kAtomH1, kAtomH2, kAtomH3, kAtomH4, kAtomH5, kAtomH6});
constexpr AtomSet kBlockGroup = make_set(
    {kAtomAddress, kAtomArticle, kAtomAside, kAtomBlockquote, kAtomCenter, kAtomDetails,
     kAtomDialog, kAtomDir, kAtomDiv, kAtomDl, kAtomFieldset, kAtomFigcaption, kAtomFigure,
     kAtomFooter, kAtomHeader, kAtomHgroup, kAtomMain, kAtomMenu, kAtomNav, kAtomOl, kAtomP,
     kAtomSearch, kAtomSection, kAtomSummary, kAtomUl});
constexpr AtomSet kEndBlockGroup = make_set(
    {kAtomAddress, kAtomArticle, kAtomAside, kAtomBlockquote, kAtomCenter, kAtomDetails,
     kAtomDialog, kAtomDir, kAtomDiv, kAtomDl, kAtomFieldset, kAtomFigcaption, kAtomFigure,
     kAtomFooter, kAtomHeader, kAtomHgroup, kAtomMain, kAtomMenu, kAtomNav, kAtomOl, kAtomSearch,
     kAtomSection, kAtomSummary, kAtomUl, kAtomButton, kAtomListing, kAtomPre, kAtomSelect});

constexpr AtomSet kImplied = make_set({kAtomDd, kAtomDt, kAtomLi, kAtomOptgroup, kAtomOption,
                                       kAtomP, kAtomRb, kAtomRp, kAtomRt, kAtomRtc});
constexpr AtomSet kImpliedThorough =
    make_set({kAtomCaption, kAtomColgroup, kAtomDd, kAtomDt, kAtomLi, kAtomOptgroup, kAtomOption,
              kAtomP, kAtomRb, kAtomRp, kAtomRt, kAtomRtc, kAtomTbody, kAtomTd, kAtomTfoot,
              kAtomTh, kAtomThead, kAtomTr});
constexpr AtomSet kFosterTargets =
    make_set({kAtomTable, kAtomTbody, kAtomTfoot, kAtomThead, kAtomTr});

constexpr AtomSet kBreakout = make_set(
    {kAtomB,  kAtomBig,  kAtomBlockquote, kAtomBody, kAtomBr,     kAtomCenter, kAtomCode,
     kAtomDd, kAtomDiv,  kAtomDl,         kAtomDt,   kAtomEm,     kAtomEmbed,  kAtomH1,
     kAtomH2, kAtomH3,   kAtomH4,         kAtomH5,   kAtomH6,     kAtomHead,   kAtomHr,
     kAtomI,  kAtomImg,  kAtomLi,         kAtomListing, kAtomMenu, kAtomMeta,  kAtomNobr,
     kAtomOl, kAtomP,    kAtomPre,        kAtomRuby, kAtomS,      kAtomSmall,  kAtomStrike,
     kAtomStrong, kAtomTable, kAtomTt,    kAtomU,    kAtomUl});

inline bool html_elem(const Node* n) {
  return node::node_is_elem(n) && node::elem_ns(n) == kNsHtml;
}

inline bool html_in(const Node* n, const AtomSet& set) {
  return html_elem(n) && set.has(node::elem_name(n));
}

inline Elem* as_elem(Node* n) { return node::node_as_elem(n); }

inline uint64_t* open_words(const TreeBuilder* tb) { return tb->open->slots.ptr->words; }
inline uint64_t* active_words(const TreeBuilder* tb) { return tb->active->slots.ptr->words; }

inline Node* open_at(const TreeBuilder* tb, uint64_t i) {
  return reinterpret_cast<Node*>(open_words(tb)[i]);
}
inline void open_set(TreeBuilder* tb, uint64_t i, Node* n) {
  rt::gc_barrier(&open_words(tb)[i], n);
}
inline Node* active_get(const TreeBuilder* tb, uint64_t i) {
  return reinterpret_cast<Node*>(active_words(tb)[i]);
}
inline void active_set(TreeBuilder* tb, uint64_t i, Node* n) {
  rt::gc_barrier(&active_words(tb)[i], n);
}

inline uint32_t tok_kind(const TreeBuilder* tb) { return tb->reader->kind; }
inline bool start_is(const TreeBuilder* tb, uint32_t name) {
  return tb->reader->kind == token_stream::kStartTag && tb->tag == name;
}
inline bool end_is(const TreeBuilder* tb, uint32_t name) {
  return tb->reader->kind == token_stream::kEndTag && tb->tag == name;
}

constexpr Step kDone{0, kConsumed};
constexpr Step kAgain{0, kReprocess};
constexpr Step kFail{0, kFailed};

// Code points of the string at the offset that really lie in the buffer: a
// damaged length word never makes a loop run past the data.
uint64_t string_len(const TokenStream* r, uint64_t off) {
  uint64_t n = token_stream::chain_length(r, off);
  if (off > r->length || r->length - off < 4) return 0;
  uint64_t room = (r->length - off - 4) / 4;
  return n < room ? n : room;
}

// Pointer to the code points of the string at the offset when all of them
// lie in the buffer and are aligned; null otherwise.
const uint32_t* string_ptr(const TokenStream* r, uint64_t off, uint64_t n) {
  if (r->buffer == nullptr || off > r->length || r->length - off < 4) return nullptr;
  if ((r->length - off - 4) / 4 < n) return nullptr;
  const uint8_t* p = r->buffer + off + 4;
  if ((reinterpret_cast<uintptr_t>(p) & 3) != 0) return nullptr;
  return reinterpret_cast<const uint32_t*>(p);
}

// Interns the string at the offset through the scratch buffer; 0 when the
// names table (or the scratch buffer) cannot grow.
uint32_t intern_string(TreeBuilder* tb, uint64_t off) {
  const TokenStream* r = tb->reader;
  uint64_t n = string_len(r, off);
  tb->scratch.len = 0;
  if (n > tb->scratch.cap) {
    mem::cp_grow(&tb->scratch, n);
    if (tb->scratch.cap < n) return 0;
  }
  if (const uint32_t* p = string_ptr(r, off, n)) {
    if (n != 0) std::memcpy(tb->scratch.data, p, n * 4);
  } else {
    for (uint64_t i = 0; i < n; ++i) tb->scratch.data[i] = token_stream::chain_cp(r, off, i);
  }
  tb->scratch.len = n;
  return names_of_cp(tb->names, &tb->scratch);
}

// Walks the attributes of the current start tag: calls f(name offset, value
// offset) for each.
template <typename F>
void each_attr(const TreeBuilder* tb, F f) {
  const TokenStream* r = tb->reader;
  if (r->kind != token_stream::kStartTag) return;
  uint64_t off = token_stream::stream_attr_first(r);
  for (uint32_t i = 0; i < r->count; ++i) {
    if (off >= r->length) break;  // nothing more in the buffer
    uint64_t value = token_stream::chain_end(r, off);
    uint64_t next = token_stream::chain_end(r, value);
    if (!f(off, value)) return;
    off = next;
  }
}

// Whether the string at the offset is exactly these ASCII bytes.
bool string_is(const TokenStream* r, uint64_t off, const char* s, uint64_t n) {
  if (token_stream::chain_length(r, off) != n) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (token_stream::chain_cp(r, off, i) != static_cast<uint8_t>(s[i])) return false;
  }
  return true;
}

void pop_if_current(TreeBuilder* tb, const Node* n) {
  if (n != nullptr && current(tb) == n) stack_pop(tb);
}

void insert_at_site(TreeBuilder* tb, Node* n) {
  Site s = matching_site(tb, nullptr);
  if (s.parent != nullptr) node::kind_insert_before(s.parent, n, s.before);
}

// Fixed-size collected vector: every slot counts as in use so that the
// collector traces them all; the builder keeps its own counts.
bool fixed_vec(rt::GcVec** slot, uint64_t n) {
  if (*slot == nullptr) {
    rt::VecResult v = rt::gcvec_new();
    if (v.status != 0) return false;
    *slot = v.vec;
    if (rt::gcvec_slot(v.vec, n) != 0) {
      *slot = nullptr;
      return false;
    }
    v.vec->slots.ptr->length = n;
  }
  uint64_t* w = (*slot)->slots.ptr->words;
  for (uint64_t i = 0; i < n; ++i) w[i] = 0;
  return true;
}

uint64_t root_bytes(const TreeBuilder* tb) {
  return static_cast<uint64_t>(reinterpret_cast<const uint8_t*>(&tb->context + 1) -
                               reinterpret_cast<const uint8_t*>(&tb->document));
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

TreeBuilder* tree_new(TreeBuilder* tb) {
  std::memset(tb, 0, sizeof(*tb));
  tb->mode = kInitial;
  tb->original_mode = kInitial;
  tb->frameset_ok = 1;
  tb->pending_ws = 1;
  foreign::adjust_new(&tb->adjust);
  return tb;
}

void tree_buffer_init(TreeBuilder* tb) {
  mem::cp_new(&tb->switch_tag);
  mem::cp_new(&tb->scratch);
}

bool tree_init(TreeBuilder* tb, names::Names* table, TokenStream* reader) {
  if (!foreign::adjust_init(&tb->adjust, table)) return false;
  tb->context = nullptr;
  tb->fragment = 0;
  tb->template_count = 0;
  tb->switch_tag.len = 0;
  tb->scratch.len = 0;
  tb->ignore_lf = 0;
  tb->names = table;
  tb->reader = reader;
  if (tb->rooted == 0) {
    if (!rt::gc_root_register(&tb->document, root_bytes(tb))) return false;
    tb->rooted = 1;
  }
  tb->document = nullptr;
  tb->head = nullptr;
  tb->form = nullptr;
  tb->pending = nullptr;
  tb->open_count = 0;
  tb->active_count = 0;
  if (!fixed_vec(&tb->open, kOpenMax) || !fixed_vec(&tb->active, kActiveMax)) return false;
  Result<Document> d = node::document_new();
  if (d.status != 0) return false;
  tb->document = d.value;
  tb->mode = kInitial;
  tb->original_mode = kInitial;
  tb->frameset_ok = 1;
  tb->foster = 0;
  tb->pending_ws = 1;
  tb->switch_state = 0;
  tb->switch_pos = 0;
  tb->tag = 0;
  tb->errors = 0;
  tb->broken = 0;
  return true;
}

bool tree_fragment_init(TreeBuilder* tb, names::Names* table, TokenStream* reader,
                        uint32_t context_name, uint32_t context_ns) {
  if (!tree_init(tb, table, reader)) return false;
  Result<Elem> ctx = node::elem_new(context_name, context_ns);
  if (ctx.status != 0) return false;
  Result<Elem> html = node::elem_new(kAtomHtml, kNsHtml);
  if (html.status != 0) return false;
  node::append_child(tb->document, html.value);
  stack_push(tb, html.value);
  tb->fragment = 1;
  tb->context = ctx.value;
  if (context_ns == kNsHtml && context_name == kAtomTemplate) template_mode_push(tb, kInTemplate);
  insert_mode_reset(tb);
  return true;
}

void tree_free(TreeBuilder* tb) {
  mem::cp_free(&tb->switch_tag);
  mem::cp_free(&tb->scratch);
  if (tb->rooted != 0) {
    rt::gc_root_unregister(&tb->document);
    tb->rooted = 0;
  }
  tb->document = nullptr;
  tb->head = nullptr;
  tb->form = nullptr;
  tb->open = nullptr;
  tb->active = nullptr;
  tb->pending = nullptr;
  tb->context = nullptr;
  tb->open_count = 0;
  tb->active_count = 0;
}

void tree_release(TreeBuilder* tb) {
  tb->document = nullptr;
  tb->head = nullptr;
  tb->form = nullptr;
  tb->pending = nullptr;
  if (tb->open != nullptr) {
    for (uint64_t i = 0; i < kOpenMax; ++i) open_words(tb)[i] = 0;
  }
  if (tb->active != nullptr) {
    for (uint64_t i = 0; i < kActiveMax; ++i) active_words(tb)[i] = 0;
  }
  tb->open_count = 0;
  tb->active_count = 0;
}

Node* tree_root(const TreeBuilder* tb) {
  if (tb->fragment != 0 && tb->open_count > 0) return open_at(tb, 0);
  return tb->document;
}

bool context_is(const TreeBuilder* tb, uint32_t name) {
  return tb->fragment != 0 && node::elem_is(tb->context, name);
}

// ---------------------------------------------------------------------------
// Stack of open elements
// ---------------------------------------------------------------------------

void stack_push(TreeBuilder* tb, Node* n) {
  if (tb->open == nullptr || tb->open_count >= kOpenMax) {
    tb->broken = kBrokenOpenFull;
    return;
  }
  open_set(tb, tb->open_count++, n);
}

Node* stack_pop(TreeBuilder* tb) {
  if (tb->open_count == 0) return nullptr;
  uint64_t i = --tb->open_count;
  Node* n = open_at(tb, i);
  open_words(tb)[i] = 0;
  return n;
}

Node* current(const TreeBuilder* tb) {
  return tb->open_count == 0 ? nullptr : open_at(tb, tb->open_count - 1);
}

Node* stack_at(const TreeBuilder* tb, uint64_t i) {
  return i < tb->open_count ? open_at(tb, i) : nullptr;
}

uint64_t stack_index(const TreeBuilder* tb, const Node* n) {
  for (uint64_t i = tb->open_count; i-- > 0;) {
    if (open_at(tb, i) == n) return i;
  }
  return kNone;
}

bool stack_contains(const TreeBuilder* tb, const Node* n) { return stack_index(tb, n) != kNone; }

namespace {

void stack_remove_at(TreeBuilder* tb, uint64_t i) {
  if (i >= tb->open_count) return;
  for (uint64_t j = i; j + 1 < tb->open_count; ++j) open_set(tb, j, open_at(tb, j + 1));
  open_words(tb)[--tb->open_count] = 0;
}

// Puts n into the stack `above` places over the reference (0: in its place,
// moving it up); a reference not on the stack pushes n.
void stack_insert_by(TreeBuilder* tb, const Node* reference, Node* n, uint64_t above) {
  if (tb->open == nullptr || tb->open_count >= kOpenMax) {
    tb->broken = kBrokenOpenFull;
    return;
  }
  uint64_t i = stack_index(tb, reference);
  if (i == kNone) {
    stack_push(tb, n);
    return;
  }
  i += above;
  for (uint64_t j = tb->open_count; j > i; --j) open_set(tb, j, open_at(tb, j - 1));
  open_set(tb, i, n);
  ++tb->open_count;
}

}  // namespace

void stack_remove(TreeBuilder* tb, const Node* n) { stack_remove_at(tb, stack_index(tb, n)); }

void stack_insert_under(TreeBuilder* tb, const Node* reference, Node* n) {
  stack_insert_by(tb, reference, n, 0);
}

void stack_replace(TreeBuilder* tb, const Node* old_node, Node* new_node) {
  uint64_t i = stack_index(tb, old_node);
  if (i != kNone) open_set(tb, i, new_node);
}

void stack_pop_to(TreeBuilder* tb, const Node* n) {
  while (tb->open_count > 0) {
    if (stack_pop(tb) == n) return;
  }
}

void stack_pop_to_name(TreeBuilder* tb, uint32_t name) {
  bool found = false;
  for (uint64_t i = tb->open_count; i-- > 0;) {
    if (node::elem_is(open_at(tb, i), name)) {
      found = true;
      break;
    }
  }
  if (!found) return;
  while (tb->open_count > 0) {
    if (node::elem_is(stack_pop(tb), name)) return;
  }
}

// ---------------------------------------------------------------------------
// Stack of template insertion modes
// ---------------------------------------------------------------------------

void template_mode_push(TreeBuilder* tb, uint32_t mode) {
  if (tb->template_count >= kTemplateModesMax) {
    tb->broken = kBrokenTemplateFull;
    return;
  }
  tb->template_modes[tb->template_count++] = mode;
}

void template_mode_pop(TreeBuilder* tb) {
  if (tb->template_count > 0) --tb->template_count;
}

uint32_t template_mode_top(const TreeBuilder* tb) {
  return tb->template_count == 0 ? kInBody : tb->template_modes[tb->template_count - 1];
}

bool template_on_stack(const TreeBuilder* tb) {
  for (uint64_t i = tb->open_count; i-- > 0;) {
    if (node::elem_is(open_at(tb, i), kAtomTemplate)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Scopes and categories
// ---------------------------------------------------------------------------

namespace {

// Membership in a list made of the given HTML names, the MathML text
// integration points with annotation-xml, and the SVG HTML integration
// points: the scope base list and the special category are built so.
bool listed_with_points(uint32_t name, uint32_t ns, const AtomSet& html) {
  switch (ns) {
    case kNsHtml:
      return html.has(name);
    case kNsMathml:
      return kMathPoints.has(name) || name == kAtomAnnotationXml;
    case kNsSvg:
      return kSvgPoints.has(name);
    default:
      return false;
  }
}

}  // namespace

bool scope_base_list(uint32_t name, uint32_t ns) { return listed_with_points(name, ns, kBaseHtml); }

bool scope_end(uint32_t name, uint32_t ns, uint32_t kind) {
  switch (kind) {
    case kScopeTable:
      return ns == kNsHtml && (name == kAtomHtml || name == kAtomTable || name == kAtomTemplate);
    case kScopeListItem:
      return scope_base_list(name, ns) || (ns == kNsHtml && (name == kAtomOl || name == kAtomUl));
    case kScopeButton:
      return scope_base_list(name, ns) || (ns == kNsHtml && name == kAtomButton);
    default:
      return scope_base_list(name, ns);
  }
}

bool in_scope(const TreeBuilder* tb, uint32_t name, uint32_t kind) {
  for (uint64_t i = tb->open_count; i-- > 0;) {
    const Node* n = open_at(tb, i);
    if (!node::node_is_elem(n)) continue;
    uint32_t nm = node::elem_name(n);
    uint32_t ns = node::elem_ns(n);
    if (ns == kNsHtml && nm == name) return true;
    if (scope_end(nm, ns, kind)) return false;
  }
  return false;
}

bool node_in_scope(const TreeBuilder* tb, const Node* target, uint32_t kind) {
  for (uint64_t i = tb->open_count; i-- > 0;) {
    const Node* n = open_at(tb, i);
    if (!node::node_is_elem(n)) continue;
    if (n == target) return true;
    if (scope_end(node::elem_name(n), node::elem_ns(n), kind)) return false;
  }
  return false;
}

bool cell_in_table_scope(const TreeBuilder* tb) {
  return in_scope(tb, kAtomTd, kScopeTable) || in_scope(tb, kAtomTh, kScopeTable);
}

bool is_special(uint32_t name, uint32_t ns) { return listed_with_points(name, ns, kSpecialHtml); }

bool is_formatting(uint32_t name) { return kFormatting.has(name); }
bool is_heading(uint32_t name) { return kHeadings.has(name); }
bool is_block_group(uint32_t name) { return kBlockGroup.has(name); }
bool end_block_group(uint32_t name) { return kEndBlockGroup.has(name); }

Site site_through_template(Site s) {
  if (node::elem_is(s.parent, kAtomTemplate)) {
    if (node::Fragment* f = node::elem_content_read(s.parent)) return Site{f, nullptr};
  }
  return s;
}

Site matching_site(const TreeBuilder* tb, Node* override_target) {
  Node* target = override_target != nullptr ? override_target : current(tb);
  Site s{target, nullptr};
  if (tb->foster != 0 && html_in(target, kFosterTargets)) {
    uint64_t table_i = kNone;
    uint64_t template_i = kNone;
    for (uint64_t i = tb->open_count; i-- > 0;) {
      const Node* n = open_at(tb, i);
      if (table_i == kNone && node::elem_is(n, kAtomTable)) table_i = i;
      if (template_i == kNone && node::elem_is(n, kAtomTemplate)) template_i = i;
      if (table_i != kNone && template_i != kNone) break;
    }
    if (template_i != kNone && (table_i == kNone || template_i > table_i)) {
      s.parent = open_at(tb, template_i);
    } else if (table_i == kNone) {
      s.parent = tb->open_count > 0 ? open_at(tb, 0) : nullptr;
    } else {
      Node* table = open_at(tb, table_i);
      if (table->parent.get() != nullptr) return Site{table->parent.get(), table};
      s.parent = table_i > 0 ? open_at(tb, table_i - 1) : nullptr;
    }
  }
  return site_through_template(s);
}

// ---------------------------------------------------------------------------
// Insertion of nodes
// ---------------------------------------------------------------------------

Result<Chain> chain_out_stream(const TreeBuilder* tb, uint64_t offset) {
  Result<Chain> c = node::chain_new();
  if (c.status != 0) return Result<Chain>{c.status, nullptr};
  const TokenStream* r = tb->reader;
  uint64_t n = string_len(r, offset);
  if (n == 0) return c;
  uint32_t st;
  if (const uint32_t* p = string_ptr(r, offset, n)) {
    st = node::chain_push_raw(c.value, p, n);
  } else {
    st = 0;
    for (uint64_t i = 0; i < n && st == 0; ++i) {
      st = node::chain_push(c.value, token_stream::chain_cp(r, offset, i));
    }
  }
  if (st != 0) return Result<Chain>{st, nullptr};
  return c;
}

OkResult attribute_take(TreeBuilder* tb, Elem* e, uint32_t adjust) {
  OkResult out{0, true};
  each_attr(tb, [&](uint64_t name_off, uint64_t value_off) {
    uint32_t name = intern_string(tb, name_off);
    if (name == 0) {
      out = OkResult{0, false};
      return false;
    }
    Result<Chain> value = chain_out_stream(tb, value_off);
    if (value.status != 0) {
      out = OkResult{value.status, false};
      return false;
    }
    uint32_t ns = 0;
    uint32_t prefix = 0;
    if (adjust == 1) name = foreign::svg_attr_fix(&tb->adjust, name);
    if (adjust == 2) name = foreign::math_attr_fix(&tb->adjust, name);
    if (adjust == 1 || adjust == 2) {
      uint64_t i = foreign::foreign_attr_find(&tb->adjust, name);
      if (i != foreign::kNotFound) {
        name = foreign::foreign_attr_local(&tb->adjust, i);
        ns = foreign::foreign_attr_ns(&tb->adjust, i);
        prefix = foreign::foreign_attr_prefix(&tb->adjust, i);
      }
    }
    OkResult set = node::attr_set_full(e, name, ns, prefix, value.value);
    if (set.status != 0) {
      out = OkResult{set.status, false};
      return false;
    }
    if (!set.ok) parse_error(tb);
    return true;
  });
  return out;
}

Result<Elem> elem_named_for_token(TreeBuilder* tb, uint32_t ns, uint32_t name, uint32_t adjust) {
  Result<Elem> e = node::elem_new(name, ns);
  if (e.status != 0) return Result<Elem>{e.status, nullptr};
  if (tok_kind(tb) == token_stream::kStartTag) {
    OkResult a = attribute_take(tb, e.value, adjust);
    if (a.status != 0) return Result<Elem>{a.status, nullptr};
    if (!a.ok) return Result<Elem>{0, nullptr};
  }
  return e;
}

Result<Elem> elem_for_token(TreeBuilder* tb, uint32_t ns) {
  return elem_named_for_token(tb, ns, tb->tag, 0);
}

Result<Elem> elem_clone(Elem* e) {
  Result<Elem> c = node::elem_new(e->name, e->ns);
  if (c.status != 0) return Result<Elem>{c.status, nullptr};
  for (Attr* a = e->first_attribute.get(); a != nullptr; a = a->next.get()) {
    OkResult s = node::attr_set_full(c.value, a->name, a->ns, 0, a->value.get());
    if (s.status != 0) return Result<Elem>{s.status, nullptr};
  }
  return c;
}

Result<Elem> elem_insert_named(TreeBuilder* tb, uint32_t ns, uint32_t name, uint32_t adjust) {
  Result<Elem> e = elem_named_for_token(tb, ns, name, adjust);
  if (e.status != 0 || e.value == nullptr) return e;
  insert_at_site(tb, e.value);
  stack_push(tb, e.value);
  return e;
}

Result<Elem> elem_insert_for_token(TreeBuilder* tb, uint32_t ns) {
  return elem_insert_named(tb, ns, tb->tag, 0);
}

Result<Elem> elem_insert_name(TreeBuilder* tb, uint32_t name) {
  Result<Elem> e = node::elem_new(name, kNsHtml);
  if (e.status != 0) return Result<Elem>{e.status, nullptr};
  insert_at_site(tb, e.value);
  stack_push(tb, e.value);
  return e;
}

void node_insert(TreeBuilder* tb, Node* n) { insert_at_site(tb, n); }

OkResult empty_elem(TreeBuilder* tb) {
  Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
  if (e.status != 0) return OkResult{e.status, false};
  if (e.value == nullptr) return OkResult{0, false};
  // Only the element itself is popped: when the stack was full it was never
  // pushed, and popping would take its parent off instead.
  pop_if_current(tb, e.value);
  return OkResult{0, true};
}

OkResult char_insert(TreeBuilder* tb, uint32_t c) {
  Site s = matching_site(tb, nullptr);
  if (s.parent == nullptr) return OkResult{0, false};
  if (s.parent->kind == node::kDocument) return OkResult{0, true};
  Node* prev = s.before != nullptr ? s.before->previous_sibling.get() : s.parent->last_child.get();
  if (prev != nullptr && prev->kind == node::kText) {
    auto* t = static_cast<node::Text*>(prev);
    if (t->data.get() == nullptr) {
      Result<Chain> fresh = node::chain_new();
      if (fresh.status != 0) return OkResult{fresh.status, false};
      t->data = fresh.value;
    }
    uint32_t st = node::chain_push(t->data.get(), c);
    return OkResult{st, st == 0};
  }
  Result<Chain> data = node::chain_new();
  if (data.status != 0) return OkResult{data.status, false};
  uint32_t st = node::chain_push(data.value, c);
  if (st != 0) return OkResult{st, false};
  Result<node::Text> t = node::text_new(data.value);
  if (t.status != 0) return OkResult{t.status, false};
  node::kind_insert_before(s.parent, t.value, s.before);
  return OkResult{0, true};
}

namespace {

void place(TreeBuilder* tb, Node* parent, Node* n) {
  if (parent != nullptr) {
    node::append_child(parent, n);
  } else {
    insert_at_site(tb, n);
  }
}

}  // namespace

OkResult comment_insert(TreeBuilder* tb, Node* parent) {
  Result<Chain> data = chain_out_stream(tb, token_stream::stream_data(tb->reader));
  if (data.status != 0) return OkResult{data.status, false};
  Result<node::Comment> c = node::comment_new(data.value);
  if (c.status != 0) return OkResult{c.status, false};
  place(tb, parent, c.value);
  return OkResult{0, true};
}

OkResult pi_insert(TreeBuilder* tb, Node* parent) {
  const TokenStream* r = tb->reader;
  uint64_t off = token_stream::stream_data(r);
  uint64_t n = string_len(r, off);
  uint64_t split = n;
  for (uint64_t i = 0; i < n; ++i) {
    if (token_stream::chain_cp(r, off, i) == 0) {
      split = i;
      break;
    }
  }
  Result<Chain> target = node::chain_new();
  if (target.status != 0) return OkResult{target.status, false};
  Result<Chain> data = node::chain_new();
  if (data.status != 0) return OkResult{data.status, false};
  for (uint64_t i = 0; i < n; ++i) {
    if (i == split) continue;
    uint32_t st = node::chain_push(i < split ? target.value : data.value,
                                   token_stream::chain_cp(r, off, i));
    if (st != 0) return OkResult{st, false};
  }
  Result<node::Pi> p = node::pi_new(target.value, data.value);
  if (p.status != 0) return OkResult{p.status, false};
  place(tb, parent, p.value);
  return OkResult{0, true};
}

OkResult comment_or_pi_insert(TreeBuilder* tb, Node* parent) {
  if ((tb->reader->flags & token_stream::kFlagPi) != 0) return pi_insert(tb, parent);
  return comment_insert(tb, parent);
}

OkResult attribute_amend(TreeBuilder* tb, Elem* e) {
  if (e == nullptr) return OkResult{0, true};
  OkResult out{0, true};
  each_attr(tb, [&](uint64_t name_off, uint64_t value_off) {
    uint32_t name = intern_string(tb, name_off);
    // A name that cannot be interned is passed over: no node can carry it.
    if (name == 0 || node::attr_find(e, name, 0) != nullptr) return true;
    Result<Chain> value = chain_out_stream(tb, value_off);
    if (value.status != 0) {
      out = OkResult{value.status, false};
      return false;
    }
    OkResult set = node::attr_set_full(e, name, 0, 0, value.value);
    if (set.status != 0) {
      out = OkResult{set.status, false};
      return false;
    }
    return true;
  });
  return out;
}

bool tok_type_is(const TreeBuilder* tb, const char* lower, uint64_t n) {
  bool result = false;
  const TokenStream* r = tb->reader;
  each_attr(tb, [&](uint64_t name_off, uint64_t value_off) {
    if (!string_is(r, name_off, "type", 4)) return true;
    if (token_stream::chain_length(r, value_off) == n) {
      result = true;
      for (uint64_t i = 0; i < n; ++i) {
        if (node::ascii_small(token_stream::chain_cp(r, value_off, i)) !=
            static_cast<uint8_t>(lower[i])) {
          result = false;
          break;
        }
      }
    }
    return false;  // only the first "type" attribute counts
  });
  return result;
}

bool has_type_attr(const TreeBuilder* tb) {
  bool found = false;
  const TokenStream* r = tb->reader;
  each_attr(tb, [&](uint64_t name_off, uint64_t) {
    if (string_is(r, name_off, "type", 4)) found = true;
    return !found;
  });
  return found;
}

namespace {

// The "anything else" entries of the modes before the body, shared by their
// token rules, the character rule and the end of input.

Step initial_else(TreeBuilder* tb) {
  parse_error(tb);
  node::doc_mode_set(tb->document, node::kQuirks);
  tb->mode = kBeforeHtml;
  return kAgain;
}

// An html element without attributes.
Step before_html_else(TreeBuilder* tb) {
  Result<Elem> html = node::elem_new(kAtomHtml, kNsHtml);
  if (html.status != 0) return Step{html.status, kConsumed};
  node::append_child(tb->document, html.value);
  stack_push(tb, html.value);
  tb->mode = kBeforeHead;
  return kAgain;
}

Step before_head_else(TreeBuilder* tb) {
  Result<Elem> head = elem_insert_name(tb, kAtomHead);
  if (head.status != 0) return Step{head.status, kConsumed};
  tb->head = head.value;
  tb->mode = kInHead;
  return kAgain;
}

Step in_head_else(TreeBuilder* tb) {
  stack_pop(tb);
  tb->mode = kAfterHead;
  return kAgain;
}

Step in_head_noscript_else(TreeBuilder* tb) {
  parse_error(tb);
  stack_pop(tb);
  tb->mode = kInHead;
  return kAgain;
}

Step after_head_else(TreeBuilder* tb) {
  Result<Elem> body = elem_insert_name(tb, kAtomBody);
  if (body.status != 0) return Step{body.status, kConsumed};
  tb->mode = kInBody;
  return kAgain;
}

// The same for in column group (its token rules and its character rule).
Step in_column_group_else(TreeBuilder* tb) {
  if (node::elem_is(current(tb), kAtomColgroup)) {
    stack_pop(tb);
    tb->mode = kInTable;
    return kAgain;
  }
  parse_error(tb);
  return kDone;
}

}  // namespace

Step char_in_body(TreeBuilder* tb, uint32_t c) {
  if (c == 0) {
    parse_error(tb);
    return kDone;
  }
  OkResult r = active_restore(tb);
  if (r.status != 0) return Step{r.status, kConsumed};
  OkResult ins = char_insert(tb, c);
  if (ins.status != 0) return Step{ins.status, kConsumed};
  if (!ins.ok) return kFail;
  if (!is_whitespace(c)) tb->frameset_ok = 0;
  return kDone;
}

Step char_html(TreeBuilder* tb, uint32_t c) {
  bool ws = is_whitespace(c);
  switch (tb->mode) {
    case kInitial:
      return ws ? kDone : initial_else(tb);
    case kBeforeHtml:
      return ws ? kDone : before_html_else(tb);
    case kBeforeHead:
      return ws ? kDone : before_head_else(tb);
    case kInHead:
    case kInHeadNoscript:
    case kAfterHead:
    case kInColumnGroup:
    case kInFrameset:
    case kAfterFrameset:
    case kAfterAfterFrameset:
      if (ws) {
        OkResult r = char_insert(tb, c);
        return Step{r.status, kConsumed};
      }
      switch (tb->mode) {
        case kInHead:
          return in_head_else(tb);
        case kInHeadNoscript:
          return in_head_noscript_else(tb);
        case kAfterHead:
          return after_head_else(tb);
        case kInColumnGroup:
          return in_column_group_else(tb);
        default:
          parse_error(tb);
          return kDone;
      }
    case kInBody:
    case kInCaption:
    case kInCell:
    case kInTemplate:
      return char_in_body(tb, c);
    case kText: {
      OkResult r = char_insert(tb, c);
      if (r.status != 0) return Step{r.status, kConsumed};
      return r.ok ? kDone : kFail;
    }
    case kInTable:
    case kInTableBody:
    case kInRow: {
      if (html_in(current(tb), kFosterTargets)) {
        Result<Chain> p = node::chain_new();
        if (p.status != 0) return Step{p.status, kConsumed};
        tb->pending = p.value;
        tb->pending_ws = 1;
        tb->original_mode = tb->mode;
        tb->mode = kInTableText;
        return kAgain;
      }
      parse_error(tb);
      tb->foster = 1;
      Step s = char_in_body(tb, c);
      tb->foster = 0;
      return s;
    }
    case kInTableText: {
      if (!ws) {
        if (c == 0) {
          parse_error(tb);
          return kDone;
        }
        tb->pending_ws = 0;
      }
      if (tb->pending == nullptr) {
        Result<Chain> p = node::chain_new();
        if (p.status != 0) return Step{p.status, kConsumed};
        tb->pending = p.value;
      }
      uint32_t st = node::chain_push(tb->pending, c);
      return Step{st, kConsumed};
    }
    case kAfterBody:
    case kAfterAfterBody:
      if (ws) return char_in_body(tb, c);
      parse_error(tb);
      tb->mode = kInBody;
      return kAgain;
    default:
      return kDone;
  }
}

OkResult tt_flush(TreeBuilder* tb) {
  Chain* c = tb->pending;
  tb->pending = nullptr;
  if (c == nullptr) {
    tb->mode = tb->original_mode;
    return OkResult{0, true};
  }
  node::ChainReader rd;
  node::run_start(&rd, c);
  uint64_t n = node::chain_len(c);
  if (tb->pending_ws != 0) {
    for (uint64_t i = 0; i < n; ++i) {
      OkResult r = char_insert(tb, node::run_char(&rd));
      if (r.status != 0 || !r.ok) return OkResult{r.status, false};
    }
  } else {
    parse_error(tb);
    tb->foster = 1;
    for (uint64_t i = 0; i < n; ++i) {
      Step s = char_in_body(tb, node::run_char(&rd));
      if (s.status != 0) return OkResult{s.status, false};
    }
    tb->foster = 0;
  }
  tb->mode = tb->original_mode;
  return OkResult{0, true};
}

// ---------------------------------------------------------------------------
// Active formatting elements and the adoption agency
// ---------------------------------------------------------------------------

Node* active_at(const TreeBuilder* tb, uint64_t i) {
  return i < tb->active_count ? active_get(tb, i) : nullptr;
}

bool attribute_equal(const Elem* a, const Elem* b) {
  if (a->attribute_count != b->attribute_count) return false;
  for (const Attr* x = a->first_attribute.get(); x != nullptr; x = x->next.get()) {
    const Attr* y = node::attr_find(b, x->name, x->ns);
    if (y == nullptr || !node::chain_equal(x->value.get(), y->value.get())) return false;
  }
  return true;
}

namespace {

void active_append(TreeBuilder* tb, Node* n) {
  if (tb->active == nullptr || tb->active_count >= kActiveMax) {
    tb->broken = kBrokenActiveFull;
    return;
  }
  active_set(tb, tb->active_count++, n);
}

}  // namespace

void active_push(TreeBuilder* tb, Node* n) {
  if (const Elem* e = node::node_as_elem(n)) {
    uint64_t equal = 0;
    uint64_t earliest = kNone;
    for (uint64_t i = tb->active_count; i-- > 0;) {
      const Node* m = active_get(tb, i);
      if (m == nullptr) break;
      const Elem* me = node::node_as_elem(m);
      if (me != nullptr && me->name == e->name && me->ns == e->ns && attribute_equal(me, e)) {
        ++equal;
        earliest = i;
      }
    }
    if (equal >= 3) active_remove_at(tb, earliest);
  }
  active_append(tb, n);
}

void active_push_mark(TreeBuilder* tb) { active_append(tb, nullptr); }

int64_t active_index(const TreeBuilder* tb, const Node* n) {
  if (n == nullptr) return -1;
  for (uint64_t i = tb->active_count; i-- > 0;) {
    if (active_get(tb, i) == n) return static_cast<int64_t>(i);
  }
  return -1;
}

void active_remove_at(TreeBuilder* tb, uint64_t i) {
  if (i >= tb->active_count) return;
  for (uint64_t j = i; j + 1 < tb->active_count; ++j) active_set(tb, j, active_get(tb, j + 1));
  active_words(tb)[--tb->active_count] = 0;
}

void active_remove(TreeBuilder* tb, const Node* n) {
  int64_t i = active_index(tb, n);
  if (i >= 0) active_remove_at(tb, static_cast<uint64_t>(i));
}

void active_insert_at(TreeBuilder* tb, uint64_t i, Node* n) {
  if (tb->active == nullptr || tb->active_count >= kActiveMax) {
    tb->broken = kBrokenActiveFull;
    return;
  }
  if (i > tb->active_count) i = tb->active_count;
  for (uint64_t j = tb->active_count; j > i; --j) active_set(tb, j, active_get(tb, j - 1));
  active_set(tb, i, n);
  ++tb->active_count;
}

void active_to_mark_clear(TreeBuilder* tb) {
  while (tb->active_count > 0) {
    Node* last = active_get(tb, tb->active_count - 1);
    active_words(tb)[--tb->active_count] = 0;
    if (last == nullptr) return;
  }
}

int64_t active_last_with_names(const TreeBuilder* tb, uint32_t name) {
  for (uint64_t i = tb->active_count; i-- > 0;) {
    const Node* n = active_get(tb, i);
    if (n == nullptr) return -1;
    if (node::elem_is(n, name)) return static_cast<int64_t>(i);
  }
  return -1;
}

OkResult active_restore(TreeBuilder* tb) {
  uint64_t count = tb->active_count;
  if (count == 0) return OkResult{0, true};
  Node* newest = active_get(tb, count - 1);
  if (newest == nullptr || stack_contains(tb, newest)) return OkResult{0, true};
  uint64_t start = count - 1;
  while (start > 0) {
    Node* before = active_get(tb, start - 1);
    if (before == nullptr || stack_contains(tb, before)) break;
    --start;
  }
  for (uint64_t i = start; i < tb->active_count; ++i) {
    Elem* e = as_elem(active_get(tb, i));
    if (e == nullptr) continue;
    Result<Elem> copy = elem_clone(e);
    if (copy.status != 0) return OkResult{copy.status, true};
    insert_at_site(tb, copy.value);
    stack_push(tb, copy.value);
    active_set(tb, i, copy.value);
  }
  return OkResult{0, true};
}

void stack_insert_over(TreeBuilder* tb, const Node* reference, Node* n) {
  stack_insert_by(tb, reference, n, 1);
}

OkResult adoption_agency(TreeBuilder* tb, uint32_t subject) {
  Node* cur = current(tb);
  if (node::elem_is(cur, subject) && active_index(tb, cur) < 0) {
    stack_pop(tb);
    return OkResult{0, true};
  }
  for (int outer = 0; outer < 8; ++outer) {
    int64_t fe_list = active_last_with_names(tb, subject);
    if (fe_list < 0) return OkResult{0, false};
    Node* fe = active_get(tb, static_cast<uint64_t>(fe_list));
    uint64_t fe_stack = stack_index(tb, fe);
    if (fe_stack == kNone) {
      parse_error(tb);
      active_remove_at(tb, static_cast<uint64_t>(fe_list));
      return OkResult{0, true};
    }
    if (!node_in_scope(tb, fe, kScopeDefault)) {
      parse_error(tb);
      return OkResult{0, true};
    }
    if (fe != current(tb)) parse_error(tb);

    uint64_t fb_i = kNone;
    for (uint64_t i = fe_stack + 1; i < tb->open_count; ++i) {
      const Node* n = open_at(tb, i);
      if (node::node_is_elem(n) && is_special(node::elem_name(n), node::elem_ns(n))) {
        fb_i = i;
        break;
      }
    }
    if (fb_i == kNone) {
      stack_pop_to(tb, fe);
      active_remove(tb, fe);
      return OkResult{0, true};
    }
    Node* fb = open_at(tb, fb_i);
    Node* common = fe_stack > 0 ? open_at(tb, fe_stack - 1) : nullptr;
    int64_t bookmark = fe_list;
    Node* last = fb;
    uint64_t node_i = fb_i;
    for (int inner = 1;; ++inner) {
      if (node_i == 0) break;
      --node_i;
      Node* nd = open_at(tb, node_i);
      if (nd == fe) break;
      int64_t li = active_index(tb, nd);
      if (inner > 3 && li >= 0) {
        active_remove_at(tb, static_cast<uint64_t>(li));
        if (li < bookmark) --bookmark;
        li = -1;
      }
      if (li < 0) {
        stack_remove_at(tb, node_i);
        continue;
      }
      Result<Elem> copy = elem_clone(as_elem(nd));
      if (copy.status != 0) return OkResult{copy.status, true};
      active_set(tb, static_cast<uint64_t>(li), copy.value);
      open_set(tb, node_i, copy.value);
      if (last == fb) bookmark = li + 1;
      node::append_child(copy.value, last);
      last = copy.value;
    }
    Site s = matching_site(tb, common);
    if (s.parent != nullptr) node::kind_insert_before(s.parent, last, s.before);

    Result<Elem> fcopy = elem_clone(as_elem(fe));
    if (fcopy.status != 0) return OkResult{fcopy.status, true};
    node::relink_children(fb, fcopy.value);
    node::append_child(fb, fcopy.value);

    int64_t fi = active_index(tb, fe);
    if (fi >= 0) {
      active_remove_at(tb, static_cast<uint64_t>(fi));
      if (fi < bookmark) --bookmark;
    }
    if (bookmark < 0) bookmark = 0;
    active_insert_at(tb, static_cast<uint64_t>(bookmark), fcopy.value);
    stack_remove(tb, fe);
    stack_insert_over(tb, fb, fcopy.value);
  }
  return OkResult{0, true};
}

// ---------------------------------------------------------------------------
// Implicit closes and mode reset
// ---------------------------------------------------------------------------

void implicit_close(TreeBuilder* tb, uint32_t spare) {
  while (tb->open_count > 0) {
    const Node* n = current(tb);
    if (!html_in(n, kImplied) || node::elem_name(n) == spare) return;
    stack_pop(tb);
  }
}

void implicit_close_thorough(TreeBuilder* tb) {
  while (tb->open_count > 0 && html_in(current(tb), kImpliedThorough)) stack_pop(tb);
}

namespace {

// Closes the HTML element of that name: implied end tags (sparing `spare`),
// a parse error unless the current node is such an element, then pops up to
// and including one.
void close_element(TreeBuilder* tb, uint32_t name, uint32_t spare) {
  implicit_close(tb, spare);
  if (!node::elem_is(current(tb), name)) parse_error(tb);
  stack_pop_to_name(tb, name);
}

}  // namespace

void p_close(TreeBuilder* tb) { close_element(tb, kAtomP, kAtomP); }

namespace {

void clear_back_to(TreeBuilder* tb, const AtomSet& stops) {
  while (tb->open_count > 0 && !html_in(current(tb), stops)) stack_pop(tb);
}

constexpr AtomSet kTableContext = make_set({kAtomTable, kAtomTemplate, kAtomHtml});
constexpr AtomSet kBodyContext =
    make_set({kAtomTbody, kAtomTfoot, kAtomThead, kAtomTemplate, kAtomHtml});
constexpr AtomSet kRowContext = make_set({kAtomTr, kAtomTemplate, kAtomHtml});
constexpr AtomSet kCells = make_set({kAtomTd, kAtomTh});

}  // namespace

void stack_to_table_context(TreeBuilder* tb) { clear_back_to(tb, kTableContext); }
void stack_to_body_context(TreeBuilder* tb) { clear_back_to(tb, kBodyContext); }
void stack_to_line_context(TreeBuilder* tb) { clear_back_to(tb, kRowContext); }

void cell_close(TreeBuilder* tb) {
  implicit_close(tb, 0);
  if (!html_in(current(tb), kCells)) parse_error(tb);
  while (tb->open_count > 0) {
    if (html_in(stack_pop(tb), kCells)) break;
  }
  active_to_mark_clear(tb);
  tb->mode = kInRow;
}

void insert_mode_reset(TreeBuilder* tb) {
  for (uint64_t i = tb->open_count; i-- > 0;) {
    bool last = i == 0;
    const Node* n = open_at(tb, i);
    if (last && tb->fragment != 0) n = tb->context;
    if (html_elem(n)) {
      switch (node::elem_name(n)) {
        case kAtomTd:
        case kAtomTh:
          if (!last) {
            tb->mode = kInCell;
            return;
          }
          break;
        case kAtomTr:
          tb->mode = kInRow;
          return;
        case kAtomTbody:
        case kAtomThead:
        case kAtomTfoot:
          tb->mode = kInTableBody;
          return;
        case kAtomCaption:
          tb->mode = kInCaption;
          return;
        case kAtomColgroup:
          tb->mode = kInColumnGroup;
          return;
        case kAtomTable:
          tb->mode = kInTable;
          return;
        case kAtomTemplate:
          tb->mode = template_mode_top(tb);
          return;
        case kAtomHead:
          if (!last) {
            tb->mode = kInHead;
            return;
          }
          break;
        case kAtomBody:
          tb->mode = kInBody;
          return;
        case kAtomFrameset:
          tb->mode = kInFrameset;
          return;
        case kAtomHtml:
          tb->mode = tb->head == nullptr ? kBeforeHead : kAfterHead;
          return;
        default:
          break;
      }
    }
    if (last) {
      tb->mode = kInBody;
      return;
    }
  }
  tb->mode = kInBody;
}

namespace {

// Asks the parse driver to go on tokenizing after the current token in the
// given state, with the tag name (0: none) as the last start tag.
void request_switch(TreeBuilder* tb, uint32_t state, uint32_t tag_name) {
  tb->switch_state = state;
  tb->switch_pos = token_stream::stream_pos(tb->reader);
  tb->switch_tag.len = 0;
  if (tag_name != 0) names_after_cpbuf(tb->names, tag_name, &tb->switch_tag);
}

}  // namespace

OkResult raw_text_elem(TreeBuilder* tb, uint32_t state) {
  Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
  if (e.status != 0) return OkResult{e.status, false};
  if (e.value == nullptr) return OkResult{0, false};
  tb->original_mode = tb->mode;
  tb->mode = kText;
  request_switch(tb, state, tb->tag);
  return OkResult{0, true};
}

bool tok_is_start(const TreeBuilder* tb) { return tok_kind(tb) == token_stream::kStartTag; }
bool tok_is_end(const TreeBuilder* tb) { return tok_kind(tb) == token_stream::kEndTag; }
bool tok_self_closing(const TreeBuilder* tb) {
  return (tb->reader->flags & token_stream::kFlagSelfClosing) != 0;
}

bool list_hit(const char* list, uint64_t n, const Chain* c, bool exact) {
  uint64_t i = 0;
  while (i < n) {
    uint64_t start = i;
    while (i < n && list[i] != '|') ++i;
    uint64_t len = i - start;
    if (i < n) ++i;  // the separator
    if (len == 0) continue;
    if (exact && node::chain_len(c) != len) continue;
    if (node::chain_starts_ascii_small(c, list + start, len)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Modes before the body
// ---------------------------------------------------------------------------

uint32_t doctype_mode(const Chain* name, const Chain* public_id, const Chain* system_id,
                      bool force_quirks, bool public_present, bool system_present) {
  if (force_quirks || !node::chain_equal_ascii(name, "html", 4)) return node::kQuirks;
  mem::MemBuf list{nullptr, 0, 0};
  auto hit = [&](void (*producer)(mem::MemBuf*), const Chain* id, bool exact) {
    list.len = 0;
    producer(&list);
    return list_hit(reinterpret_cast<const char*>(list.data), list.len, id, exact);
  };
  uint32_t mode = node::kNoQuirks;
  if (public_present && hit(quirks_data::quirks_exact_bytes, public_id, true)) {
    mode = node::kQuirks;
  } else if (system_present && hit(quirks_data::quirks_system_bytes, system_id, true)) {
    mode = node::kQuirks;
  } else if (public_present && hit(quirks_data::quirks_prefix_bytes, public_id, false)) {
    mode = node::kQuirks;
  } else if (public_present && hit(quirks_data::both_prefix_bytes, public_id, false)) {
    mode = system_present ? node::kLimitedQuirks : node::kQuirks;
  } else if (public_present && hit(quirks_data::limited_prefix_bytes, public_id, false)) {
    mode = node::kLimitedQuirks;
  }
  mem::buf_free(&list);
  return mode;
}

namespace {

constexpr AtomSet kHeadVoids =
    make_set({kAtomBase, kAtomBasefont, kAtomBgsound, kAtomLink, kAtomMeta});
constexpr AtomSet kBeforeHtmlPassEnds = make_set({kAtomHead, kAtomBody, kAtomHtml, kAtomBr});
constexpr AtomSet kInHeadPassEnds = make_set({kAtomBody, kAtomHtml, kAtomBr});
// Start tags that the in-head rules handle from after head, in body and in
// template.
constexpr AtomSet kToHead =
    make_set({kAtomBase, kAtomBasefont, kAtomBgsound, kAtomLink, kAtomMeta, kAtomNoframes,
              kAtomScript, kAtomStyle, kAtomTemplate, kAtomTitle});
constexpr AtomSet kNoscriptToHead = make_set(
    {kAtomBasefont, kAtomBgsound, kAtomLink, kAtomMeta, kAtomNoframes, kAtomStyle});

Step comment_step(TreeBuilder* tb, Node* parent) {
  OkResult r = comment_or_pi_insert(tb, parent);
  return Step{r.status, kConsumed};
}

Step raw_text_step(TreeBuilder* tb, uint32_t state) {
  OkResult r = raw_text_elem(tb, state);
  return Step{r.status, kConsumed};
}

Step insert_step(TreeBuilder* tb) {
  Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
  return Step{e.status, kConsumed};
}

Step void_step(TreeBuilder* tb) {
  OkResult r = empty_elem(tb);
  return Step{r.status, kConsumed};
}

Step template_start(TreeBuilder* tb) {
  Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
  if (e.status != 0) return Step{e.status, kConsumed};
  if (e.value == nullptr) return kFail;
  Result<node::Fragment> content = node::elem_content(e.value);
  if (content.status != 0) return Step{content.status, kConsumed};
  active_push_mark(tb);
  tb->frameset_ok = 0;
  tb->mode = kInTemplate;
  template_mode_push(tb, kInTemplate);
  return kDone;
}

Step template_end(TreeBuilder* tb) {
  if (!template_on_stack(tb)) {
    parse_error(tb);
    return kDone;
  }
  implicit_close_thorough(tb);
  if (!node::elem_is(current(tb), kAtomTemplate)) parse_error(tb);
  stack_pop_to_name(tb, kAtomTemplate);
  active_to_mark_clear(tb);
  template_mode_pop(tb);
  insert_mode_reset(tb);
  return kDone;
}

}  // namespace

Step m_initial(TreeBuilder* tb) {
  const TokenStream* r = tb->reader;
  switch (r->kind) {
    case token_stream::kComment:
      return comment_step(tb, tb->document);
    case token_stream::kDoctype: {
      Result<Chain> name = chain_out_stream(tb, token_stream::stream_name(r));
      if (name.status != 0) return Step{name.status, kConsumed};
      Result<Chain> pub = chain_out_stream(tb, token_stream::stream_doctype_pubid(r));
      if (pub.status != 0) return Step{pub.status, kConsumed};
      Result<Chain> sys = chain_out_stream(tb, token_stream::stream_doctype_sysid(r));
      if (sys.status != 0) return Step{sys.status, kConsumed};
      bool pp = (r->flags & token_stream::kFlagPubPresent) != 0;
      bool sp = (r->flags & token_stream::kFlagSysPresent) != 0;
      Result<node::Doctype> d = node::doctype_new(name.value, pub.value, sys.value, pp, sp);
      if (d.status != 0) return Step{d.status, kConsumed};
      node::append_child(tb->document, d.value);
      node::doc_mode_set(tb->document,
                         doctype_mode(name.value, pub.value, sys.value,
                                      (r->flags & token_stream::kFlagForceQuirks) != 0, pp, sp));
      tb->mode = kBeforeHtml;
      return kDone;
    }
    default:
      return initial_else(tb);
  }
}

Step m_before_html(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kComment) return comment_step(tb, tb->document);
  if (start_is(tb, kAtomHtml)) {
    Result<Elem> e = elem_named_for_token(tb, kNsHtml, kAtomHtml, 0);
    if (e.status != 0) return Step{e.status, kConsumed};
    // An html element whose attributes could not be taken fails the step
    // rather than leaving an empty entry on the stack.
    if (e.value == nullptr) return kFail;
    node::append_child(tb->document, e.value);
    stack_push(tb, e.value);
    tb->mode = kBeforeHead;
    return kDone;
  }
  if (kind == token_stream::kEndTag && !kBeforeHtmlPassEnds.has(tb->tag)) {
    parse_error(tb);
    return kDone;
  }
  return before_html_else(tb);
}

Step m_before_head(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (start_is(tb, kAtomHtml)) return m_in_body(tb);
  if (start_is(tb, kAtomHead)) {
    Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
    if (e.status != 0) return Step{e.status, kConsumed};
    if (e.value == nullptr) return kFail;
    tb->head = e.value;
    tb->mode = kInHead;
    return kDone;
  }
  if (kind == token_stream::kEndTag && !kBeforeHtmlPassEnds.has(tb->tag)) {
    parse_error(tb);
    return kDone;
  }
  return before_head_else(tb);
}

Step m_in_head(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kStartTag) {
    uint32_t t = tb->tag;
    if (t == kAtomHtml) return m_in_body(tb);
    if (kHeadVoids.has(t)) return void_step(tb);
    if (t == kAtomTitle) return raw_text_step(tb, kStateRcdata);
    if (t == kAtomNoframes || t == kAtomStyle) return raw_text_step(tb, kStateRawtext);
    if (t == kAtomNoscript) {
      if (tb->scripting != 0) return raw_text_step(tb, kStateRawtext);
      Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
      if (e.status != 0) return Step{e.status, kConsumed};
      if (e.value == nullptr) return kFail;
      tb->mode = kInHeadNoscript;
      return kDone;
    }
    if (t == kAtomScript) return raw_text_step(tb, kStateScript);
    if (t == kAtomTemplate) return template_start(tb);
    if (t == kAtomHead) {
      parse_error(tb);
      return kDone;
    }
  } else if (kind == token_stream::kEndTag) {
    uint32_t t = tb->tag;
    if (t == kAtomTemplate) return template_end(tb);
    if (t == kAtomHead) {
      stack_pop(tb);
      tb->mode = kAfterHead;
      return kDone;
    }
    if (!kInHeadPassEnds.has(t)) {
      parse_error(tb);
      return kDone;
    }
  }
  return in_head_else(tb);
}

Step m_in_head_noscript(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (start_is(tb, kAtomHtml)) return m_in_body(tb);
  if (end_is(tb, kAtomNoscript)) {
    stack_pop(tb);
    tb->mode = kInHead;
    return kDone;
  }
  if (kind == token_stream::kComment) return m_in_head(tb);
  if (kind == token_stream::kStartTag) {
    if (kNoscriptToHead.has(tb->tag)) return m_in_head(tb);
    if (tb->tag == kAtomHead || tb->tag == kAtomNoscript) {
      parse_error(tb);
      return kDone;
    }
  }
  if (kind == token_stream::kEndTag && tb->tag != kAtomBr) {
    parse_error(tb);
    return kDone;
  }
  return in_head_noscript_else(tb);
}

Step m_after_head(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kStartTag) {
    uint32_t t = tb->tag;
    if (t == kAtomHtml) return m_in_body(tb);
    if (t == kAtomBody) {
      Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
      if (e.status != 0) return Step{e.status, kConsumed};
      tb->frameset_ok = 0;
      tb->mode = kInBody;
      return kDone;
    }
    if (t == kAtomFrameset) {
      Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
      if (e.status != 0) return Step{e.status, kConsumed};
      tb->mode = kInFrameset;
      return kDone;
    }
    if (kToHead.has(t)) {
      parse_error(tb);
      Elem* head = tb->head;
      if (head != nullptr) stack_push(tb, head);
      Step s = m_in_head(tb);
      if (s.status == 0 && head != nullptr) stack_remove(tb, head);
      return s;
    }
    if (t == kAtomHead) {
      parse_error(tb);
      return kDone;
    }
  }
  if (kind == token_stream::kEndTag && !kInHeadPassEnds.has(tb->tag)) {
    parse_error(tb);
    return kDone;
  }
  return after_head_else(tb);
}

// ---------------------------------------------------------------------------
// In body
// ---------------------------------------------------------------------------

namespace {

constexpr AtomSet kPlainFormatting =
    make_set({kAtomB, kAtomBig, kAtomCode, kAtomEm, kAtomFont, kAtomI, kAtomS, kAtomSmall,
              kAtomStrike, kAtomStrong, kAtomTt, kAtomU});
constexpr AtomSet kMarkerElems = make_set({kAtomApplet, kAtomMarquee, kAtomObject});
constexpr AtomSet kBodyVoids =
    make_set({kAtomArea, kAtomBr, kAtomEmbed, kAtomImg, kAtomKeygen, kAtomWbr});
constexpr AtomSet kPlainVoids = make_set({kAtomParam, kAtomSource, kAtomTrack});
constexpr AtomSet kBodyIgnored =
    make_set({kAtomCaption, kAtomCol, kAtomColgroup, kAtomFrame, kAtomHead, kAtomTbody, kAtomTd,
              kAtomTfoot, kAtomTh, kAtomThead, kAtomTr});

void p_close_if_in_button_scope(TreeBuilder* tb) {
  if (in_scope(tb, kAtomP, kScopeButton)) p_close(tb);
}

// Reconstructs the active formatting elements; a non-zero status ends the rule.
uint32_t restore(TreeBuilder* tb) { return active_restore(tb).status; }

// Inserts an element for the token and puts it on the list of active
// formatting elements.
Step formatting_insert(TreeBuilder* tb) {
  Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
  if (e.status != 0) return Step{e.status, kConsumed};
  if (e.value != nullptr) active_push(tb, e.value);
  return kDone;
}

Step body_list_item(TreeBuilder* tb) {
  tb->frameset_ok = 0;
  uint32_t t = tb->tag;
  for (uint64_t i = tb->open_count; i-- > 0;) {
    const Node* n = open_at(tb, i);
    if (!node::node_is_elem(n)) continue;
    uint32_t close = 0;
    if (t == kAtomLi) {
      if (node::elem_is(n, kAtomLi)) close = kAtomLi;
    } else {
      if (node::elem_is(n, kAtomDd)) close = kAtomDd;
      if (node::elem_is(n, kAtomDt)) close = kAtomDt;
    }
    if (close != 0) {
      close_element(tb, close, close);
      break;
    }
    uint32_t nm = node::elem_name(n);
    if (is_special(nm, node::elem_ns(n)) &&
        !(node::elem_ns(n) == kNsHtml && (nm == kAtomAddress || nm == kAtomDiv || nm == kAtomP))) {
      break;
    }
  }
  p_close_if_in_button_scope(tb);
  return insert_step(tb);
}

Step body_a(TreeBuilder* tb) {
  int64_t found = active_last_with_names(tb, kAtomA);
  if (found >= 0) {
    Node* a = active_get(tb, static_cast<uint64_t>(found));
    parse_error(tb);
    OkResult r = adoption_agency(tb, kAtomA);
    if (r.status != 0) return Step{r.status, kConsumed};
    if (!r.ok) end_general(tb);
    active_remove(tb, a);
    stack_remove(tb, a);
  }
  if (uint32_t st = restore(tb)) return Step{st, kConsumed};
  return formatting_insert(tb);
}

}  // namespace

Step in_body_start(TreeBuilder* tb) {
  uint32_t t = tb->tag;
  if (t == kAtomHtml) {
    parse_error(tb);
    if (template_on_stack(tb)) return kDone;
    OkResult r = attribute_amend(tb, as_elem(stack_at(tb, 0)));
    return Step{r.status, kConsumed};
  }
  if (kToHead.has(t)) return m_in_head(tb);
  if (t == kAtomBody) {
    parse_error(tb);
    if (tb->open_count < 2 || !node::elem_is(open_at(tb, 1), kAtomBody) || template_on_stack(tb)) {
      return kDone;
    }
    tb->frameset_ok = 0;
    OkResult r = attribute_amend(tb, as_elem(open_at(tb, 1)));
    return Step{r.status, kConsumed};
  }
  if (t == kAtomFrameset) {
    parse_error(tb);
    if (tb->open_count < 2 || !node::elem_is(open_at(tb, 1), kAtomBody) || tb->frameset_ok == 0) {
      return kDone;
    }
    node::kind_remove(open_at(tb, 1));
    while (tb->open_count > 1) stack_pop(tb);
    Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
    if (e.status != 0) return Step{e.status, kConsumed};
    tb->mode = kInFrameset;
    return kDone;
  }
  if (kBlockGroup.has(t)) {
    p_close_if_in_button_scope(tb);
    return insert_step(tb);
  }
  if (kHeadings.has(t)) {
    p_close_if_in_button_scope(tb);
    if (html_in(current(tb), kHeadings)) {
      parse_error(tb);
      stack_pop(tb);
    }
    return insert_step(tb);
  }
  if (t == kAtomPre || t == kAtomListing) {
    p_close_if_in_button_scope(tb);
    Step s = insert_step(tb);
    tb->ignore_lf = 1;
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomForm) {
    if (tb->form != nullptr) {
      parse_error(tb);
      return kDone;
    }
    p_close_if_in_button_scope(tb);
    Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
    if (e.status != 0) return Step{e.status, kConsumed};
    tb->form = e.value;
    return kDone;
  }
  if (t == kAtomLi || t == kAtomDd || t == kAtomDt) return body_list_item(tb);
  if (t == kAtomPlaintext) {
    p_close_if_in_button_scope(tb);
    Step s = insert_step(tb);
    if (s.status != 0) return s;
    request_switch(tb, kStatePlaintext, 0);
    return kDone;
  }
  if (t == kAtomButton) {
    if (in_scope(tb, kAtomButton, kScopeDefault)) {
      parse_error(tb);
      implicit_close(tb, 0);
      stack_pop_to_name(tb, kAtomButton);
    }
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = insert_step(tb);
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomA) return body_a(tb);
  if (kPlainFormatting.has(t)) {
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    return formatting_insert(tb);
  }
  if (t == kAtomNobr) {
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    if (in_scope(tb, kAtomNobr, kScopeDefault)) {
      parse_error(tb);
      OkResult r = adoption_agency(tb, kAtomNobr);
      if (r.status != 0) return Step{r.status, kConsumed};
      if (!r.ok) end_general(tb);
      if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    }
    return formatting_insert(tb);
  }
  if (kMarkerElems.has(t)) {
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = insert_step(tb);
    if (s.status != 0) return s;
    active_push_mark(tb);
    tb->frameset_ok = 0;
    return kDone;
  }
  if (t == kAtomTable) {
    if (node::doc_mode(tb->document) != node::kQuirks) p_close_if_in_button_scope(tb);
    Step s = insert_step(tb);
    tb->frameset_ok = 0;
    tb->mode = kInTable;
    return s;
  }
  if (kBodyVoids.has(t)) {
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = void_step(tb);
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomInput) {
    if (context_is(tb, kAtomSelect)) {
      parse_error(tb);
      return kDone;
    }
    if (in_scope(tb, kAtomSelect, kScopeDefault)) {
      parse_error(tb);
      stack_pop_to_name(tb, kAtomSelect);
    }
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = void_step(tb);
    if (!tok_type_is(tb, "hidden", 6)) tb->frameset_ok = 0;
    return s;
  }
  if (kPlainVoids.has(t)) return void_step(tb);
  if (t == kAtomHr) {
    p_close_if_in_button_scope(tb);
    if (in_scope(tb, kAtomSelect, kScopeDefault)) {
      implicit_close(tb, 0);
      if (in_scope(tb, kAtomOption, kScopeDefault) || in_scope(tb, kAtomOptgroup, kScopeDefault)) {
        parse_error(tb);
      }
    }
    Step s = void_step(tb);
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomImage) {
    parse_error(tb);
    tb->tag = kAtomImg;
    return kAgain;
  }
  if (t == kAtomTextarea) {
    Step s = insert_step(tb);
    if (s.status != 0) return s;
    tb->ignore_lf = 1;
    tb->frameset_ok = 0;
    tb->original_mode = tb->mode;
    tb->mode = kText;
    request_switch(tb, kStateRcdata, kAtomTextarea);
    return kDone;
  }
  if (t == kAtomXmp) {
    p_close_if_in_button_scope(tb);
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    tb->frameset_ok = 0;
    return raw_text_step(tb, kStateRawtext);
  }
  if (t == kAtomIframe) {
    tb->frameset_ok = 0;
    return raw_text_step(tb, kStateRawtext);
  }
  if (t == kAtomNoembed) return raw_text_step(tb, kStateRawtext);
  if (t == kAtomNoscript && tb->scripting != 0) return raw_text_step(tb, kStateRawtext);
  if (t == kAtomSelect) {
    if (context_is(tb, kAtomSelect)) {
      parse_error(tb);
      return kDone;
    }
    if (in_scope(tb, kAtomSelect, kScopeDefault)) {
      parse_error(tb);
      stack_pop_to_name(tb, kAtomSelect);
      return kDone;
    }
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = insert_step(tb);
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomOption || t == kAtomOptgroup) {
    if (in_scope(tb, kAtomSelect, kScopeDefault)) {
      if (t == kAtomOption) {
        implicit_close(tb, kAtomOptgroup);
        if (in_scope(tb, kAtomOption, kScopeDefault)) parse_error(tb);
      } else {
        implicit_close(tb, 0);
        if (in_scope(tb, kAtomOption, kScopeDefault) ||
            in_scope(tb, kAtomOptgroup, kScopeDefault)) {
          parse_error(tb);
        }
      }
    } else if (node::elem_is(current(tb), kAtomOption)) {
      stack_pop(tb);
    }
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    return insert_step(tb);
  }
  if (t == kAtomRb || t == kAtomRtc) {
    if (in_scope(tb, kAtomRuby, kScopeDefault)) implicit_close(tb, 0);
    return insert_step(tb);
  }
  if (t == kAtomRp || t == kAtomRt) {
    if (in_scope(tb, kAtomRuby, kScopeDefault)) implicit_close(tb, kAtomRtc);
    return insert_step(tb);
  }
  if (t == kAtomMath || t == kAtomSvg) {
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Result<Elem> e = t == kAtomMath ? elem_insert_named(tb, kNsMathml, kAtomMath, 2)
                                    : elem_insert_named(tb, kNsSvg, kAtomSvg, 1);
    if (e.status != 0) return Step{e.status, kConsumed};
    if (e.value == nullptr) return kFail;
    if (tok_self_closing(tb)) pop_if_current(tb, e.value);
    return kDone;
  }
  if (kBodyIgnored.has(t)) {
    parse_error(tb);
    return kDone;
  }
  if (uint32_t st = restore(tb)) return Step{st, kConsumed};
  return insert_step(tb);
}

Step end_general(TreeBuilder* tb) {
  uint32_t t = tb->tag;
  for (uint64_t i = tb->open_count; i-- > 0;) {
    Node* n = open_at(tb, i);
    if (!node::node_is_elem(n)) continue;
    if (node::elem_is(n, t)) {
      implicit_close(tb, t);
      if (n != current(tb)) parse_error(tb);
      stack_pop_to(tb, n);
      return kDone;
    }
    if (is_special(node::elem_name(n), node::elem_ns(n))) {
      parse_error(tb);
      return kDone;
    }
  }
  return kDone;
}

Step in_body_end(TreeBuilder* tb) {
  uint32_t t = tb->tag;
  if (t == kAtomBody || t == kAtomHtml) {
    if (!in_scope(tb, kAtomBody, kScopeDefault)) {
      parse_error(tb);
      return kDone;
    }
    tb->mode = kAfterBody;
    return t == kAtomHtml ? kAgain : kDone;
  }
  if (kEndBlockGroup.has(t)) {
    if (!in_scope(tb, t, kScopeDefault)) {
      parse_error(tb);
      return kDone;
    }
    close_element(tb, t, 0);
    return kDone;
  }
  if (t == kAtomForm) {
    Elem* form = tb->form;
    tb->form = nullptr;
    if (form == nullptr || !node_in_scope(tb, form, kScopeDefault)) {
      parse_error(tb);
      return kDone;
    }
    implicit_close(tb, 0);
    if (current(tb) != form) parse_error(tb);
    stack_remove(tb, form);
    return kDone;
  }
  if (t == kAtomP) {
    if (!in_scope(tb, kAtomP, kScopeButton)) {
      parse_error(tb);
      Result<Elem> p = elem_insert_name(tb, kAtomP);
      if (p.status != 0) return Step{p.status, kConsumed};
    }
    p_close(tb);
    return kDone;
  }
  if (t == kAtomLi || t == kAtomDd || t == kAtomDt) {
    if (!in_scope(tb, t, t == kAtomLi ? kScopeListItem : kScopeDefault)) {
      parse_error(tb);
      return kDone;
    }
    close_element(tb, t, t);
    return kDone;
  }
  if (kHeadings.has(t)) {
    bool any = false;
    for (uint32_t h = kAtomH1; h <= kAtomH6 && !any; ++h) any = in_scope(tb, h, kScopeDefault);
    if (!any) {
      parse_error(tb);
      return kDone;
    }
    implicit_close(tb, 0);
    if (!node::elem_is(current(tb), t)) parse_error(tb);
    while (tb->open_count > 0) {
      if (html_in(stack_pop(tb), kHeadings)) break;
    }
    return kDone;
  }
  if (kFormatting.has(t)) {
    OkResult r = adoption_agency(tb, t);
    if (r.status != 0) return Step{r.status, kConsumed};
    if (!r.ok) return end_general(tb);
    return kDone;
  }
  if (kMarkerElems.has(t)) {
    if (!in_scope(tb, t, kScopeDefault)) {
      parse_error(tb);
      return kDone;
    }
    close_element(tb, t, 0);
    active_to_mark_clear(tb);
    return kDone;
  }
  if (t == kAtomBr) {
    parse_error(tb);
    if (uint32_t st = restore(tb)) return Step{st, kConsumed};
    Step s = void_step(tb);
    tb->frameset_ok = 0;
    return s;
  }
  if (t == kAtomTemplate) return m_in_head(tb);
  return end_general(tb);
}

Step m_in_body(TreeBuilder* tb) {
  switch (tok_kind(tb)) {
    case token_stream::kComment:
      return comment_step(tb, nullptr);
    case token_stream::kDoctype:
      parse_error(tb);
      return kDone;
    case token_stream::kStartTag:
      return in_body_start(tb);
    default:
      return in_body_end(tb);
  }
}

Step m_text(TreeBuilder* tb) {
  stack_pop(tb);
  tb->mode = tb->original_mode;
  return kDone;
}

Step table_else(TreeBuilder* tb) {
  parse_error(tb);
  tb->foster = 1;
  Step s = m_in_body(tb);
  if (s.status == 0) tb->foster = 0;
  return s;
}

// ---------------------------------------------------------------------------
// Table modes
// ---------------------------------------------------------------------------

namespace {

constexpr AtomSet kTableIgnoredEnds =
    make_set({kAtomBody, kAtomCaption, kAtomCol, kAtomColgroup, kAtomHtml, kAtomTbody, kAtomTd,
              kAtomTfoot, kAtomTh, kAtomThead, kAtomTr});
constexpr AtomSet kSections = make_set({kAtomTbody, kAtomTfoot, kAtomThead});
constexpr AtomSet kCaptionCloseStarts =
    make_set({kAtomCaption, kAtomCol, kAtomColgroup, kAtomTbody, kAtomTd, kAtomTfoot, kAtomTh,
              kAtomThead, kAtomTr});
constexpr AtomSet kCaptionIgnoredEnds =
    make_set({kAtomBody, kAtomCol, kAtomColgroup, kAtomHtml, kAtomTbody, kAtomTd, kAtomTfoot,
              kAtomTh, kAtomThead, kAtomTr});
constexpr AtomSet kBodyLeaveStarts =
    make_set({kAtomCaption, kAtomCol, kAtomColgroup, kAtomTbody, kAtomTfoot, kAtomThead});
constexpr AtomSet kBodyIgnoredEnds = make_set({kAtomBody, kAtomCaption, kAtomCol, kAtomColgroup,
                                               kAtomHtml, kAtomTd, kAtomTh, kAtomTr});
constexpr AtomSet kRowLeaveStarts = make_set(
    {kAtomCaption, kAtomCol, kAtomColgroup, kAtomTbody, kAtomTfoot, kAtomThead, kAtomTr});
constexpr AtomSet kRowIgnoredEnds = make_set(
    {kAtomBody, kAtomCaption, kAtomCol, kAtomColgroup, kAtomHtml, kAtomTd, kAtomTh});
constexpr AtomSet kCellIgnoredEnds =
    make_set({kAtomBody, kAtomCaption, kAtomCol, kAtomColgroup, kAtomHtml});
constexpr AtomSet kCellCloseEnds =
    make_set({kAtomTable, kAtomTbody, kAtomTfoot, kAtomThead, kAtomTr});

Step name_insert_step(TreeBuilder* tb, uint32_t name, uint32_t mode) {
  Result<Elem> e = elem_insert_name(tb, name);
  if (e.status != 0) return Step{e.status, kConsumed};
  tb->mode = mode;
  return kAgain;
}

}  // namespace

Step m_in_table(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kStartTag) {
    if (t == kAtomCaption) {
      stack_to_table_context(tb);
      active_push_mark(tb);
      Step s = insert_step(tb);
      tb->mode = kInCaption;
      return s;
    }
    if (t == kAtomColgroup) {
      stack_to_table_context(tb);
      Step s = insert_step(tb);
      tb->mode = kInColumnGroup;
      return s;
    }
    if (t == kAtomCol) {
      stack_to_table_context(tb);
      return name_insert_step(tb, kAtomColgroup, kInColumnGroup);
    }
    if (kSections.has(t)) {
      stack_to_table_context(tb);
      Step s = insert_step(tb);
      tb->mode = kInTableBody;
      return s;
    }
    if (t == kAtomTd || t == kAtomTh || t == kAtomTr) {
      stack_to_table_context(tb);
      return name_insert_step(tb, kAtomTbody, kInTableBody);
    }
    if (t == kAtomTable) {
      parse_error(tb);
      if (!in_scope(tb, kAtomTable, kScopeTable)) return kDone;
      stack_pop_to_name(tb, kAtomTable);
      insert_mode_reset(tb);
      return kAgain;
    }
    if (t == kAtomStyle || t == kAtomScript || t == kAtomTemplate) return m_in_head(tb);
    if (t == kAtomInput) {
      if (has_type_attr(tb) && tok_type_is(tb, "hidden", 6)) {
        parse_error(tb);
        return void_step(tb);
      }
      return table_else(tb);
    }
    if (t == kAtomForm) {
      parse_error(tb);
      if (tb->form != nullptr) return kDone;
      Result<Elem> e = elem_insert_for_token(tb, kNsHtml);
      if (e.status != 0) return Step{e.status, kConsumed};
      tb->form = e.value;
      pop_if_current(tb, e.value);
      return kDone;
    }
    return table_else(tb);
  }
  if (kind == token_stream::kEndTag) {
    if (t == kAtomTable) {
      if (!in_scope(tb, kAtomTable, kScopeTable)) {
        parse_error(tb);
        return kDone;
      }
      stack_pop_to_name(tb, kAtomTable);
      insert_mode_reset(tb);
      return kDone;
    }
    if (kTableIgnoredEnds.has(t)) {
      parse_error(tb);
      return kDone;
    }
    if (t == kAtomTemplate) return m_in_head(tb);
  }
  return table_else(tb);
}

bool caption_close(TreeBuilder* tb) {
  if (!in_scope(tb, kAtomCaption, kScopeTable)) {
    parse_error(tb);
    return false;
  }
  close_element(tb, kAtomCaption, 0);
  active_to_mark_clear(tb);
  tb->mode = kInTable;
  return true;
}

Step m_in_caption(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kEndTag && t == kAtomCaption) {
    caption_close(tb);
    return kDone;
  }
  if ((kind == token_stream::kStartTag && kCaptionCloseStarts.has(t)) ||
      (kind == token_stream::kEndTag && t == kAtomTable)) {
    parse_error(tb);
    return caption_close(tb) ? kAgain : kDone;
  }
  if (kind == token_stream::kEndTag && kCaptionIgnoredEnds.has(t)) {
    parse_error(tb);
    return kDone;
  }
  return m_in_body(tb);
}

Step m_in_colgroup(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kStartTag) {
    if (t == kAtomHtml) return m_in_body(tb);
    if (t == kAtomCol) return void_step(tb);
    if (t == kAtomTemplate) return m_in_head(tb);
  }
  if (kind == token_stream::kEndTag) {
    if (t == kAtomTemplate) return m_in_head(tb);
    if (t == kAtomColgroup) {
      if (node::elem_is(current(tb), kAtomColgroup)) {
        stack_pop(tb);
        tb->mode = kInTable;
      } else {
        parse_error(tb);
      }
      return kDone;
    }
    if (t == kAtomCol) {
      parse_error(tb);
      return kDone;
    }
  }
  return in_column_group_else(tb);
}

Step m_in_table_body(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kStartTag) {
    if (t == kAtomTr) {
      stack_to_body_context(tb);
      Step s = insert_step(tb);
      tb->mode = kInRow;
      return s;
    }
    if (t == kAtomTd || t == kAtomTh) {
      parse_error(tb);
      stack_to_body_context(tb);
      return name_insert_step(tb, kAtomTr, kInRow);
    }
  }
  if ((kind == token_stream::kStartTag && kBodyLeaveStarts.has(t)) ||
      (kind == token_stream::kEndTag && t == kAtomTable)) {
    if (!in_scope(tb, kAtomTbody, kScopeTable) && !in_scope(tb, kAtomThead, kScopeTable) &&
        !in_scope(tb, kAtomTfoot, kScopeTable)) {
      parse_error(tb);
      return kDone;
    }
    stack_to_body_context(tb);
    stack_pop(tb);
    tb->mode = kInTable;
    return kAgain;
  }
  if (kind == token_stream::kEndTag) {
    if (kSections.has(t)) {
      if (!in_scope(tb, t, kScopeTable)) {
        parse_error(tb);
        return kDone;
      }
      stack_to_body_context(tb);
      stack_pop(tb);
      tb->mode = kInTable;
      return kDone;
    }
    if (kBodyIgnoredEnds.has(t)) {
      parse_error(tb);
      return kDone;
    }
  }
  return m_in_table(tb);
}

namespace {

// The end tag tr: without a tr in table scope a parse error and false;
// otherwise the row is popped and the mode goes back to in table body.
bool row_close(TreeBuilder* tb) {
  if (!in_scope(tb, kAtomTr, kScopeTable)) {
    parse_error(tb);
    return false;
  }
  stack_to_line_context(tb);
  stack_pop(tb);
  tb->mode = kInTableBody;
  return true;
}

}  // namespace

Step m_in_row(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kStartTag && (t == kAtomTd || t == kAtomTh)) {
    stack_to_line_context(tb);
    Step s = insert_step(tb);
    if (s.status != 0) return s;
    tb->mode = kInCell;
    active_push_mark(tb);
    return kDone;
  }
  if ((kind == token_stream::kStartTag && kRowLeaveStarts.has(t)) ||
      (kind == token_stream::kEndTag && t == kAtomTable)) {
    return row_close(tb) ? kAgain : kDone;
  }
  if (kind == token_stream::kEndTag) {
    if (t == kAtomTr) {
      row_close(tb);
      return kDone;
    }
    if (kSections.has(t)) {
      if (!in_scope(tb, t, kScopeTable)) {
        parse_error(tb);
        return kDone;
      }
      if (!in_scope(tb, kAtomTr, kScopeTable)) return kDone;
      row_close(tb);
      return kAgain;
    }
    if (kRowIgnoredEnds.has(t)) {
      parse_error(tb);
      return kDone;
    }
  }
  return m_in_table(tb);
}

Step m_in_cell(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kEndTag) {
    if (t == kAtomTd || t == kAtomTh) {
      if (!in_scope(tb, t, kScopeTable)) {
        parse_error(tb);
        return kDone;
      }
      close_element(tb, t, 0);
      active_to_mark_clear(tb);
      tb->mode = kInRow;
      return kDone;
    }
    if (kCellIgnoredEnds.has(t)) {
      parse_error(tb);
      return kDone;
    }
    if (kCellCloseEnds.has(t)) {
      if (!in_scope(tb, t, kScopeTable)) {
        parse_error(tb);
        return kDone;
      }
      cell_close(tb);
      return kAgain;
    }
  }
  if (kind == token_stream::kStartTag && kCaptionCloseStarts.has(t)) {
    if (cell_in_table_scope(tb)) {
      cell_close(tb);
      return kAgain;
    }
    parse_error(tb);
    return kDone;
  }
  return m_in_body(tb);
}

// ---------------------------------------------------------------------------
// Template, after-body and frameset modes
// ---------------------------------------------------------------------------

namespace {

Step template_switch(TreeBuilder* tb, uint32_t mode) {
  template_mode_pop(tb);
  template_mode_push(tb, mode);
  tb->mode = mode;
  return kAgain;
}

constexpr AtomSet kTemplateTableStarts =
    make_set({kAtomCaption, kAtomColgroup, kAtomTbody, kAtomTfoot, kAtomThead});

}  // namespace

Step m_in_template(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kComment || kind == token_stream::kDoctype) return m_in_body(tb);
  if (kind == token_stream::kStartTag) {
    if (kToHead.has(t)) return m_in_head(tb);
    if (kTemplateTableStarts.has(t)) return template_switch(tb, kInTable);
    if (t == kAtomCol) return template_switch(tb, kInColumnGroup);
    if (t == kAtomTr) return template_switch(tb, kInTableBody);
    if (t == kAtomTd || t == kAtomTh) return template_switch(tb, kInRow);
    return template_switch(tb, kInBody);
  }
  if (kind == token_stream::kEndTag && t == kAtomTemplate) return m_in_head(tb);
  parse_error(tb);
  return kDone;
}

Step m_after_body(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, stack_at(tb, 0));
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (start_is(tb, kAtomHtml)) return m_in_body(tb);
  if (end_is(tb, kAtomHtml)) {
    if (tb->fragment != 0) {
      parse_error(tb);
    } else {
      tb->mode = kAfterAfterBody;
    }
    return kDone;
  }
  parse_error(tb);
  tb->mode = kInBody;
  return kAgain;
}

Step m_in_frameset(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kStartTag) {
    if (t == kAtomHtml) return m_in_body(tb);
    if (t == kAtomFrameset) return insert_step(tb);
    if (t == kAtomFrame) return void_step(tb);
    if (t == kAtomNoframes) return m_in_head(tb);
  }
  if (kind == token_stream::kEndTag && t == kAtomFrameset) {
    if (node::elem_is(current(tb), kAtomHtml)) {
      parse_error(tb);
      return kDone;
    }
    stack_pop(tb);
    if (!node::elem_is(current(tb), kAtomFrameset)) tb->mode = kAfterFrameset;
    return kDone;
  }
  parse_error(tb);
  return kDone;
}

Step m_after_frameset(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, nullptr);
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (start_is(tb, kAtomHtml)) return m_in_body(tb);
  if (end_is(tb, kAtomHtml)) {
    tb->mode = kAfterAfterFrameset;
    return kDone;
  }
  if (start_is(tb, kAtomNoframes)) return m_in_head(tb);
  parse_error(tb);
  return kDone;
}

Step m_after_after_body(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, tb->document);
  if (kind == token_stream::kDoctype || start_is(tb, kAtomHtml)) return m_in_body(tb);
  parse_error(tb);
  tb->mode = kInBody;
  return kAgain;
}

Step m_after_after_frameset(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  if (kind == token_stream::kComment) return comment_step(tb, tb->document);
  if (kind == token_stream::kDoctype || start_is(tb, kAtomHtml)) return m_in_body(tb);
  if (start_is(tb, kAtomNoframes)) return m_in_head(tb);
  parse_error(tb);
  return kDone;
}

// ---------------------------------------------------------------------------
// Foreign content
// ---------------------------------------------------------------------------

Node* adjusted_current(const TreeBuilder* tb) {
  if (tb->fragment != 0 && tb->open_count == 1) return tb->context;
  return current(tb);
}

bool mathml_text_point(const Node* n) {
  return node::node_is_elem(n) && node::elem_ns(n) == kNsMathml &&
         kMathPoints.has(node::elem_name(n));
}

bool value_equal_name(const TreeBuilder* tb, const Attr* a, uint32_t name) {
  if (a == nullptr || name == 0) return false;
  return node::chain_equal_ascii_small(a->value.get(), names_ptr(tb->names, name),
                                       names_length(tb->names, name));
}

bool html_point(const TreeBuilder* tb, const Node* n) {
  if (!node::node_is_elem(n)) return false;
  uint32_t ns = node::elem_ns(n);
  uint32_t name = node::elem_name(n);
  if (ns == kNsSvg) return kSvgPoints.has(name);
  if (ns == kNsMathml && name == kAtomAnnotationXml) {
    const Attr* enc = node::attr_find(n, foreign::a_encoding(&tb->adjust), 0);
    return value_equal_name(tb, enc, foreign::a_text_html(&tb->adjust)) ||
           value_equal_name(tb, enc, foreign::a_xhtml_xml(&tb->adjust));
  }
  return false;
}

uint32_t foreign_low_name(const TreeBuilder* tb, const Node* n) {
  if (!node::node_is_elem(n)) return 0;
  if (node::elem_ns(n) == kNsSvg) return foreign::svg_tag_low(&tb->adjust, node::elem_name(n));
  return node::elem_name(n);
}

bool breakout_name(const TreeBuilder* tb, uint32_t name) {
  if (kBreakout.has(name)) return true;
  const foreign::AdjustTables* a = &tb->adjust;
  return name != 0 && (name == foreign::a_span(a) || name == foreign::a_sub(a) ||
                       name == foreign::a_sup(a) || name == foreign::a_var(a));
}

bool font_breaks_out(TreeBuilder* tb) {
  bool found = false;
  each_attr(tb, [&](uint64_t name_off, uint64_t) {
    uint32_t id = intern_string(tb, name_off);
    const foreign::AdjustTables* a = &tb->adjust;
    if (id != 0 && (id == foreign::a_color(a) || id == foreign::a_face(a) ||
                    id == foreign::a_size(a))) {
      found = true;
    }
    return !found;
  });
  return found;
}

void foreign_unwind(TreeBuilder* tb) {
  while (tb->open_count > 0) {
    const Node* top = current(tb);
    if (!node::node_is_elem(top)) return;
    if (node::elem_ns(top) == kNsHtml || mathml_text_point(top) || html_point(tb, top)) return;
    stack_pop(tb);
  }
}

bool cdata_restart(TreeBuilder* tb) {
  const TokenStream* r = tb->reader;
  uint64_t off = token_stream::stream_data(r);
  uint64_t n = token_stream::chain_length(r, off);
  static constexpr char kMarker[] = "[CDATA[";
  if (n < 7) return false;
  for (uint64_t i = 0; i < 7; ++i) {
    if (token_stream::chain_cp(r, off, i) != static_cast<uint8_t>(kMarker[i])) return false;
  }
  uint64_t p = token_stream::stream_pos(r);
  uint64_t k = 2;
  if (tb->input != nullptr && p != 0 && cp_at(tb->input, p - 1) == '>') k = 3;
  if (p + 9 < n + k) return false;
  tb->switch_state = kStateCdata;
  tb->switch_pos = p + 9 - n - k;
  tb->switch_tag.len = 0;
  return true;
}

Step char_foreign(TreeBuilder* tb, uint32_t c) {
  if (c == 0) {
    parse_error(tb);
    OkResult r = char_insert(tb, 0xFFFD);
    return Step{r.status, kConsumed};
  }
  OkResult r = char_insert(tb, c);
  if (r.status != 0) return Step{r.status, kConsumed};
  if (!r.ok) return kFail;
  if (!is_whitespace(c)) tb->frameset_ok = 0;
  return kDone;
}

Step mark_foreign(TreeBuilder* tb) {
  uint32_t kind = tok_kind(tb);
  uint32_t t = tb->tag;
  if (kind == token_stream::kComment) {
    if (cdata_restart(tb)) return kDone;
    OkResult r = comment_or_pi_insert(tb, nullptr);
    if (r.status != 0) return Step{r.status, kConsumed};
    return r.ok ? kDone : kFail;
  }
  if (kind == token_stream::kDoctype) {
    parse_error(tb);
    return kDone;
  }
  if (kind == token_stream::kEndTag) {
    if (t == kAtomBr || t == kAtomP) {
      parse_error(tb);
      foreign_unwind(tb);
      return mark_html(tb);
    }
    Node* cur = current(tb);
    if (t == kAtomScript && node::elem_ns(cur) == kNsSvg && node::elem_name(cur) == kAtomScript) {
      stack_pop(tb);
      return kDone;
    }
    if (tb->open_count == 0) return kDone;
    uint64_t i = tb->open_count - 1;
    if (foreign_low_name(tb, open_at(tb, i)) != t) parse_error(tb);
    for (;;) {
      if (i == 0) return kDone;
      Node* n = open_at(tb, i);
      if (foreign_low_name(tb, n) == t) {
        stack_pop_to(tb, n);
        return kDone;
      }
      --i;
      if (html_elem(open_at(tb, i))) return mark_html(tb);
    }
  }
  if (kind == token_stream::kStartTag) {
    if (breakout_name(tb, t) || (t == kAtomFont && font_breaks_out(tb))) {
      parse_error(tb);
      foreign_unwind(tb);
      return mark_html(tb);
    }
    const Node* adj = adjusted_current(tb);
    uint32_t ns = node::node_is_elem(adj) ? node::elem_ns(adj) : kNsHtml;
    Result<Elem> e;
    if (ns == kNsSvg) {
      e = elem_insert_named(tb, kNsSvg, foreign::svg_tag_fix(&tb->adjust, t), 1);
    } else if (ns == kNsMathml) {
      e = elem_insert_named(tb, kNsMathml, t, 2);
    } else {
      e = elem_insert_named(tb, ns, t, 0);
    }
    if (e.status != 0) return Step{e.status, kConsumed};
    if (e.value == nullptr) return kFail;
    if (tok_self_closing(tb)) pop_if_current(tb, e.value);
    return kDone;
  }
  return kDone;
}

// ---------------------------------------------------------------------------
// Token dispatch and end of input
// ---------------------------------------------------------------------------

bool in_html_content(const TreeBuilder* tb, uint32_t kind) {
  if (tb->open_count == 0) return true;
  const Node* n = adjusted_current(tb);
  if (!node::node_is_elem(n) || node::elem_ns(n) == kNsHtml) return true;
  if (kind == token_stream::kChars) return mathml_text_point(n) || html_point(tb, n);
  if (kind == token_stream::kStartTag) {
    if (mathml_text_point(n) && tb->tag != foreign::a_mglyph(&tb->adjust) &&
        tb->tag != foreign::a_malignmark(&tb->adjust)) {
      return true;
    }
    if (node::elem_ns(n) == kNsMathml && node::elem_name(n) == kAtomAnnotationXml &&
        tb->tag == kAtomSvg) {
      return true;
    }
    return html_point(tb, n);
  }
  return false;
}

Step mark_html(TreeBuilder* tb) {
  switch (tb->mode) {
    case kInitial:
      return m_initial(tb);
    case kBeforeHtml:
      return m_before_html(tb);
    case kBeforeHead:
      return m_before_head(tb);
    case kInHead:
      return m_in_head(tb);
    case kInHeadNoscript:
      return m_in_head_noscript(tb);
    case kAfterHead:
      return m_after_head(tb);
    case kInBody:
      return m_in_body(tb);
    case kText:
      return m_text(tb);
    case kInTable:
      return m_in_table(tb);
    case kInTableText: {
      OkResult r = tt_flush(tb);
      if (r.status != 0) return Step{r.status, kConsumed};
      return kAgain;
    }
    case kInCaption:
      return m_in_caption(tb);
    case kInColumnGroup:
      return m_in_colgroup(tb);
    case kInTableBody:
      return m_in_table_body(tb);
    case kInRow:
      return m_in_row(tb);
    case kInCell:
      return m_in_cell(tb);
    case kAfterBody:
      return m_after_body(tb);
    case kInFrameset:
      return m_in_frameset(tb);
    case kAfterFrameset:
      return m_after_frameset(tb);
    case kAfterAfterBody:
      return m_after_after_body(tb);
    case kAfterAfterFrameset:
      return m_after_after_frameset(tb);
    case kInTemplate:
      return m_in_template(tb);
    default:
      return kDone;
  }
}

Step mark_mode(TreeBuilder* tb) {
  return in_html_content(tb, tok_kind(tb)) ? mark_html(tb) : mark_foreign(tb);
}

Step char_mode(TreeBuilder* tb, uint32_t c) {
  return in_html_content(tb, token_stream::kChars) ? char_html(tb, c) : char_foreign(tb, c);
}

Step eof_mode(TreeBuilder* tb) {
  switch (tb->mode) {
    case kInitial:
      return initial_else(tb);
    case kBeforeHtml:
      return before_html_else(tb);
    case kBeforeHead:
      return before_head_else(tb);
    case kInHead:
      return in_head_else(tb);
    case kInHeadNoscript:
      return in_head_noscript_else(tb);
    case kAfterHead:
      return after_head_else(tb);
    case kText:
      parse_error(tb);
      stack_pop(tb);
      tb->mode = tb->original_mode;
      return kAgain;
    case kInTableText: {
      OkResult r = tt_flush(tb);
      if (r.status != 0) return Step{r.status, kConsumed};
      return kAgain;
    }
    case kInBody:
    case kInTable:
    case kInCaption:
    case kInTableBody:
    case kInRow:
    case kInCell:
      if (tb->template_count > 0) {
        tb->mode = kInTemplate;
        return kAgain;
      }
      return kDone;
    case kInColumnGroup:
      if (tb->template_count > 0) {
        tb->mode = kInTemplate;
        return kAgain;
      }
      if (node::elem_is(current(tb), kAtomColgroup)) {
        stack_pop(tb);
        tb->mode = kInTable;
        return kAgain;
      }
      return kDone;
    case kInTemplate:
      if (!template_on_stack(tb)) return kDone;
      parse_error(tb);
      stack_pop_to_name(tb, kAtomTemplate);
      active_to_mark_clear(tb);
      template_mode_pop(tb);
      insert_mode_reset(tb);
      return kAgain;
    default:
      return kDone;
  }
}

namespace {

constexpr int kPasses = 64;

// Runs one rule with the reprocessing protocol; false stops the build.
template <typename F>
bool run_passes(TreeBuilder* tb, F rule) {
  for (int pass = 0; pass < kPasses; ++pass) {
    Step s = rule();
    if (s.status != 0 || s.code == kFailed) {
      tb->broken = kBrokenStep;
      return false;
    }
    if (s.code == kConsumed) return true;
  }
  tb->broken = kBrokenReprocess;
  return false;
}

}  // namespace

bool process_mark(TreeBuilder* tb) {
  return run_passes(tb, [tb] { return mark_mode(tb); });
}

bool process_char(TreeBuilder* tb, uint32_t c) {
  return run_passes(tb, [tb, c] { return char_mode(tb, c); });
}

bool tname_read(TreeBuilder* tb) {
  tb->tag = intern_string(tb, token_stream::stream_name(tb->reader));
  return tb->tag != 0;
}

namespace {

// After one code point of a character token has gone through the dispatch,
// the following ones usually take exactly the same path: in body (and the
// modes that use its character rule), in the text mode and in foreign
// content they are appended to the Text node that the first one made or
// grew, and nothing else changes. This appends such a run in one step and
// returns how many code points it took (0 when the state does not allow
// it, so that the next code point goes through the dispatch). A U+0000 ends
// the run: it has a rule of its own. Sets *failed when the append failed.
uint64_t char_run(TreeBuilder* tb, const uint32_t* p, uint64_t count, bool* failed) {
  bool html = in_html_content(tb, token_stream::kChars);
  bool frameset = true;  // non-whitespace clears the frameset-ok flag
  switch (tb->mode) {
    case kInBody:
    case kInCaption:
    case kInCell:
    case kInTemplate:
      if (html && tb->active_count != 0) {
        // Reconstruction must have nothing to do.
        const Node* newest = active_get(tb, tb->active_count - 1);
        if (newest != nullptr && !stack_contains(tb, newest)) return 0;
      }
      break;
    case kText:
      frameset = !html;
      break;
    default:
      if (html) return 0;
      break;
  }
  Site s = matching_site(tb, nullptr);
  if (s.parent == nullptr || s.parent->kind == node::kDocument) return 0;
  Node* prev = s.before != nullptr ? s.before->previous_sibling.get() : s.parent->last_child.get();
  if (prev == nullptr || prev->kind != node::kText) return 0;
  Chain* data = static_cast<node::Text*>(prev)->data.get();
  if (data == nullptr) return 0;
  uint64_t k = 0;
  bool non_ws = false;
  while (k < count && p[k] != 0) {
    if (!is_whitespace(p[k])) non_ws = true;
    ++k;
  }
  if (k == 0) return 0;
  if (node::chain_push_raw(data, p, k) != 0) {
    *failed = true;
    return 0;
  }
  if (frameset && non_ws) tb->frameset_ok = 0;
  return k;
}

}  // namespace

bool tree_token(TreeBuilder* tb) {
  const TokenStream* r = tb->reader;
  if (r->kind == token_stream::kChars) {
    uint64_t off = token_stream::stream_data(r);
    uint64_t n = string_len(r, off);
    const uint32_t* p = string_ptr(r, off, n);
    uint64_t i = 0;
    if (tb->ignore_lf != 0) {
      tb->ignore_lf = 0;
      if (n != 0 && token_stream::chain_cp(r, off, 0) == 0x0A) i = 1;
    }
    while (i < n) {
      if (!process_char(tb, token_stream::chain_cp(r, off, i))) return false;
      ++i;
      if (p != nullptr && i < n) {
        bool failed = false;
        i += char_run(tb, p + i, n - i, &failed);
        if (failed) {
          tb->broken = kBrokenStep;
          return false;
        }
      }
    }
    return true;
  }
  tb->ignore_lf = 0;
  tb->tag = 0;
  if (r->kind == token_stream::kStartTag || r->kind == token_stream::kEndTag) {
    if (!tname_read(tb)) {
      tb->broken = kBrokenStep;
      return false;
    }
  }
  return process_mark(tb);
}

bool tree_eof(TreeBuilder* tb) {
  if (!run_passes(tb, [tb] { return eof_mode(tb); })) return false;
  // A failed refresh leaves some selectedcontent elements short; the tree
  // itself is complete, so the parse does not fail for it.
  cloning::selectedcontent_refresh(tb->names, tree_root(tb));
  return true;
}

}  // namespace tree
