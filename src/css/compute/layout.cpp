// The layout stage of compute_style: grid templates, auto tracks, auto flow
// and item placement; the gaps and the border spacing; justify-items and
// justify-self; and the table properties.
#include "css/compute/compute.h"
#include "css/compute/stage_internal.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/values/grid.h"
#include "css/values/values.h"

namespace cascade {

using namespace cstage;

namespace {

constexpr uint32_t kKwInherit = 1;
constexpr uint32_t kKwInitial = 2;

// grid-template-columns and -rows: inherit shares the parent's list,
// initial leaves none, anything else is read (null when rejected).
uint32_t template_row(const WinnerTable* w, uint32_t id, gc::Field<void>* field, void* parent_value,
                      double fs, double rem) {
  Decl* d = win_decl_of(w, id);
  if (d == nullptr) return 0;
  uint32_t kind = keyword_kind(first_value(d));
  if (kind == kKwInherit) {
    *field = parent_value;
    return 0;
  }
  if (kind == kKwInitial) return 0;
  Result<track::TrackList> r = parse_track_list(d->value, fs, rem);
  if (r.status != 0) return r.status;
  *field = r.value;
  return 0;
}

uint32_t auto_tracks(const WinnerTable* w, uint32_t id, gc::Field<void>* field, double fs,
                     double rem) {
  Cv* v = win_whole(w, id);
  if (v == nullptr) return 0;
  Result<track::TrackList> r = parse_track_list(v, fs, rem);
  if (r.status != 0) return r.status;
  *field = r.value;
  return 0;
}

uint32_t compute_grid_place(const WinnerTable* w, Style* s) {
  bool any = false;
  for (uint32_t i = 0; i < 4; ++i) any = any || win_decl_of(w, kPropGridColumnStart + i) != nullptr;
  if (!any) return 0;
  Result<track::GridPlace> made = track::gridplace_new();
  if (made.status != 0) return made.status;
  track::GridPlace* place = made.value;
  for (uint32_t i = 0; i < 4; ++i) {
    Cv* v = win_whole(w, kPropGridColumnStart + i);
    if (v == nullptr) continue;
    uint32_t kind = 0;
    double number = 0;
    Chain* name = nullptr;
    if (parse_grid_line(v, &kind, &number, &name)) {
      place->lines[i].kind = static_cast<int32_t>(kind);
      place->lines[i].number = number;
      place->lines[i].name = name;
    }
  }
  s->grid_place = place;
  return 0;
}

void gap_row(const WinnerTable* w, uint32_t id, uint32_t slot, Style* s, const Style* parent,
             double fs, double rem) {
  Decl* d = win_decl_of(w, id);
  if (d == nullptr) return;
  Cv* v = first_value(d);
  uint32_t kind = keyword_kind(v);
  if (kind == kKwInherit) {
    s->lengths[slot] = parent->lengths[slot];
    s->pcts[slot] = parent->pcts[slot];
    s->units[slot] = parent->units[slot];
    return;
  }
  double value = 0;
  uint32_t unit = kUnitPx;
  if (kind != kKwInitial && !is_word(v, "normal")) {
    if (!parse_length(v, &value, &unit, fs, rem)) return;
    if (!(value >= 0)) value = 0;
  }
  s->lengths[slot] = value;
  s->pcts[slot] = 0;
  s->units[slot] = unit;
}

// justify-items and justify-self: the two-word forms, a single alignment
// keyword, or "legacy".
bool justify_value(const Decl* d, uint32_t* out) {
  Cv* v = first_value(d);
  if (value_align_pair(d, out) || value_align_items(v, out)) return true;
  if (is_word(v, "legacy")) {
    *out = 7;
    return true;
  }
  return false;
}

}  // namespace

uint32_t compute_layout2(const WinnerTable* w, Style* s, const Style* parent, double fs,
                         double rem) {
  uint32_t status = template_row(w, kPropGridTemplateColumns, &s->grid_columns,
                                 parent->grid_columns.get(), fs, rem);
  if (status != 0) return status;
  status = template_row(w, kPropGridTemplateRows, &s->grid_rows, parent->grid_rows.get(), fs, rem);
  if (status != 0) return status;

  if (Decl* d = win_decl_of(w, kPropGridTemplateAreas)) {
    uint32_t kind = keyword_kind(first_value(d));
    if (kind == kKwInherit) {
      s->grid_areas = parent->grid_areas.get();
    } else if (kind != kKwInitial) {
      Result<track::AreaMap> r = parse_grid_areas(d->value);
      if (r.status != 0) return r.status;
      s->grid_areas = r.value;
    }
  }

  status = auto_tracks(w, kPropGridAutoColumns, &s->grid_auto_columns, fs, rem);
  if (status != 0) return status;
  status = auto_tracks(w, kPropGridAutoRows, &s->grid_auto_rows, fs, rem);
  if (status != 0) return status;

  if (Cv* v = win_whole(w, kPropGridAutoFlow)) {
    uint32_t code = 0;
    if (value_grid_flow(v, &code)) s->grid_flow = code;
  }

  status = compute_grid_place(w, s);
  if (status != 0) return status;

  gap_row(w, kPropRowGap, 24, s, parent, fs, rem);
  gap_row(w, kPropColumnGap, 25, s, parent, fs, rem);
  gap_row(w, kPropBorderSpacingH, 26, s, parent, fs, rem);
  gap_row(w, kPropBorderSpacingV, 27, s, parent, fs, rem);
  // Border spacing is inherited.
  if (win_decl_of(w, kPropBorderSpacingH) == nullptr) {
    for (uint32_t slot = 26; slot <= 27; ++slot) {
      s->lengths[slot] = parent->lengths[slot];
      s->pcts[slot] = parent->pcts[slot];
      s->units[slot] = parent->units[slot];
    }
  }

  if (Decl* d = win_decl_of(w, kPropJustifyItems)) {
    uint32_t code = 7;
    if (justify_value(d, &code)) s->justify_items = code;
  }
  if (Decl* d = win_decl_of(w, kPropJustifySelf)) {
    uint32_t code = 0;
    if (is_word(first_value(d), "auto")) {
      s->justify_self = 0;
    } else if (justify_value(d, &code)) {
      s->justify_self = code;
    }
  }

  s->border_collapse = parent->border_collapse;
  s->caption_side = parent->caption_side;
  s->empty_cells = parent->empty_cells;
  uint32_t code = 0;
  if (value_table_layout(win_first(w, kPropTableLayout), &code)) s->table_layout = code;
  if (value_border_collapse(win_first(w, kPropBorderCollapse), &code)) s->border_collapse = code;
  if (Cv* v = win_first(w, kPropCaptionSide)) {
    if (is_word(v, "top")) {
      s->caption_side = 0;
    } else if (is_word(v, "bottom")) {
      s->caption_side = 1;
    }
  }
  if (Cv* v = win_first(w, kPropEmptyCells)) {
    if (is_word(v, "show")) {
      s->empty_cells = 0;
    } else if (is_word(v, "hide")) {
      s->empty_cells = 1;
    }
  }
  return 0;
}

}  // namespace cascade
