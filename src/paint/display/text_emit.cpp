// Text emission: the text runs of one block box become a text-shadow copy
// and the text command each, then their underline, line-through and
// overline rectangles, with adjacent runs' decorations merged; runs that
// overflow with text-overflow: ellipsis, and the last run kept by a line
// clamp, are replaced by runs that end in U+2026.
#include "css/style/style.h"
#include "layout/box/font.h"
#include "paint/display/display_internal.h"

namespace display {

namespace {

constexpr uint32_t kEllipsis = 0x2026;
constexpr int64_t kRunMax = 0x7FFFFFFF;

int64_t run_length(const TextRun* r) {
  return static_cast<int64_t>(r->end) - r->start;
}

bool in_filter(const rt::GcVec* filter, const Box* b) {
  uint64_t n = rt::gcvec_length(filter);
  for (uint64_t i = 0; i < n; ++i) {
    if (rt::gcvec_read<Box>(filter, i) == b) return true;
  }
  return false;
}

// The text node whose chain holds a text box's text, or null.
node::Text* text_node_of(const Box* b) {
  if (b == nullptr) return nullptr;
  node::Node* n = b->node;
  if (n == nullptr || n->kind != node::kText) return nullptr;
  return static_cast<node::Text*>(n);
}

// Builds the replacement run: the run's code points that fit before the
// limit (strictly, pen + advance + ellipsis <= limit), then U+2026.
Result<TextRun> ellipsis_from(const TextRun* run, node::Text* text, double limit) {
  Style* s = run->style;
  const Box* rb = run->box;
  box::FontSet* set = box::box_font_set(rb);
  box::FontReq req = box::font_req(s);
  double fs = s == nullptr ? 0 : s->font_size;
  double e = box::font_advance_rq(set, &req, s, kEllipsis, fs);
  Result<node::Chain> ch = node::chain_new();
  if (ch.status != 0) return {ch.status, nullptr};
  double pen = run->x;
  int64_t kept = 0;
  int64_t len = run_length(run);
  if (run->start >= 0 && len > 0) {
    node::ChainReader rd;
    node::run_start(&rd, text->data);
    uint64_t total = node::chain_len(text->data);
    uint64_t start = static_cast<uint64_t>(run->start);
    for (uint64_t i = 0; i < start && i < total; ++i) node::run_char(&rd);
    for (int64_t i = 0; i < len && start + static_cast<uint64_t>(i) < total && kept < kRunMax - 1;
         ++i) {
      uint32_t cp = node::run_char(&rd);
      double a = box::font_advance_rq(set, &req, s, cp, fs);
      if (pen + a + e > limit) break;
      uint32_t st = node::chain_push(ch.value, cp);
      if (st != 0) return {st, nullptr};
      pen += a;
      ++kept;
    }
  }
  uint32_t st = node::chain_push(ch.value, kEllipsis);
  if (st != 0) return {st, nullptr};
  Result<node::Text> t = node::text_new(ch.value);
  if (t.status != 0) return {t.status, nullptr};
  // Detached: the parent link lets the painter find the element, but the
  // node is not among the parent's children.
  t.value->parent = text->parent.get();
  Result<Box> nb = box::box_new(box::kTextBox, s, t.value);
  if (nb.status != 0) return {nb.status, nullptr};
  nb.value->fonts = rb->fonts;
  Result<TextRun> nr = box::textrun_new(nb.value, s);
  if (nr.status != 0) return nr;
  nr.value->start = 0;
  nr.value->end = static_cast<int32_t>(kept + 1);
  nr.value->x = run->x;
  nr.value->y = run->y;
  nr.value->w = (pen - run->x) + e;
  return nr;
}

uint32_t decoration(DisplayList* list, Box* block, const TextRun* run, double x, double y, double w,
                    double t) {
  Result<Cmd> r = cmd_new(kCmdRect);
  if (r.status != 0) return r.status;
  Cmd* c = r.value;
  c->x = x;
  c->y = y;
  c->w = w;
  c->h = t;
  c->color = run->style->colors[0];
  c->opacity = block->alpha;
  set_clip_inner(c, block);
  return dl_append(list, c);
}

}  // namespace

bool line_in_band(const TextRun* run, double y0, double y1) {
  const Style* s = run->style;
  double fs = s == nullptr ? 0 : s->font_size;
  double b = run->y;
  double top = b - 2 * fs;
  double bottom = b + fs;
  if (s != nullptr && s->has_text_shadow != 0) {
    double g = fabs_d(s->text_shadow[1]) + s->text_shadow[2];
    top -= g;
    bottom += g;
  }
  return y0 <= bottom && top <= y1;
}

bool deko_verschmilzt(const TextRun* prev, const TextRun* next) {
  if (prev == nullptr || next == nullptr) return false;
  if (prev->box.get() != next->box.get() || prev->style.get() != next->style.get()) return false;
  if (prev->y != next->y) return false;
  double fs = next->style == nullptr ? 0 : next->style->font_size;
  double g = next->x - (prev->x + prev->w);
  return g >= -0.5 && g <= 2 * fs;
}

Result<TextRun> ellipsis_run(Box* block, TextRun* run) {
  const Style* bs = block->style;
  if (bs == nullptr || bs->text_overflow != 1) return {0, nullptr};
  double limit = block->kid_clip_x1;
  if (run->x + run->w <= limit + 0.5 || run->x >= limit) return {0, nullptr};
  node::Text* t = text_node_of(run->box);
  if (t == nullptr) return {0, nullptr};
  return ellipsis_from(run, t, limit);
}

Result<TextRun> clamp_ellipsis_run(Box* block, TextRun* run) {
  node::Text* t = text_node_of(run->box);
  if (t == nullptr) return {0, nullptr};
  double limit = block->x + block->border_left + block->padding_left + block->clamp_x + 0.5;
  return ellipsis_from(run, t, limit);
}

uint32_t emit_text(DisplayList* list, Box* b, const rt::GcVec* filter, double band_top,
                   double band_bottom) {
  rt::GcVec* runs = b->runs;
  if (runs == nullptr) return 0;
  uint64_t n = rt::gcvec_length(runs);
  uint64_t clamp = static_cast<uint32_t>(b->clamp_runs);
  if (clamp != 0 && clamp < n) n = clamp;
  const Style* bs = b->style;
  for (uint64_t i = 0; i < n; ++i) {
    TextRun* run = rt::gcvec_read<TextRun>(runs, i);
    if (run == nullptr || !line_in_band(run, band_top, band_bottom)) continue;
    Box* rb = run->box;
    if (filter != nullptr) {
      if (!in_filter(filter, rb)) continue;
    } else if (rb != nullptr && (rb->flags & box::kFlagDeferText) != 0) {
      continue;
    }
    Style* s = run->style;
    if (!style_shown(s) || run_length(run) <= 0) continue;

    if (s->has_text_shadow != 0) {
      Result<Cmd> r = cmd_new(kCmdText);
      if (r.status != 0) return r.status;
      Cmd* c = r.value;
      c->variant = 1;
      c->box = rb;
      c->payload = run;
      c->style = s;
      c->x = s->text_shadow[0];
      c->y = s->text_shadow[1];
      c->p1 = s->text_shadow[2];
      c->color = s->text_shadow_color;
      c->opacity = b->alpha;
      set_clip_inner(c, b);
      uint32_t st = dl_append(list, c);
      if (st != 0) return st;
    }

    Result<Cmd> r = cmd_new(kCmdText);
    if (r.status != 0) return r.status;
    Cmd* c = r.value;
    c->box = rb;
    c->payload = run;
    Result<TextRun> er =
        (clamp != 0 && i == clamp - 1) ? clamp_ellipsis_run(b, run) : ellipsis_run(b, run);
    if (er.status != 0) return er.status;
    if (er.value != nullptr) {
      c->payload = er.value;
      c->box = er.value->box.get();
    }
    c->style = s;
    c->color = s->colors[0];
    c->opacity = b->alpha;
    set_clip_inner(c, b);
    if (s != bs && bs != nullptr && s->background_clip == 3 && bs->background_clip == 3 &&
        bs->gradient_kind != 0) {
      // Glyphs filled with the block's gradient over its content box.
      c->p1 = b->x + b->border_left + b->padding_left;
      c->p2 = b->y + b->border_top + b->padding_top;
      c->w = b->w - b->border_left - b->border_right - b->padding_left - b->padding_right;
      c->h = b->h - b->border_top - b->border_bottom - b->padding_top - b->padding_bottom;
    }
    uint32_t st = dl_append(list, c);
    if (st != 0) return st;

    uint32_t deco = s->decoration & 7;
    if (deco == 0) continue;
    if (i > 0 && deko_verschmilzt(rt::gcvec_read<TextRun>(runs, i - 1), run)) continue;
    double d = run->w;
    const TextRun* last = run;
    for (uint64_t k = i + 1; k < n; ++k) {
      const TextRun* next = rt::gcvec_read<TextRun>(runs, k);
      if (!deko_verschmilzt(last, next)) break;
      last = next;
      d = last->x + last->w - run->x;
    }
    double fs = s->font_size;
    double t = fs / 20;
    if (t < 1.0) t = 1.0;
    box::FontReq req = box::font_req(s);
    double asc = box::font_ascent_rq(box::box_font_set(b), &req, fs);
    if ((deco & 1) != 0) st = decoration(list, b, run, run->x, run->y + 1.5 * t, d, t);
    if (st == 0 && (deco & 4) != 0)
      st = decoration(list, b, run, run->x, run->y - 0.32 * asc, d, t);
    if (st == 0 && (deco & 2) != 0) st = decoration(list, b, run, run->x, run->y - asc, d, t);
    if (st != 0) return st;
  }
  return 0;
}

}  // namespace display
