// The HTML tree builder's life cycle and its token dispatch: each token
// goes to the rules of the current insertion mode or to those of foreign
// content (WHATWG HTML 13.2.6 "Tree construction"), with the reprocessing
// protocol, the fast path for runs of characters, and the end of input.
#include "dom/parser/tree.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dom/node/clone.h"
#include "dom/parser/tree_internal.h"

namespace tree {

using namespace names;
using node::kNsHtml;
using node::kNsMathml;
using token_stream::TokenStream;

namespace {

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
// Reading the current token
// ---------------------------------------------------------------------------

uint64_t string_len(const TokenStream* r, uint64_t off) {
  uint64_t n = token_stream::chain_length(r, off);
  if (off > r->length || r->length - off < 4) return 0;
  uint64_t room = (r->length - off - 4) / 4;
  return n < room ? n : room;
}

const uint32_t* string_ptr(const TokenStream* r, uint64_t off, uint64_t n) {
  if (r->buffer == nullptr || off > r->length || r->length - off < 4) return nullptr;
  if ((r->length - off - 4) / 4 < n) return nullptr;
  const uint8_t* p = r->buffer + off + 4;
  if ((reinterpret_cast<uintptr_t>(p) & 3) != 0) return nullptr;
  return reinterpret_cast<const uint32_t*>(p);
}

uint32_t intern_string(TreeBuilder* tb, uint64_t off) {
  const TokenStream* r = tb->reader;
  uint64_t n = string_len(r, off);
  // A whole string is interned straight from the record.
  if (const uint32_t* p = string_ptr(r, off, n)) return names::names_of_cps(tb->names, p, n);
  tb->scratch.len = 0;
  if (n > tb->scratch.cap) {
    mem::cp_grow(&tb->scratch, n);
    if (tb->scratch.cap < n) return 0;
  }
  for (uint64_t i = 0; i < n; ++i) tb->scratch.data[i] = token_stream::chain_cp(r, off, i);
  tb->scratch.len = n;
  return names_of_cp(tb->names, &tb->scratch);
}

bool string_is(const TokenStream* r, uint64_t off, const char* s, uint64_t n) {
  if (token_stream::chain_length(r, off) != n) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (token_stream::chain_cp(r, off, i) != static_cast<uint8_t>(s[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Token dispatch and end of input
// ---------------------------------------------------------------------------

// The tree construction dispatcher (13.2.6): whether the token goes to the
// rules of the current insertion mode rather than to those of foreign content.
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
        // Reconstruction must have nothing to do, or find the stack full,
        // which only sets the broken code (active_restore).
        const Node* newest = active_get(tb, tb->active_count - 1);
        if (newest != nullptr && !stack_contains(tb, newest)) {
          if (tb->open_count < kOpenMax) return 0;
          tb->broken = kBrokenOpenFull;
        }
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
#if defined(__SSE2__)
  // Four code points at a time up to a group holding a NUL; the group's
  // non-whitespace is noted on the way.
  {
    const __m128i zero = _mm_setzero_si128();
    __m128i ws_all = _mm_set1_epi32(-1);
    for (; count - k >= 4; k += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) != 0) break;
      // is_whitespace: TAB, LF, FF, CR or space.
      const __m128i ws =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(v, _mm_set1_epi32(0x09)),
                                    _mm_cmpeq_epi32(v, _mm_set1_epi32(0x0A))),
                       _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(v, _mm_set1_epi32(0x0C)),
                                                 _mm_cmpeq_epi32(v, _mm_set1_epi32(0x0D))),
                                    _mm_cmpeq_epi32(v, _mm_set1_epi32(0x20))));
      ws_all = _mm_and_si128(ws_all, ws);
    }
    non_ws = _mm_movemask_epi8(ws_all) != 0xFFFF;
  }
#endif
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
