// The rules for parsing tokens in foreign content (WHATWG HTML 13.2.6.5):
// MathML and SVG elements, integration points, breaking out of foreign
// content, and restarting the tokenizer in a CDATA section.
#include "dom/parser/tree_internal.h"

namespace tree {

using namespace names;
using node::Attr;
using node::kNsHtml;
using node::kNsMathml;
using node::kNsSvg;
using token_stream::TokenStream;

namespace {

constexpr AtomSet kBreakout = make_set(
    {kAtomB,      kAtomBig,   kAtomBlockquote, kAtomBody,    kAtomBr,   kAtomCenter, kAtomCode,
     kAtomDd,     kAtomDiv,   kAtomDl,         kAtomDt,      kAtomEm,   kAtomEmbed,  kAtomH1,
     kAtomH2,     kAtomH3,    kAtomH4,         kAtomH5,      kAtomH6,   kAtomHead,   kAtomHr,
     kAtomI,      kAtomImg,   kAtomLi,         kAtomListing, kAtomMenu, kAtomMeta,   kAtomNobr,
     kAtomOl,     kAtomP,     kAtomPre,        kAtomRuby,    kAtomS,    kAtomSmall,  kAtomStrike,
     kAtomStrong, kAtomTable, kAtomTt,         kAtomU,       kAtomUl});

}  // namespace

// ---------------------------------------------------------------------------
// Foreign content
// ---------------------------------------------------------------------------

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
    if (id != 0 &&
        (id == foreign::a_color(a) || id == foreign::a_face(a) || id == foreign::a_size(a))) {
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

// 13.2.6.5 The rules for parsing tokens in foreign content (tags, comments,
// DOCTYPEs; char_foreign takes the characters).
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

}  // namespace tree
