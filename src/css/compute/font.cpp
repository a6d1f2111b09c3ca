// The font, transform and animation stage of compute_style: font family,
// weight and style, text-decoration and the list-style type (all
// inherited), transform and transform-origin, the transition longhands, and
// the record of the element's animation and transition declarations.
#include "css/values/font.h"

#include "css/compute/compute.h"
#include "css/compute/stage_internal.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/values/transform.h"
#include "css/values/values.h"

namespace cascade {

using namespace cstage;

namespace {

constexpr uint32_t kKwInherit = 1;
constexpr uint32_t kKwInitial = 2;

// The properties an AnimDecls record holds, in its slot order.
constexpr uint32_t kAnimIds[kAnimProps] = {kPropTransitionProperty,
                                           kPropTransitionDuration,
                                           kPropTransitionDelay,
                                           kPropTransitionTimingFunction,
                                           kPropAnimationName,
                                           kPropAnimationDuration,
                                           kPropAnimationTimingFunction,
                                           kPropAnimationDelay,
                                           kPropAnimationIterationCount,
                                           kPropAnimationDirection,
                                           kPropAnimationFillMode,
                                           kPropAnimationPlayState,
                                           kPropAnimation};

void compute_fonts(const WinnerTable* w, Style* s, const Style* parent) {
  for (uint32_t i = 0; i < 16; ++i) s->families[i] = parent->families[i];
  s->generic = parent->generic;
  s->weight = parent->weight;
  s->font_style = parent->font_style;
  s->decoration = parent->decoration;
  s->list_style = parent->list_style;

  if (Decl* d = win_decl_of(w, kPropFontFamily)) {
    uint32_t kind = keyword_kind(first_value(d));
    if (kind == kKwInitial) {
      for (uint32_t i = 0; i < 16; ++i) s->families[i] = 0;
      s->generic = 9;
    } else if (kind == 0) {
      value_font_family(d->value, s);
    }
  }

  if (Cv* v = win_first(w, kPropFontWeight)) {
    uint32_t kind = keyword_kind(v);
    uint32_t weight = 400;
    if (kind == kKwInitial) {
      s->weight = 400;
    } else if (kind != kKwInherit && value_font_weight(v, parent->weight, &weight)) {
      s->weight = weight;
    }
  }

  if (Cv* v = win_first(w, kPropFontStyle)) {
    uint32_t kind = keyword_kind(v);
    uint32_t style = 0;
    if (kind == kKwInitial) {
      s->font_style = 0;
    } else if (kind != kKwInherit && value_font_style(v, &style)) {
      s->font_style = style;
    }
  }

  if (Decl* d = win_decl_of(w, kPropTextDecoration)) {
    uint32_t kind = keyword_kind(first_value(d));
    uint32_t bits = 0;
    if (kind == kKwInitial) {
      s->decoration = 0;
    } else if (kind != kKwInherit && value_decoration(d->value, &bits)) {
      s->decoration = bits;
    }
  }

  // list-style shares the id: its position and image words are skipped,
  // the first item that names a marker type decides.
  if (Decl* d = win_decl_of(w, kPropListStyleType)) {
    uint32_t kind = keyword_kind(first_value(d));
    if (kind == kKwInitial) {
      s->list_style = 1;
    } else if (kind != kKwInherit) {
      for (uint64_t i = 0, n = non_ws_count(d->value); i < n; ++i) {
        uint32_t code = 0;
        if (value_list_style(non_ws_at(d->value, i), &code)) {
          s->list_style = code;
          break;
        }
      }
    }
  }
}

void compute_transform(const WinnerTable* w, Style* s, const Style* parent, double fs, double rem) {
  if (Decl* d = win_decl_of(w, kPropTransform)) {
    uint32_t kind = keyword_kind(first_value(d));
    if (kind == kKwInherit) {
      // The parent's operations are shared, not copied.
      s->tx_side = parent->tx_side.get();
      s->transform_count = parent->transform_count;
      s->has_transform = parent->has_transform;
    } else if (kind != kKwInitial && !value_transform(d->value, s, fs, rem)) {
      s->transform_count = 0;
      s->has_transform = 0;
    }
  }
  if (Cv* v = win_whole(w, kPropTransformOrigin)) value_transform_origin(v, s, fs, rem);
}

uint32_t collect_anim_decls(const WinnerTable* w, Style* s) {
  bool any = false;
  for (uint32_t id : kAnimIds) {
    if (win_decl_of(w, id) != nullptr) {
      any = true;
      break;
    }
  }
  if (!any) return 0;
  Result<AnimDecls> made = animdecls_new();
  if (made.status != 0) return made.status;
  AnimDecls* a = made.value;
  for (uint32_t j = 0; j < kAnimProps; ++j) {
    a->decls[j] = win_decl_of(w, kAnimIds[j]);
    a->orders[j] = w->win_order[kAnimIds[j]];
  }
  s->anim_decls = a;
  return 0;
}

}  // namespace

uint32_t compute_css2(const WinnerTable* w, Style* s, const Style* parent, double fs, double rem) {
  compute_fonts(w, s, parent);
  compute_transform(w, s, parent, fs, rem);

  uint32_t status = collect_anim_decls(w, s);
  if (status != 0) return status;

  if (Cv* v = win_whole(w, kPropTransitionProperty)) value_transition(v, s);
  if (Cv* v = win_first(w, kPropTransitionDuration)) {
    double t = 0;
    if (value_time(v, &t)) s->transition_duration = t;
  }
  if (Cv* v = win_first(w, kPropTransitionDelay)) {
    double t = 0;
    if (value_time(v, &t)) s->transition_delay = t;
  }
  if (Cv* v = win_first(w, kPropTransitionTimingFunction)) {
    uint32_t code = 1;
    if (value_timing(v, s, &code)) s->transition_timing = code;
  }
  return 0;
}

}  // namespace cascade
