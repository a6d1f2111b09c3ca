// The text stage of compute_style: the inherited text properties
// text-transform, letter-spacing, text-wrap, cursor and pointer-events, the
// generated content value, border-image, scrollbar-gutter, and the
// containment word (contain, isolation, content-visibility, container-type)
// with the container names.
#include "css/compute/compute.h"
#include "css/compute/stage_internal.h"
#include "css/queries/container.h"
#include "css/style/containers.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/values/calc.h"
#include "css/values/cursor.h"
#include "css/values/gradient.h"
#include "css/values/image.h"
#include "css/values/values.h"

namespace cascade {

using namespace cstage;

namespace {

constexpr uint32_t kKwInitial = 2;

constexpr uint32_t kContainSize = 1;
constexpr uint32_t kContainInlineSize = 2;
constexpr uint32_t kContainStyle = 16;
constexpr uint32_t kContainIsolate = 32;

uint32_t compute_border_image(const WinnerTable* w, Style* s, double rem) {
  s->border_image = nullptr;
  s->border_image_slice = 0;
  Cv* value = win_whole(w, kPropBorderImage);
  if (value == nullptr) return 0;
  for (uint64_t i = 0, n = value_count(value); i < n; ++i) {
    Cv* item = value_at(value, i);
    if (is_gradient_function(item)) {
      if (s->border_image.get() != nullptr) continue;
      Result<Style> holder = style_new();
      if (holder.status != 0) return holder.status;
      parse_gradient(item, holder.value, s->font_size, rem);
      if (holder.value->gradient_kind != 0) s->border_image = holder.value;
    } else if (tk_number(item) && s->border_image.get() != nullptr && s->border_image_slice == 0) {
      s->border_image_slice = number_of(item);
    }
  }
  return 0;
}

void compute_containment(const WinnerTable* w, Style* s) {
  if (Decl* d = win_decl_of(w, kPropScrollbarGutter)) {
    if (is_word(first_value(d), "stable")) {
      s->scrollbar_gutter = 1;
      for (uint64_t i = 0, n = non_ws_count(d->value); i < n; ++i) {
        if (is_word(non_ws_at(d->value, i), "both-edges")) s->scrollbar_gutter = 2;
      }
    }
  }

  if (Cv* v = win_first(w, kPropContainerType)) {
    if (is_word(v, "inline-size")) {
      s->container_type = 1;
    } else if (is_word(v, "size")) {
      s->container_type = 2;
    }
  }

  if (Cv* v = win_whole(w, kPropContain)) s->contain = contain_bits(v);
  if (is_word(win_first(w, kPropIsolation), "isolate")) s->contain |= kContainIsolate;
  if (Cv* v = win_first(w, kPropContentVisibility)) {
    if (is_word(v, "hidden")) {
      s->contain |= 29;
    } else if (is_word(v, "auto")) {
      s->contain |= 28;
    }
  }

  // A query container contains its size in the queried axes and its style.
  if (!container::cq_dbg(container::kDbgNoContain)) {
    if (s->container_type == 1) s->contain |= kContainInlineSize | kContainStyle;
    if (s->container_type == 2) s->contain |= kContainSize | kContainStyle;
  }

  if (Cv* value = win_whole(w, kPropContainerName)) {
    uint32_t taken = 0;
    for (uint64_t i = 0, n = value_count(value); i < n && taken < 2; ++i) {
      Cv* item = value_at(value, i);
      if (!tk_ident(item) || is_ident_none(item)) continue;
      uint64_t hash = container::cq_name_hash(item->text);
      if (taken == 0) {
        s->container_name0 = hash;
      } else {
        s->container_name1 = hash;
      }
      ++taken;
    }
  }
}

}  // namespace

uint32_t compute_leap_text(const WinnerTable* w, Style* s, const Style* parent, double rem) {
  s->text_transform = parent->text_transform;
  s->letter_spacing = parent->letter_spacing;
  s->text_wrap = parent->text_wrap;
  s->cursor = parent->cursor;
  cursor_compute(w, s);
  s->pointer_events = parent->pointer_events;
  pevents_compute(w, s);

  // text-transform inherits, so unset, revert and revert-layer keep the
  // inherited value.
  if (Cv* v = win_first(w, kPropTextTransform)) {
    uint32_t kind = keyword_kind(v);
    if (kind == kKwInitial || is_word(v, "none")) {
      s->text_transform = 0;
    } else if (kind != 0) {
      // inherit and the other CSS-wide keywords keep the copy.
    } else if (is_word(v, "uppercase")) {
      s->text_transform = 1;
    } else if (is_word(v, "lowercase")) {
      s->text_transform = 2;
    } else if (is_word(v, "capitalize")) {
      s->text_transform = 3;
    }
  }

  uint32_t status = compute_border_image(w, s, rem);
  if (status != 0) return status;

  compute_containment(w, s);

  if (Cv* v = win_first(w, kPropTextWrap)) {
    if (is_word(v, "balance")) {
      s->text_wrap = 1;
    } else if (is_word(v, "pretty")) {
      s->text_wrap = 2;
    } else if (is_word(v, "nowrap")) {
      s->text_wrap = 3;
    } else if (is_word(v, "wrap") || is_word(v, "auto") || is_word(v, "stable")) {
      s->text_wrap = 0;
    }
  }

  if (Cv* v = win_first(w, kPropLetterSpacing)) {
    uint32_t kind = keyword_kind(v);
    if (kind == kKwInitial || is_word(v, "normal")) {
      s->letter_spacing = 0;
    } else if (kind == 0) {
      double value = 0, pct = 0;
      uint32_t unit = 0;
      if (parse_length_full(v, &value, &pct, &unit, s->font_size, rem)) {
        if (unit == kUnitPx) {
          s->letter_spacing = value;
        } else if (unit == kUnitPercent) {
          s->letter_spacing = value * s->font_size / 100;
        }
      }
    }
  }

  s->content = nullptr;
  if (Decl* d = win_decl_of(w, kPropContent)) {
    Cv* v = first_value(d);
    if (keyword_kind(v) == 0 && !is_word(v, "none") && !is_word(v, "normal"))
      s->content = d->value.get();
  }
  return 0;
}

}  // namespace cascade
