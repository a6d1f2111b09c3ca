#include "css/cascade_rules_compute.h"

#include "css/container.h"
#include "css/tok.h"

namespace cascade {

// Value readers of the CSS values.
bool value_display(const Cv* value, uint32_t* out);
bool value_white_space(const Cv* value, uint32_t* out);
bool value_text_align(const Cv* value, uint32_t* out);
bool value_overflow(const Cv* value, uint32_t* out);
bool parse_length(const Cv* value, double* out_value, uint32_t* out_unit, double em, double rem);
bool parse_length_full(const Cv* value, double* out_value, double* out_second, uint32_t* out_unit, double em,
                       double rem);

namespace {

enum Prop : uint32_t {
  kDisplay = 0,
  kColor = 1,
  kFontSize = 2,
  kWidth = 15,
  kHeight = 16,
  kOverflowX = 39,
  kTextAlign = 40,
  kWhiteSpace = 42,
  kContent = 115,
  kOverflowY = 133,
  kContainerType = 134,
  kContainerName = 135,
};

Cv* item(const WinnerTable* w, uint32_t p) {
  const Decl* d = w->win_decl[p];
  return d == nullptr ? nullptr : non_ws_at(d->value, 0);
}

// 1 inherit, 2 initial, 3 unset, 4 revert, 5 revert-layer, else 0.
uint32_t wide(const WinnerTable* w, uint32_t p) { return static_cast<uint32_t>(keyword_kind(item(w, p))); }

void length_slot(const WinnerTable* w, Style* s, const Style* parent, uint32_t p, double em, double rem) {
  uint32_t slot = p - 3;
  Cv* v = item(w, p);
  if (v == nullptr) return;
  if (wide(w, p) == 1) {
    s->lengths[slot] = parent->lengths[slot];
    s->units[slot] = parent->units[slot];
    s->pcts[slot] = parent->pcts[slot];
    return;
  }
  double value = 0, second = 0;
  uint32_t unit = 0;
  if (is_ident_word(v, "auto", 4)) {
    s->lengths[slot] = 0;
    s->units[slot] = kUnitAuto;
  } else if (parse_length_full(v, &value, &second, &unit, em, rem)) {
    s->lengths[slot] = value;
    s->units[slot] = unit;
    s->pcts[slot] = second;
  }
}

}  // namespace

Result<Style> compute_style(const WinnerTable* w, const Style* parent) {
  Result<Style> r = style_initial();
  if (r.status != 0) return r;
  Style* s = r.value;
  Result<Style> init{0, nullptr};
  if (parent == nullptr) {
    init = style_initial();
    if (init.status != 0) return init;
    parent = init.value;
  }
  double rem = computing_root != 0 ? 16 : root_font_size;
  // Inherited fields first.
  s->colors[0] = parent->colors[0];
  s->font_size = parent->font_size;
  s->white_space = parent->white_space;
  s->text_align = parent->text_align;
  s->vars = parent->vars.get();

  Cv* v = item(w, kFontSize);
  if (v != nullptr && wide(w, kFontSize) == 0) {
    double px = 0, second = 0;
    uint32_t unit = 0;
    if (parse_length_full(v, &px, &second, &unit, parent->font_size, rem) && unit == 0 && px >= 0) {
      s->font_size = px;
    } else if (unit == 1) {
      s->font_size = parent->font_size * px / 100;
    }
  }
  if (computing_root != 0) root_fs_set(s->font_size);
  double em = s->font_size;

  uint32_t code = 0;
  v = item(w, kDisplay);
  if (wide(w, kDisplay) == 1) s->display = parent->display;
  else if (v != nullptr && value_display(v, &code)) s->display = code;
  v = item(w, kColor);
  if (v != nullptr && wide(w, kColor) == 0) parse_color_value(v, &s->colors[0]);
  v = item(w, kWhiteSpace);
  if (v != nullptr && value_white_space(v, &code)) s->white_space = code;
  else if (wide(w, kWhiteSpace) == 2) s->white_space = 0;
  v = item(w, kTextAlign);
  if (v != nullptr && value_text_align(v, &code)) s->text_align = code;
  v = item(w, kOverflowX);
  if (v != nullptr && value_overflow(v, &code)) style_set_overflow_x(s, code);
  v = item(w, kOverflowY);
  if (v != nullptr && value_overflow(v, &code)) style_set_overflow_y(s, code);
  length_slot(w, s, parent, kWidth, em, rem);
  length_slot(w, s, parent, kHeight, em, rem);

  const Decl* content = w->win_decl[kContent];
  if (content != nullptr && wide(w, kContent) == 0 && !is_ident_word(item(w, kContent), "none", 4) &&
      !is_ident_word(item(w, kContent), "normal", 6)) {
    s->content = content->value.get();
  }
  v = item(w, kContainerType);
  if (is_ident_word(v, "inline-size", 11)) s->container_type = 1;
  else if (is_ident_word(v, "size", 4)) s->container_type = 2;
  const Decl* names = w->win_decl[kContainerName];
  if (names != nullptr) {
    uint32_t got = 0;
    for (uint64_t i = 0; got < 2; ++i) {
      const Cv* n = non_ws_at(names->value, i);
      if (n == nullptr) break;
      if (n->kind != tok::kIdent || is_ident_word(n, "none", 4)) continue;
      uint64_t h = container::cq_name_hash(n->text);
      if (got == 0) s->container_name0 = h;
      else s->container_name1 = h;
      ++got;
    }
  }
  return r;
}

}  // namespace cascade
