// Style change classification: how much of the page an element's new style
// makes the pipeline redo (nothing, a relayout, or a box rebuild), with the
// comparisons of generated content, placeholders and grid records, and the
// small counters that page update and the page pump read.
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_update.h"
#include "css/values/track.h"
#include "layout/flow/document.h"
#include "layout/flow/entry.h"
#include "layout/flow/flow.h"

namespace page {

bool ph_same(const Style* a, const Style* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return a->opacity == b->opacity && a->visibility == b->visibility && a->display == b->display &&
         a->colors[0] == b->colors[0];
}

bool cv_deep_equal(const Cv* a, const Cv* b, uint32_t depth) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || depth >= 13) return false;
  if (a->kind != b->kind || a->flags != b->flags || a->num_a != b->num_a || a->num_b != b->num_b)
    return false;
  if (!node::chain_equal(a->text, b->text) || !node::chain_equal(a->unit, b->unit)) return false;
  uint64_t n = cv::cv_kids_count(a);
  if (n != cv::cv_kids_count(b)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (!cv_deep_equal(cv::cv_kid(a, i), cv::cv_kid(b, i), depth + 1)) return false;
  }
  uint64_t m = cv::cv_extra_count(a);
  if (m != cv::cv_extra_count(b)) return false;
  for (uint64_t i = 0; i < m; ++i) {
    if (!cv_deep_equal(cv::cv_extra(a, i), cv::cv_extra(b, i), depth + 1)) return false;
  }
  return true;
}

uint32_t pseudo_change_kind(const Style* a, const Style* b) {
  if (a == b) return kChangeNone;
  if (a == nullptr || b == nullptr) return kChangeRebuild;
  if (!cv_deep_equal(a->content, b->content, 0)) return kChangeRebuild;
  return style_change_kind(a, b);
}

bool tl_same(const void* pa, const void* pb) {
  const auto* a = static_cast<const track::TrackList*>(pa);
  const auto* b = static_cast<const track::TrackList*>(pb);
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  if (a->auto_start != b->auto_start || a->auto_count != b->auto_count ||
      a->auto_repeat != b->auto_repeat || a->auto_fit != b->auto_fit ||
      a->repeat_count != b->repeat_count || a->repeat_start != b->repeat_start ||
      a->repeat_length != b->repeat_length || a->subgrid != b->subgrid)
    return false;
  uint64_t n = track::tracklist_count(a);
  if (n != track::tracklist_count(b)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    const track::Track* x = track::tracklist_at(a, i);
    const track::Track* y = track::tracklist_at(b, i);
    if (x == y) continue;
    if (x == nullptr || y == nullptr) return false;
    if (x->min_kind != y->min_kind || x->min_value != y->min_value || x->max_kind != y->max_kind ||
        x->max_value != y->max_value || x->min_percent != y->min_percent ||
        x->max_percent != y->max_percent || x->fit_kind != y->fit_kind ||
        x->fit_value != y->fit_value || x->fit_content != y->fit_content)
      return false;
  }
  uint64_t m = track::tracklist_name_count(a);
  if (m != track::tracklist_name_count(b)) return false;
  for (uint64_t i = 0; i < m; ++i) {
    const track::LineName* x = track::tracklist_name_at(a, i);
    const track::LineName* y = track::tracklist_name_at(b, i);
    if (x == y) continue;
    if (x == nullptr || y == nullptr) return false;
    if (x->line != y->line || !node::chain_equal(x->name, y->name)) return false;
  }
  return true;
}

bool am_same(const void* pa, const void* pb) {
  const auto* a = static_cast<const track::AreaMap*>(pa);
  const auto* b = static_cast<const track::AreaMap*>(pb);
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  if (a->rows != b->rows || a->columns != b->columns) return false;
  uint64_t n = a->areas.get() == nullptr ? 0 : rt::gcvec_length(a->areas);
  uint64_t m = b->areas.get() == nullptr ? 0 : rt::gcvec_length(b->areas);
  if (n != m) return false;
  for (uint64_t i = 0; i < n; ++i) {
    const track::Area* x = rt::gcvec_read<track::Area>(a->areas, i);
    const track::Area* y = rt::gcvec_read<track::Area>(b->areas, i);
    if (x == y) continue;
    if (x == nullptr || y == nullptr) return false;
    if (x->row_start != y->row_start || x->row_end != y->row_end ||
        x->column_start != y->column_start || x->column_end != y->column_end ||
        !node::chain_equal(x->name, y->name))
      return false;
  }
  return true;
}

