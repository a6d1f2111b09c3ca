// Helpers of the selector tests: parsing selector text, building fixture
// documents with the HTML parser, attaching shadow roots, and a compact text
// form of parsed selectors.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "css/selectors/selector.h"
#include "css/selectors/selector_internal.h"
#include "css/selectors/weight.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/node/shadow.h"
#include "dom/parser/driver.h"
#include "support/css_text.h"

namespace seltest {

using node::Node;

// The parse run of the fixtures; its names table is the one selectors are
// parsed with, so atoms agree. Static storage (the run registers its own
// roots), never a fixture member.
inline driver::ParseRun* run() {
  static driver::ParseRun r;
  static bool ready = false;
  if (!ready) {
    driver::run_new(&r);
    EXPECT_TRUE(driver::run_init(&r));
    ready = true;
  }
  return &r;
}

inline names::Names* names() {
  return driver::run_names(run());
}

inline std::u32string utf8_decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = s[i];
    uint32_t cp;
    size_t n;
    if (b < 0x80) {
      cp = b, n = 1;
    } else if (b >= 0xF0) {
      cp = b & 7, n = 4;
    } else if (b >= 0xE0) {
      cp = b & 15, n = 3;
    } else {
      cp = b & 31, n = 2;
    }
    for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 63);
    out += static_cast<char32_t>(cp);
    i += n;
  }
  return out;
}

// The component-value list of a text (a list node; kept alive by the caller's
// local).
inline cv::Cv* cv_list(const std::string& text) {
  cv::Result<cv::Cv> l = css_text::parse_cps(utf8_decode(text), cv::parse_component_value_list);
  EXPECT_EQ(l.status, 0u);
  return l.value;
}

// Parses a selector list; null when invalid.
inline sel::Sel* parse(const std::string& text) {
  cv::Cv* l = cv_list(text);
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  sel::Result<sel::Sel> r = sel::sel_parse(l, names(), &scratch);
  mem::cp_free(&scratch);
  EXPECT_EQ(r.status, 0u);
  return r.value;
}

inline std::string chain_text(const node::Chain* c) {
  std::string out;
  for (uint64_t i = 0; i < node::chain_len(c); ++i) {
    uint32_t ch = node::chain_at(c, i);
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      out += "\\u" + std::to_string(ch);
    }
  }
  return out;
}

inline std::string atom_text(uint32_t atom) {
  const uint8_t* p = names::names_ptr(names(), atom);
  return p == nullptr
             ? ""
             : std::string(reinterpret_cast<const char*>(p), names::names_length(names(), atom));
}

std::string dump_list(const sel::Sel* list);

inline const char* comb_text(int32_t comb) {
  switch (comb) {
    case sel::kDescendant:
      return " ";
    case sel::kChild:
      return " > ";
    case sel::kNextSibling:
      return " + ";
    case sel::kLaterSibling:
      return " ~ ";
    default:
      return " ? ";
  }
}

// Compact text of one simple selector.
inline std::string dump_sim(const sel::Sim* s) {
  static const char* const kKinds[] = {"",
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       ":hover",
                                       ":first-child",
                                       ":last-child",
                                       ":only-child",
                                       "",
                                       "",
                                       "",
                                       ":root",
                                       ":focus",
                                       ":checked",
                                       ":link",
                                       ":visited",
                                       "",
                                       "",
                                       ":placeholder-shown",
                                       ":enabled",
                                       ":disabled",
                                       "",
                                       "",
                                       "",
                                       "",
                                       ""};
  static const char* const kCodes[] = {
      "",          ":empty",        ":first-of-type", ":last-of-type", ":only-of-type",
      ":any-link", ":focus-within", ":focus-visible", ":never",        ":scope",
      ":defined",  ":required",     ":optional",      ":read-write",   ":read-only",
      ":host",     ":popover-open"};
  auto nth = [&](const char* name) {
    return std::string(name) + "(" + std::to_string(s->nth_a) + "n" + (s->nth_b < 0 ? "" : "+") +
           std::to_string(s->nth_b) + ")";
  };
  switch (s->kind) {
    case sel::kType:
      return chain_text(s->text);
    case sel::kUniversal:
      return "*";
    case sel::kClass:
      return "." + chain_text(s->text);
    case sel::kId:
      return "#" + chain_text(s->text);
    case sel::kAttribute: {
      static const char* const kOps[] = {"", "=", "~=", "|=", "^=", "$=", "*="};
      std::string out = "[" + atom_text(s->atom);
      if (s->code > 0 && s->code <= 6)
        out += kOps[s->code] + std::string("\"") + chain_text(s->text) + "\"";
      if (s->flags & sel::kFlagI) out += " i";
      if (s->flags & sel::kFlagS) out += " s";
      if (s->flags & sel::kFlagHtmlCi) out += " ci";
      return out + "]";
    }
    case sel::kNthChild:
      return nth(":nth-child");
    case sel::kNthLastChild:
      return nth(":nth-last-child");
    case sel::kNthOfType:
      return nth(":nth-of-type");
    case sel::kNthLastOfType:
      return nth(":nth-last-of-type");
    case sel::kNot:
      return ":not(" + dump_list(s->args) + ")";
    case sel::kIs:
      return ":is(" + dump_list(s->args) + ")";
    case sel::kWhere:
      return ":where(" + dump_list(s->args) + ")";
    case sel::kHas:
      return ":has(" + dump_list(s->args) + ")";
    case sel::kLang:
      return ":lang(" + chain_text(s->text) + ")";
    case sel::kPseudoCode:
      return s->code > 0 && s->code <= 16 ? kCodes[s->code] : ":code?";
    case sel::kScopedFn: {
      const char* f = s->code == sel::kHostFn        ? ":host("
                      : s->code == sel::kHostContext ? ":host-context("
                                                     : "::slotted(";
      return f + dump_list(s->args) + ")";
    }
    default:
      if (s->kind > 0 && s->kind < 28 && kKinds[s->kind][0] != 0) return kKinds[s->kind];
      return ":kind" + std::to_string(s->kind);
  }
}

