// Element styling (hints, style attribute, cascade, animations, the
// viewport's overflow rule) and the presentational-hint writers that turn
// old HTML attributes into CSS declaration text.
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_anim.h"
#include "browser/pipeline/standin_images.h"
#include "css/cascade/element.h"
#include "css/declarations/builder.h"

namespace page {

namespace {

const char* const kEnvNames[kEnvAtoms] = {
    "style",  "bgcolor", "text",        "color",       "body",   "font",  "width", "height", "img",
    "canvas", "video",   "embed",       "object",      "iframe", "table", "td",    "th",     "tr",
    "tbody",  "thead",   "tfoot",       "div",         "p",      "h1",    "h2",    "h3",     "h4",
    "h5",     "h6",      "cellspacing", "cellpadding", "align",  "border"};

uint64_t cstr_len(const char* s) {
  uint64_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

node::Chain* attr_chain(const Node* e, uint32_t atom) {
  if (atom == 0) return nullptr;
  node::Attr* a = node::attr_find(e, atom, 0);
  return a == nullptr ? nullptr : a->value.get();
}

// Tokenizes and parses text as one declaration block; null on failure.
rt::GcVec* parse_decls(StyleEnv* env) {
  tok::tokenize_ptr(env->tokens, env->text->data, env->text->len);
  cv::Cursor c;
  cv::parser_new(&c, env->tokens);
  cv::Result<Cv> list = cv::parse_component_value_list(&c);
  if (list.status != 0 || list.value == nullptr) return nullptr;
  cascade::Result<rt::GcVec> d = cascade::parse_block_declarations(list.value);
  return d.status == 0 ? d.value : nullptr;
}

bool is_blank(uint32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

StyleEnv style_env_new(names::Names* names, tok::Tokens* tokens, mem::CpBuf* text,
                       sel::MatchCtx* match_ctx, cascade::WinnerTable* winners) {
  StyleEnv e{};
  e.tokens = tokens;
  e.text = text;
  e.match_ctx = match_ctx;
  e.winners = winners;
  for (uint32_t i = 0; i < kEnvAtoms; ++i) {
    e.atoms[i] = names::names_of_bytes(names, kEnvNames[i], cstr_len(kEnvNames[i]));
  }
  return e;
}

bool praes_attr_text(StyleEnv* env, Node* elem) {
  const uint32_t* a = env->atoms;
  return praes_attr_text2(elem, env->text, a[kAtBgcolor], a[kAtText], a[kAtColor], a[kAtBody],
                          a[kAtFont], node::elem_name(elem), 0, 0, false);
}

Style* style_elem(StyleEnv* env, Node* node, Style* parent_style) {
  Node* elem = node::node_is_elem(node) ? node : nullptr;
  const uint32_t* a = env->atoms;
  uint32_t name = node::elem_name(elem);
  env->text->len = 0;
  bool wrote = false;
  if (elem != nullptr) {
    wrote = praes_attr_text2(elem, env->text, a[kAtBgcolor], a[kAtText], a[kAtColor], a[kAtBody],
                             a[kAtFont], name, a[kAtWidth], a[kAtHeight], false);
    node::Chain* sv = attr_chain(elem, a[kAtStyle]);
    if (sv != nullptr && node::chain_len(sv) != 0) {
      node::chain_after_cpbuf(sv, env->text);
      wrote = true;
    }
  }
  rt::GcVec* inline_block = wrote ? parse_decls(env) : nullptr;
  if (elem != nullptr && node::elem_ns(elem) == node::kNsHtml) {
    env->text->len = 0;
    if (weak_hint_text(env, elem, node, name, env->text)) {
      rt::GcVec* weak = parse_decls(env);
      if (weak != nullptr) {
        for (uint64_t i = 0; i < rt::gcvec_length(weak); ++i) {
          cascade::Decl* d = rt::gcvec_read<cascade::Decl>(weak, i);
          if (d != nullptr) d->flags |= cascade::kDeclWeakHint;
        }
        if (inline_block == nullptr) {
          inline_block = weak;
        } else {
          for (uint64_t i = 0; i < rt::gcvec_length(weak); ++i) {
            rt::gcvec_append_raw(inline_block, rt::gcvec_read_raw(weak, i));
          }
        }
      }
    }
  }
  cascade::Result<Style> r =
      env->index != nullptr
          ? cascade::cascade_elem_index(env->index, env->rules, node, parent_style, env->match_ctx,
                                        env->winners, inline_block)
          : cascade::cascade_elem_inline(env->rules, node, parent_style, env->match_ctx,
                                         env->winners, inline_block);
  if (r.status != 0 || r.value == nullptr) return nullptr;
  Style* s = r.value;
  if (env->engine != nullptr) {
    Style* old = env->old_styles == nullptr
                     ? nullptr
                     : reinterpret_cast<Style*>(
                           rt::gcmap_get(env->old_styles, reinterpret_cast<uint64_t>(node), 0));
    engine::engine_style(env->engine, node, s, parent_style, env->match_ctx, env->winners, old);
  }
  bool root_like =
      node != nullptr && node->parent.get() != nullptr && !node::node_is_elem(node->parent);
  if ((elem != nullptr && name == a[kAtBody]) || root_like) {
    if (s->overflow == 2 || s->overflow == 3) s->overflow = 0;
  }
  return s;
}

// ---------------------------------------------------------------------------
// Presentational hints
// ---------------------------------------------------------------------------

void cp_push_lit(mem::CpBuf* text, const char* bytes, uint64_t length) {
  for (uint64_t i = 0; i < length; ++i) mem::cp_push(text, static_cast<uint8_t>(bytes[i]));
}

void hint_push(mem::CpBuf* text, const char* bytes, uint64_t length) {
  cp_push_lit(text, bytes, length);
}

void cp_push_semi(mem::CpBuf* text) {
  mem::cp_push(text, ';');
}

void cp_push_uint(mem::CpBuf* text, uint64_t value) {
  char d[20];
  uint32_t n = 0;
  do {
    d[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) mem::cp_push(text, static_cast<uint8_t>(d[--n]));
}

void chain_to_cpbuf(const node::Chain* chain, mem::CpBuf* buf) {
  buf->len = 0;
  if (chain != nullptr) node::chain_after_cpbuf(chain, buf);
}

namespace {

bool push_color_hint(Node* elem, mem::CpBuf* text, uint32_t atom, const char* prop) {
  node::Chain* v = attr_chain(elem, atom);
  if (v == nullptr || node::chain_len(v) == 0) return false;
  cp_push_lit(text, prop, cstr_len(prop));
  node::chain_after_cpbuf(v, text);
  cp_push_semi(text);
  return true;
}

}  // namespace

bool praes_attr_text2(Node* elem, mem::CpBuf* text, uint32_t bgcolor, uint32_t text_atom,
                      uint32_t color, uint32_t body, uint32_t font, uint32_t elem_name,
                      uint32_t width, uint32_t height, bool with_sizes) {
  if (!node::node_is_elem(elem)) return false;
  bool wrote = false;
  if (with_sizes) {
    wrote = praes_masz(elem, text, width, true) || wrote;
    wrote = praes_masz(elem, text, height, false) || wrote;
  }
  wrote = push_color_hint(elem, text, bgcolor, "background-color:") || wrote;
  if (elem_name != 0 && elem_name == body)
    wrote = push_color_hint(elem, text, text_atom, "color:") || wrote;
  if (elem_name != 0 && elem_name == font)
    wrote = push_color_hint(elem, text, color, "color:") || wrote;
  return wrote;
}

bool praes_masz(Node* elem, mem::CpBuf* text, uint32_t attr, bool is_width) {
  if (attr == 0) return false;
  node::Chain* v = attr_chain(elem, attr);
  uint64_t n = node::chain_len(v);
  if (v == nullptr || n == 0 || n > 64) return false;
  uint32_t cps[64];
  for (uint64_t i = 0; i < n; ++i) cps[i] = node::chain_at(v, i);
  uint64_t i = 0;
  while (i < n && is_blank(cps[i])) ++i;
  uint64_t start = i;
  while (i < n && cps[i] >= '0' && cps[i] <= '9') ++i;
  if (i == start) return false;
  if (i + 1 < n && cps[i] == '.' && cps[i + 1] >= '0' && cps[i + 1] <= '9') {
    ++i;
    while (i < n && cps[i] >= '0' && cps[i] <= '9') ++i;
  }
  uint64_t end = i;
  bool pct = end < n && cps[end] == '%';
  if (is_width) {
    cp_push_lit(text, "width:", 6);
  } else {
    cp_push_lit(text, "height:", 7);
  }
  for (uint64_t k = start; k < end; ++k) mem::cp_push(text, cps[k]);
  if (pct) {
    mem::cp_push(text, '%');
  } else {
    cp_push_lit(text, "px", 2);
  }
  cp_push_semi(text);
  return true;
}

bool hint_uint(const node::Chain* value, uint64_t* out) {
  uint64_t n = node::chain_len(value);
  uint64_t i = 0;
  while (i < n && is_blank(node::chain_at(value, i))) ++i;
  if (i < n && node::chain_at(value, i) == '+') ++i;
  uint64_t v = 0;
  bool any = false;
  while (i < n) {
    uint32_t c = node::chain_at(value, i);
    if (c < '0' || c > '9') break;
    any = true;
    if (v < 100000) v = v * 10 + (c - '0');
    ++i;
  }
  if (!any) return false;
  *out = v;
  return true;
}

bool hint_is(const node::Chain* value, const char* keyword, uint64_t length) {
  if (value == nullptr || node::chain_len(value) != length) return false;
  for (uint64_t i = 0; i < length; ++i) {
    uint32_t c = node::chain_at(value, i);
    if (c >= 'A' && c <= 'Z') c += 32;
    if (c != static_cast<uint8_t>(keyword[i])) return false;
  }
  return true;
}

bool hint_text_align(const node::Chain* value, mem::CpBuf* text) {
  static const char* const kFrom[] = {"left", "right", "center", "middle", "justify"};
  static const char* const kTo[] = {"left", "right", "center", "center", "justify"};
  for (uint32_t k = 0; k < 5; ++k) {
    if (hint_is(value, kFrom[k], cstr_len(kFrom[k]))) {
      cp_push_lit(text, "text-align:", 11);
      cp_push_lit(text, kTo[k], cstr_len(kTo[k]));
      cp_push_semi(text);
      return true;
    }
  }
  return false;
}

Node* hint_table_of(const Node* n, uint32_t atom) {
  const Node* a = n == nullptr ? nullptr : n->parent.get();
  for (uint32_t k = 0; k < 16 && a != nullptr; ++k, a = a->parent) {
    if (node::node_is_elem(a) && node::elem_name(a) == atom) return const_cast<Node*>(a);
  }
  return nullptr;
}

bool weak_hint_text(const StyleEnv* env, Node* elem, Node* node, uint32_t name, mem::CpBuf* text) {
  const uint32_t* a = env->atoms;
  if (name == 0) return false;
  bool wrote = false;
  auto is = [&](uint32_t at) { return name == a[at]; };
  if (is(kAtImg) || is(kAtCanvas) || is(kAtVideo) || is(kAtEmbed) || is(kAtObject) ||
      is(kAtIframe)) {
    wrote = praes_masz(elem, text, a[kAtWidth], true) || wrote;
    wrote = praes_masz(elem, text, a[kAtHeight], false) || wrote;
    return wrote;
  }
  if (is(kAtTable)) {
    uint64_t v = 0;
    node::Chain* cs = attr_chain(elem, a[kAtCellspacing]);
    if (cs != nullptr && hint_uint(cs, &v)) {
      cp_push_lit(text, "border-spacing:", 15);
      cp_push_uint(text, v);
      cp_push_lit(text, "px;", 3);
      wrote = true;
    }
    node::Chain* bd = attr_chain(elem, a[kAtBorder]);
    if (bd != nullptr && hint_uint(bd, &v)) {
      cp_push_lit(text, "border-width:", 13);
      cp_push_uint(text, v);
      cp_push_lit(text, "px;", 3);
      wrote = true;
    }
    node::Chain* al = attr_chain(elem, a[kAtAlign]);
    if (al != nullptr) {
      if (hint_is(al, "left", 4)) {
        cp_push_lit(text, "float:left;", 11);
        wrote = true;
      } else if (hint_is(al, "right", 5)) {
        cp_push_lit(text, "float:right;", 12);
        wrote = true;
      } else if (hint_is(al, "center", 6) || hint_is(al, "middle", 6)) {
        cp_push_lit(text, "margin-left:auto;margin-right:auto;", 35);
        wrote = true;
      }
    }
    wrote = praes_masz(elem, text, a[kAtWidth], true) || wrote;
    wrote = praes_masz(elem, text, a[kAtHeight], false) || wrote;
    return wrote;
  }
  if (is(kAtTd) || is(kAtTh)) {
    wrote = praes_masz(elem, text, a[kAtWidth], true) || wrote;
    wrote = praes_masz(elem, text, a[kAtHeight], false) || wrote;
    Node* table = hint_table_of(node, a[kAtTable]);
    uint64_t v = 0;
    node::Chain* cp = table == nullptr ? nullptr : attr_chain(table, a[kAtCellpadding]);
    if (cp != nullptr && hint_uint(cp, &v)) {
      cp_push_lit(text, "padding:", 8);
      cp_push_uint(text, v);
      cp_push_lit(text, "px;", 3);
      wrote = true;
    }
  } else if (!(is(kAtTr) || is(kAtTbody) || is(kAtThead) || is(kAtTfoot) || is(kAtDiv) ||
               is(kAtP) || is(kAtH1) || is(kAtH2) || is(kAtH3) || is(kAtH4) || is(kAtH5) ||
               is(kAtH6))) {
    return false;
  }
  node::Chain* al = attr_chain(elem, a[kAtAlign]);
  if (al != nullptr) wrote = hint_text_align(al, text) || wrote;
  return wrote;
}

uint64_t page_link_scan(const uint8_t* bytes, uint64_t length, uint64_t* offsets, uint64_t* lengths,
                        uint64_t capacity) {
  return linkscan::link_scan(bytes, length, offsets, lengths, capacity);
}

uint64_t page_ent_entschaerfen(const uint8_t* bytes, uint64_t length, uint8_t* out,
                               uint64_t capacity, uint64_t* count) {
  return linkscan::ent_entschaerfen(bytes, length, out, capacity, count);
}

}  // namespace page
