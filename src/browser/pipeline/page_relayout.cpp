// Relayout of the kept page for a new viewport without restyling, the
// container-query settle, box counts, the scroll height of a laid-out page
// and the marks of the link elements that came from the parser.
#include "breath/breath.h"
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_images.h"
#include "browser/pipeline/standin_update.h"
#include "css/cascade/restyle.h"
#include "css/queries/container.h"
#include "css/style/containers.h"
#include "layout/box/stamp.h"
#include "layout/build/build.h"
#include "layout/flow/document.h"
#include "layout/flow/entry.h"
#include "layout/stack/stack.h"

namespace page {

namespace {

bool near(double a, double b) {
  double d = a - b;
  return d <= 0.001 && d >= -0.001;
}

}  // namespace

bool page_relayout(driver::ParseRun* driver, FontSet* fonts, images::ImageStore* images,
                   double* scroll_height, Box** root_out, rt::GcVec** paint_context,
                   uint32_t* area_atom, uint64_t* box_count, double width, double height) {
  images::media_size[0] = med_w(width);
  images::media_size[1] = med_h(height);
  for (uint64_t i = 0; i < kTimes; ++i) state.time_us[i] = 0;
  state.relayout_reason = 1;
  if (state.relayout_possible == 0) return false;
  state.relayout_reason = 2;
  Node* doc = page_kept_doc();
  rt::GcMap* styles = page_kept_styles();
  if (state.kept == nullptr || doc == nullptr || styles == nullptr) return false;
  state.relayout_reason = 3;
  if (!(state.kept_width > 0) || !near(width, state.kept_width) ||
      !near(height, state.kept_height)) {
    MediaKey key;
    media_key(&key, med_w(width), med_h(height));
    if (!cascade::med_equal(static_cast<rt::GcVec*>(kld(kKeptMedia)), state.kept_media_bits,
                            state.kept_media_n, &key))
      return false;
  }
  state.relayout_reason = 4;
  env_read();
  page_scheiben_an(state.slice_budget_us);
  uint64_t t0 = now_us();
  state.last_breath_us = t0;
  trace_line('A', t0, kPhaseLayout, 0);
  state.phase = kPhaseLayout;
  trace_line('F', t0, kPhaseLayout, 0);
  place_set(6);
  names::Names* names = driver::run_names(driver);
  Box* root = page_kept_root();
  bool kept_tree = root != nullptr;
  if (root == nullptr) {
    bx_note(1);
    box::Result<Box> r =
        build::build_document(doc, styles, static_cast<Style*>(kld(kKeptInitial)), names);
    root = r.status == 0 ? r.value : nullptr;
  }
  breath_slice();
  place_set(8);
  state.time_us[3] = now_us() - t0;
  if (root == nullptr) return false;
  state.relayout_reason = 5;
  uint64_t t1 = now_us();
  images::styles_map = styles;
  uint64_t out_word = 0;
  images::attach_images(root, images, names, &out_word);
  images::styles_map = nullptr;
  box::box_stamp_font(root, reinterpret_cast<uint64_t>(fonts));
  box::box_stamp_alpha(root, 1.0);
  state.time_us[6] = now_us() - t1;
  breath_slice();
  bool skip = kept_tree && state.kept_width > 0 && near(width, state.kept_width) &&
              near(height, state.kept_height) && state.flow_force == 0;
  state.flow_force = 0;
  uint64_t t2 = now_us();
  if (skip) {
    state.kept_width = width;
    state.kept_height = height;
  } else {
    if (kept_tree) box::reset_box_geometry(root);
    uint32_t layout_status = flow::layout_document(root, width, height);
    ++state.layout_gen;
    if (layout_status == 0) {
      state.kept_width = width;
      state.kept_height = height;
    }
  }
  state.time_us[4] = now_us() - t2;
  uint64_t t3 = now_us();
  box::box_stamp_transform(root, box::kIdentity);
  box::box_stamp_clip2(root, box::kNoClipRect, box::kNoClipRect, box::kNoClipRect);
  images::collect_pending(root, images, names, 1e9);
  state.time_us[6] += now_us() - t3;
  *scroll_height = roll_height(root, height);
  *root_out = root;
  breath_slice();
  uint64_t t4 = now_us();
  rt::VecResult v = rt::gcvec_new();
  if (v.status == 0 && stack::paint_context(root, v.vec) == 0) *paint_context = v.vec;
  state.time_us[5] = now_us() - t4;
  *area_atom = names::names_of_bytes(names, "area", 4);
  hit::target_atom = names::names_of_bytes(names, "target", 6);
  *box_count = count_boxes(root);
  kst(kKeptRoot, root);
  state.number[0] = 0;
  stretch_close(now_us(), true);
  sum_drag(true);
  return true;
}

bool page_cq_settle(Box* root) {
  if (container::cq_state.rule_count == 0 && !container::cq_units_seen()) return false;
  if (root == nullptr) return false;
  container::cq_meas_begin();
  cq_measure_walk(root);
  return container::cq_settle();
}

void cq_measure_walk(Box* b) {
  if (b == nullptr) return;
  const Style* s = b->style;
  if (s != nullptr && s->container_type != 0 && b->node != nullptr) {
    double inline_size =
        b->w - b->border_left - b->border_right - b->padding_left - b->padding_right;
    double block_size =
        b->h - b->border_top - b->border_bottom - b->padding_top - b->padding_bottom;
    container::cq_meas_add(b->node, s->container_type, inline_size, block_size, s->container_name0,
                           s->container_name1);
  }
  for (uint64_t i = 0; i < box::box_kids(b); ++i) cq_measure_walk(box::box_kid(b, i));
}

void page_cq_reset() {
  container::cq_reset();
}

uint64_t count_boxes(const Box* b) {
  if (b == nullptr) return 0;
  uint64_t n = 1;
  for (uint64_t i = 0; i < box::box_kids(b); ++i) n += count_boxes(box::box_kid(b, i));
  return n;
}

// ---------------------------------------------------------------------------
// Scroll height and parsed link marks
// ---------------------------------------------------------------------------

double roll_height(const Box* root, double minimum) {
  breath::breath_tick_s(14);
  if (root == nullptr) return minimum;
  double h = root->h > minimum ? root->h : minimum;
  double e = box_bottom_edge(root);
  return e > h ? e : h;
}

double box_bottom_edge(const Box* b) {
  if (b == nullptr) return 0;
  if (b->style.get() != nullptr && b->style->position == 3) return 0;
  double e = b->y + b->h;
  if (e > b->clip_y1) e = b->clip_y1;
  for (uint64_t i = 0; i < box::box_kids(b); ++i) {
    double k = box_bottom_edge(box::box_kid(b, i));
    if (k > e) e = k;
  }
  return e;
}

void mark_static_left(Node* document, uint64_t flag) {
  node::static_link_clear();
  if (flag == 0 || document == nullptr) return;
  uint64_t visited = 0;
  for (Node* n = document; n != nullptr && visited < 200000; n = next_in_order(n, document)) {
    ++visited;
    if (node::elem_name(n) == names::kAtomLink) node::static_link_mark(n);
  }
}

}  // namespace page