bool gp_same(const void* pa, const void* pb) {
  const auto* a = static_cast<const track::GridPlace*>(pa);
  const auto* b = static_cast<const track::GridPlace*>(pb);
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  for (uint32_t i = 0; i < 4; ++i) {
    const track::GridLine& x = a->lines[i];
    const track::GridLine& y = b->lines[i];
    if (x.kind != y.kind || x.number != y.number || !node::chain_equal(x.name, y.name))
      return false;
  }
  return true;
}

uint32_t style_change_kind(const Style* o, const Style* n) {
  if (o == n) return kChangeNone;
  if (o == nullptr || n == nullptr) return kChangeRebuild;
  if (o->display != n->display || o->position != n->position || o->float_ != n->float_ ||
      o->overflow != n->overflow || o->overflow_x != n->overflow_x ||
      o->overflow_y != n->overflow_y || !(o->font_size == n->font_size) ||
      !ph_same(o->placeholder_style, n->placeholder_style) || o->contain != n->contain ||
      o->container_type != n->container_type)
    return kChangeRebuild;
  uint32_t before = pseudo_change_kind(o->before_style, n->before_style);
  uint32_t after = pseudo_change_kind(o->after_style, n->after_style);
  if (before == kChangeRebuild || after == kChangeRebuild) return kChangeRebuild;
  if (before == kChangeRelayout || after == kChangeRelayout) return kChangeRelayout;
  bool differ = o->text_transform != n->text_transform || !(o->letter_spacing == n->letter_spacing);
  for (uint32_t i = 0; i < cascade::kLengthSlots && !differ; ++i) {
    differ = !(o->lengths[i] == n->lengths[i]) || o->units[i] != n->units[i] ||
             !(o->pcts[i] == n->pcts[i]);
  }
  for (uint32_t i = 0; i < 4 && !differ; ++i) differ = o->border_styles[i] != n->border_styles[i];
  for (uint32_t i = 0; i < 16 && !differ; ++i) differ = o->families[i] != n->families[i];
  differ = differ || o->generic != n->generic || o->weight != n->weight ||
           o->font_style != n->font_style || o->clear != n->clear ||
           o->box_sizing != n->box_sizing || o->text_align != n->text_align ||
           o->vertical_align != n->vertical_align || o->white_space != n->white_space ||
           o->flex_direction != n->flex_direction || o->flex_wrap != n->flex_wrap ||
           !(o->flex_grow == n->flex_grow) || !(o->flex_shrink == n->flex_shrink) ||
           !(o->order == n->order) || o->justify_content != n->justify_content ||
           o->align_items != n->align_items || o->align_self != n->align_self ||
           o->align_content != n->align_content || o->justify_items != n->justify_items ||
           o->justify_self != n->justify_self || !(o->aspect_ratio == n->aspect_ratio) ||
           o->aspect_ratio_auto != n->aspect_ratio_auto || o->margin_trim != n->margin_trim ||
           o->list_style != n->list_style || o->grid_flow != n->grid_flow ||
           o->table_layout != n->table_layout || o->border_collapse != n->border_collapse ||
           o->caption_side != n->caption_side || o->empty_cells != n->empty_cells;
  if (differ) return kChangeRelayout;
  if (!tl_same(o->grid_columns, n->grid_columns) || !tl_same(o->grid_rows, n->grid_rows) ||
      !tl_same(o->grid_auto_columns, n->grid_auto_columns) ||
      !tl_same(o->grid_auto_rows, n->grid_auto_rows) || !am_same(o->grid_areas, n->grid_areas) ||
      !gp_same(o->grid_place, n->grid_place))
    return kChangeRelayout;
  return kChangeNone;
}

uint64_t page_om_hits() {
  return upd_state.om_hits;
}
uint32_t page_upd_sheet() {
  return upd_state.sheet_change;
}
bool page_sheet_refused() {
  return upd_state.refused != 0 && state.relayout_possible != 0;
}
uint64_t page_fl_t_items() {
  return flow::fl_t_items();
}
uint64_t page_fl_rufe() {
  return flow::fl_rufe();
}

}  // namespace page
