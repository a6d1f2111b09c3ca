// The tree builder's stack of open elements (WHATWG HTML 13.2.4.3), its
// stack of template insertion modes (13.2.4.1) and the scopes and element
// categories that are tested against the stack (13.2.4.3, "has an element in
// scope"; 13.2.4.2 "special" and the formatting elements).
#include "dom/parser/tree_internal.h"

namespace tree {

using namespace names;
using node::kNsHtml;
using node::kNsMathml;
using node::kNsSvg;

// ---------------------------------------------------------------------------
// Stack of open elements
// ---------------------------------------------------------------------------

Node* stack_pop(TreeBuilder* tb) {
  if (tb->open_count == 0) return nullptr;
  uint64_t i = --tb->open_count;
  Node* n = open_at(tb, i);
  open_words(tb)[i] = 0;
  return n;
}

void stack_remove_at(TreeBuilder* tb, uint64_t i) {
  if (i >= tb->open_count) return;
  for (uint64_t j = i; j + 1 < tb->open_count; ++j) open_set(tb, j, open_at(tb, j + 1));
  open_words(tb)[--tb->open_count] = 0;
}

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

void stack_remove(TreeBuilder* tb, const Node* n) {
  stack_remove_at(tb, stack_index(tb, n));
}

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

constexpr AtomSet kSpecialHtml = make_set(
    {kAtomAddress,    kAtomApplet,   kAtomArea,       kAtomArticle,  kAtomAside,   kAtomBase,
     kAtomBasefont,   kAtomBgsound,  kAtomBlockquote, kAtomBody,     kAtomBr,      kAtomButton,
     kAtomCaption,    kAtomCenter,   kAtomCol,        kAtomColgroup, kAtomDd,      kAtomDetails,
     kAtomDir,        kAtomDiv,      kAtomDl,         kAtomDt,       kAtomEmbed,   kAtomFieldset,
     kAtomFigcaption, kAtomFigure,   kAtomFooter,     kAtomForm,     kAtomFrame,   kAtomFrameset,
     kAtomH1,         kAtomH2,       kAtomH3,         kAtomH4,       kAtomH5,      kAtomH6,
     kAtomHead,       kAtomHeader,   kAtomHgroup,     kAtomHr,       kAtomHtml,    kAtomIframe,
     kAtomImg,        kAtomInput,    kAtomKeygen,     kAtomLi,       kAtomLink,    kAtomListing,
     kAtomMain,       kAtomMarquee,  kAtomMenu,       kAtomMeta,     kAtomNav,     kAtomNoembed,
     kAtomNoframes,   kAtomNoscript, kAtomObject,     kAtomOl,       kAtomP,       kAtomParam,
     kAtomPlaintext,  kAtomPre,      kAtomScript,     kAtomSearch,   kAtomSection, kAtomSelect,
     kAtomSource,     kAtomStyle,    kAtomSummary,    kAtomTable,    kAtomTbody,   kAtomTd,
     kAtomTemplate,   kAtomTextarea, kAtomTfoot,      kAtomTh,       kAtomThead,   kAtomTitle,
     kAtomTr,         kAtomTrack,    kAtomUl,         kAtomWbr,      kAtomXmp});

}  // namespace

bool cell_in_table_scope(const TreeBuilder* tb) {
  return in_scope(tb, kAtomTd, kScopeTable) || in_scope(tb, kAtomTh, kScopeTable);
}

bool is_special(uint32_t name, uint32_t ns) {
  return listed_with_points(name, ns, kSpecialHtml);
}

bool is_formatting(uint32_t name) {
  return kFormatting.has(name);
}
bool is_heading(uint32_t name) {
  return kHeadings.has(name);
}
bool is_block_group(uint32_t name) {
  return kBlockGroup.has(name);
}
bool end_block_group(uint32_t name) {
  return kEndBlockGroup.has(name);
}

}  // namespace tree
