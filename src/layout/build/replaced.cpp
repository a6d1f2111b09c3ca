// Replaced elements and form controls: what an element says about its own
// size (natural width, height and ratio), its control flags, and the text a
// form control shows.
#include "css/style/style.h"
#include "layout/build/build.h"

namespace build {

namespace {

template <uint64_t N>
bool name_is(const Node* n, const Names* names, const char (&lit)[N]) {
  uint32_t atom = node::elem_name(n);
  return atom != 0 && names::names_equal_ascii(names, atom, lit, N - 1);
}

// The value of the element's attribute of that name; the name is looked up
// without interning, so a name never interned is simply absent.
Chain* attr_named(const Node* element, const Names* names, const char* lit, uint64_t len) {
  return attr_chain(element, names::names_find_bytes(names, lit, len), 0);
}

template <uint64_t N>
Chain* attr_of(const Node* element, const Names* names, const char (&lit)[N]) {
  return attr_named(element, names, lit, N - 1);
}

template <uint64_t N>
bool has_attr(const Node* element, const Names* names, const char (&lit)[N]) {
  uint32_t atom = names::names_find_bytes(names, lit, N - 1);
  return atom != 0 && node::attr_find(element, atom, 0) != nullptr;
}

template <uint64_t N>
bool type_is(const Chain* type, const char (&lit)[N]) {
  return type != nullptr && node::chain_equal_ascii_small(type, lit, N - 1);
}

// A number attribute that reads and is greater than 0.
bool positive(bool read, double v) {
  return read && v > 0;
}

void make_replaced(Box* b, double w, double h, double ratio) {
  b->natural_width = w;
  b->natural_height = h;
  b->natural_ratio = ratio;
  b->flags |= box::kFlagReplaced;
  b->widths_ok = 0;
}

bool text_entry_type(const Chain* type) {
  return type == nullptr || type_is(type, "text") || type_is(type, "search") ||
         type_is(type, "email") || type_is(type, "url") || type_is(type, "tel") ||
         type_is(type, "password");
}

bool label_type(const Chain* type) {
  return type_is(type, "submit") || type_is(type, "reset") || type_is(type, "button");
}

// Reads one viewBox number: optional sign, digits, optional fraction.
bool read_vb_number(const Chain* c, uint64_t n, uint64_t* i, double* out) {
  auto at = [&](uint64_t k) -> uint32_t { return k < n ? node::chain_at(c, k) : 0; };
  double sign = 1;
  uint32_t cp = at(*i);
  if (cp == '-' || cp == '+') {
    if (cp == '-') sign = -1;
    ++*i;
  }
  double v = 0;
  bool digits = false;
  while ((cp = at(*i)) >= '0' && cp <= '9' && *i < n) {
    v = v * 10 + (cp - '0');
    digits = true;
    ++*i;
  }
  if (*i < n && at(*i) == '.') {
    ++*i;
    double f = 0.1;
    while (*i < n && (cp = at(*i)) >= '0' && cp <= '9') {
      v += (cp - '0') * f;
      f /= 10;
      digits = true;
      ++*i;
    }
  }
  if (!digits) return false;
  *out = sign * v;
  return true;
}

}  // namespace

Chain* attr_chain(const Node* element, uint32_t atom, uint32_t ns) {
  if (atom == 0) return nullptr;
  node::Attr* a = node::attr_find(element, atom, ns);
  return a == nullptr ? nullptr : a->value.get();
}

bool viewbox_ratio(const Chain* c, double* out) {
  if (c == nullptr) return false;
  uint64_t n = node::chain_len(c);
  uint64_t i = 0;
  double v[4];
  for (int k = 0; k < 4; ++k) {
    while (i < n) {
      uint32_t cp = node::chain_at(c, i);
      if (cp != 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D && cp != 0x0C && cp != ',') break;
      ++i;
    }
    if (!read_vb_number(c, n, &i, &v[k])) return false;
  }
  if (!(v[2] > 0) || !(v[3] > 0)) return false;
  *out = v[2] / v[3];
  return true;
}

bool replaced_attach(Box* b, Node* n, const Names* names) {
  if (n == nullptr || !node::node_is_elem(n)) return false;
  bool canvas = name_is(n, names, "canvas");
  bool video = name_is(n, names, "video");
  bool svg = name_is(n, names, "svg");
  bool object = name_is(n, names, "object");
  bool embed = name_is(n, names, "embed");
  bool iframe = name_is(n, names, "iframe");
  bool img = name_is(n, names, "img");

  if (name_is(n, names, "input")) return input_attach(b, n, names);
  if (name_is(n, names, "button")) {
    b->flags |= box::kFlagWidget | box::kFlagButton;
    return false;
  }
  if (name_is(n, names, "select")) {
    b->flags |= box::kFlagWidget | box::kFlagSelect;
    return false;
  }
  if (name_is(n, names, "textarea")) {
    b->flags |= box::kFlagTextarea;
    double v = 0;
    double cols = 20;
    double rows = 2;
    if (chain_num(attr_of(n, names, "cols"), &v) && v >= 1 && v <= 200) cols = v;
    if (chain_num(attr_of(n, names, "rows"), &v) && v >= 1 && v <= 100) rows = v;
    b->span = static_cast<uint32_t>(cols) * 65536u + static_cast<uint32_t>(rows);
    bool has_text = false;
    for (Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
      if (c->kind == node::kText && !node::chain_empty(static_cast<node::Text*>(c)->data)) {
        has_text = true;
        break;
      }
    }
    if (!has_text) input_text_attach(b, nullptr, n, names);
    return false;
  }
  if (name_is(n, names, "audio")) {
    if (!has_attr(n, names, "controls")) return false;
    make_replaced(b, 300, 54, 300.0 / 54.0);
    return true;
  }
  if (!(canvas || video || svg || object || embed || iframe || img)) return false;

  double w = 0;
  double h = 0;
  bool w_read = chain_num(attr_of(n, names, "width"), &w);
  bool h_read = chain_num(attr_of(n, names, "height"), &h);
  if (canvas) {
    double nw = positive(w_read, w) ? w : 300;
    double nh = positive(h_read, h) ? h : 150;
    make_replaced(b, nw, nh, nw / nh);
    return true;
  }
  if (video || object || embed || iframe) {
    make_replaced(b, 0, 0, 0);
    return true;
  }
  if (svg) {
    uint32_t vb_atom = names::names_find_bytes(names, "viewBox", 7);
    if (vb_atom == 0) vb_atom = names::names_find_bytes(names, "viewbox", 7);
    double ratio = 0;
    bool vb = viewbox_ratio(attr_chain(n, vb_atom, 0), &ratio);
    if (positive(w_read, w)) b->natural_width = w;
    if (positive(h_read, h)) b->natural_height = h;
    if (vb) b->natural_ratio = ratio;
    if (!w_read && !h_read && vb) b->flags |= box::kFlagRatioOnly;
    b->flags |= box::kFlagSvg | box::kFlagReplaced;
    b->widths_ok = 0;
    return true;
  }
  // img
  if (positive(w_read, w) && positive(h_read, h)) {
    make_replaced(b, w, h, w / h);
    return true;
  }
  return false;
}

bool input_attach(Box* b, Node* element, const Names* names) {
  Chain* type = attr_of(element, names, "type");
  if (type_is(type, "checkbox") || type_is(type, "radio")) {
    make_replaced(b, 13, 13, 1);
    b->flags |= box::kFlagWidget;
    return true;
  }
  double chars = 20;
  if (label_type(type)) {
    Chain* value = attr_of(element, names, "value");
    chars = node::chain_empty(value) ? 6 : static_cast<double>(node::chain_len(value));
  } else {
    double v = 0;
    if (chain_num(attr_of(element, names, "size"), &v) && v >= 1) chars = v;
  }
  double fs = b->style == nullptr ? 16.0 : cascade::style_font_size(b->style);
  make_replaced(b, chars, fs * 1.15, 0);
  b->flags |= box::kFlagInputText | box::kFlagWidget | box::kFlagFieldMeasure;
  if (text_entry_type(type)) b->flags |= box::kFlagTextEntry;
  input_text_attach(b, type, element, names);
  return true;
}

void input_text_attach(Box* b, const Chain* type, Node* element, const Names* names) {
  bool password = type_is(type, "password");
  Chain* text = attr_of(element, names, "value");
  bool placeholder = false;
  if (node::chain_empty(text)) {
    text = attr_of(element, names, "placeholder");
    placeholder = true;
  }
  if (node::chain_empty(text)) return;
  uint32_t colour = 0;
  if (placeholder) {
    const Style* ps = cascade::style_placeholder(b->style);
    if (ps != nullptr) {
      uint32_t c = cascade::style_color(ps, 0);
      if (cascade::style_opacity(ps) <= 0.001 || cascade::style_visibility(ps) != 0 ||
          cascade::style_display(ps) == 3 || (c >> 24) == 0)
        return;
      colour = c;
    }
  } else if (password) {
    Result<Chain> bullets = node::chain_new();
    if (bullets.status != 0) return;
    uint64_t n = node::chain_len(text);
    for (uint64_t i = 0; i < n; ++i) {
      if (node::chain_push(bullets.value, 0x2022) != 0) return;
    }
    text = bullets.value;
  }
  Result<node::Text> t = node::text_new(text);
  if (t.status != 0) return;
  b->form_text = t.value;
  b->placeholder_mark = placeholder ? 1 : 0;
  b->placeholder_colour = colour;
}

bool input_retext(Box* b, Node* element, const Names* names) {
  if ((b->flags & box::kFlagInputText) == 0) return false;
  Chain* type = attr_of(element, names, "type");
  if (label_type(type) || type_is(type, "checkbox") || type_is(type, "radio")) return false;
  b->form_text = nullptr;
  b->placeholder_mark = 0;
  b->placeholder_colour = 0;
  input_text_attach(b, type, element, names);
  return true;
}

}  // namespace build