inline std::string dump_compound(const sel::Cpd* c) {
  std::string out;
  for (const sel::Sim* s = c->first; s != nullptr; s = s->next) out += dump_sim(s);
  return out;
}

// Compounds left to right with their combinators; a relative selector's
// leading combinator shows in front (a leading descendant as nothing).
inline std::string dump_complex(const sel::Cpd* subject) {
  std::string out;
  for (const sel::Cpd* c = subject; c != nullptr; c = c->left) {
    std::string part = dump_compound(c);
    if (c->left.get() != nullptr) {
      part = comb_text(c->comb) + part;
    } else if (c->comb > sel::kDescendant) {
      part = std::string(comb_text(c->comb)).substr(1) + part;
    }
    out = part + out;
  }
  return out;
}

inline std::string dump_list(const sel::Sel* list) {
  std::string out;
  for (const sel::Sel* s = list; s != nullptr; s = s->next) {
    if (!out.empty()) out += ", ";
    out += dump_complex(s->subject);
  }
  return out;
}

inline std::string spec_text(uint32_t packed) {
  return std::to_string(specpack::spec_a(packed)) + "," + std::to_string(specpack::spec_b(packed)) +
         "," + std::to_string(specpack::spec_c(packed));
}

// ---------------------------------------------------------------------------
// Documents
// ---------------------------------------------------------------------------

// Builds a document from HTML and returns it.
inline node::Document* build(const std::string& html) {
  driver::ParseRun* r = run();
  driver::run_context_out_bytes(r, nullptr, 0);
  driver::run_text_out_bytes(r, reinterpret_cast<const uint8_t*>(html.data()), html.size());
  EXPECT_EQ(driver::run_document_build(r), driver::kBuildOk);
  return driver::run_document(r);
}

inline uint32_t atom(const char* name) {
  return names::names_of_bytes(names(), name, std::char_traits<char>::length(name));
}

// The id attribute's text, "" when none.
inline std::string id_of(const Node* n) {
  return chain_text(node::attr_value(n, atom("id"), node::kNsNone));
}

// Next node in pre-order below root, entering shadow roots (after the host,
// before its light children).
inline Node* next_all(Node* n, Node* root) {
  if (node::node_is_elem(n)) {
    node::Fragment* sr = shadow::shadow_root_of(n);
    if (sr != nullptr && sr->first_child.get() != nullptr) return sr->first_child;
  }
  if (n->first_child.get() != nullptr) return n->first_child;
  while (n != nullptr && n != root) {
    if (n->next_sibling.get() != nullptr) return n->next_sibling;
    Node* p = n->parent;
    if (p != nullptr && p->kind == node::kFragment && p->kind_word == node::kShadowRootMark) {
      // Leaving a shadow tree: continue with the host's light children.
      Node* host = p->previous_sibling;
      if (host->first_child.get() != nullptr) return host->first_child;
      n = host;
      continue;
    }
    n = p;
  }
  return nullptr;
}

inline Node* by_id(Node* root, const std::string& id) {
  for (Node* n = root; n != nullptr; n = next_all(n, root))
    if (node::node_is_elem(n) && id_of(n) == id) return n;
  return nullptr;
}

// Attaches a shadow root to the host and moves the children of `from` into
// it; `from` is then removed from its tree.
inline node::Fragment* attach_shadow(Node* host, Node* from) {
  shadow::shadow_ids_set(atom("slot"), atom("name"), atom("slot"));
  node::Fragment* r = node::fragment_new(node::kShadowRootMark).value;
  static_cast<node::Elem*>(host)->content = r;
  r->previous_sibling = host;
  shadow::shadow_count_bump();
  r->shadow_scope = shadow::shadow_sid_new();
  node::relink_children(from, r);
  node::kind_remove(from);
  return r;
}

// A context over the fixtures' names table; free with sel::ctx_free.
inline void ctx_make(sel::MatchCtx* c) {
  sel::ctx_new(c, names());
  sel::ctx_init(c);
}

// Ids of the elements under root (tree order, shadow trees included) that
// some selector of the list matches with tree scope -1; "!" for an invalid
// selector. Elements without id show as "?".
inline std::string ids(Node* root, const std::string& selector, sel::MatchCtx* c) {
  sel::Sel* list = parse(selector);
  if (list == nullptr) return "!";
  std::string out;
  for (Node* n = root; n != nullptr; n = next_all(n, root)) {
    if (!node::node_is_elem(n) || !sel::sel_matches(list, n, c)) continue;
    if (!out.empty()) out += ' ';
    std::string id = id_of(n);
    out += id.empty() ? "?" : id;
  }
  return out;
}

}  // namespace seltest
