// The stages of box emission that paint over the background: the text of a
// text-entry form control (its value, bullets or placeholder), the
// drop-down arrow of a select box, the nine-slice border image made from a
// gradient, the plain border and the outline.
#include <cstdint>

#include "css/style/style.h"
#include "css/values/gradient.h"
#include "layout/box/font.h"
#include "paint/display/display_internal.h"

namespace display {

namespace {

// Code points a run may hold: run ranges are 32-bit counts.
constexpr uint64_t kRunMax = 0x7FFFFFFF;

double left_inset(const Box* b) {
  return b->border_left + b->padding_left;
}
double top_inset(const Box* b) {
  return b->border_top + b->padding_top;
}
double horizontal_insets(const Box* b) {
  return b->border_left + b->border_right + b->padding_left + b->padding_right;
}
double vertical_insets(const Box* b) {
  return b->border_top + b->border_bottom + b->padding_top + b->padding_bottom;
}

bool any_border(const Box* b) {
  return b->border_top > 0 || b->border_right > 0 || b->border_bottom > 0 || b->border_left > 0;
}

}  // namespace

uint32_t emit_form_text(DisplayList* list, Box* b, const BoxRect& r) {
  node::Text* text = b->form_text;
  Style* s = b->style;
  if (text == nullptr || node::chain_empty(text->data) || !style_shown(s)) return 0;
  Style* ph = cascade::style_placeholder(s);
  bool placeholder = b->placeholder_mark != 0;
  double f = s->font_size;
  if (placeholder && ph != nullptr && ph->font_size > 0) f = ph->font_size;
  double cx = r.x0 + left_inset(b);
  double cw = r.w - horizontal_insets(b);
  double ch = r.h - vertical_insets(b);

  Result<Box> tb = box::box_new(box::kTextBox, s, text);
  if (tb.status != 0) return tb.status;
  tb.value->fonts = b->fonts;
  Result<TextRun> tr = box::textrun_new(tb.value, s);
  if (tr.status != 0) return tr.status;
  TextRun* run = tr.value;
  uint64_t len = node::chain_len(text->data);
  if (len > kRunMax) len = kRunMax;
  run->start = 0;
  run->end = static_cast<int32_t>(len);

  box::FontSet* set = box::box_font_set(b);
  box::FontReq req = box::font_req(s);
  double width = 0;
  node::ChainReader rd;
  node::run_start(&rd, text->data);
  for (uint64_t i = 0; i < len; ++i)
    width += box::font_advance_rq(set, &req, s, node::run_char(&rd), f);
  double x = cx;
  uint32_t align = s->text_align;
  if (align == 2 && width < cw) x = cx + (cw - width) * 0.5;
  if (align == 1 && width < cw) x = cx + cw - width;
  double line = (b->flags & box::kFlagTextarea) != 0 ? box::used_line_height_fm(s, set) : ch;
  run->x = x;
  run->y = r.y + top_inset(b) + box::form_text_baseline(set, s, f, line);
  run->w = width;

  Result<Cmd> rc = cmd_new(kCmdText);
  if (rc.status != 0) return rc.status;
  Cmd* c = rc.value;
  c->box = tb.value;
  c->payload = run;
  c->style = (placeholder && ph != nullptr) ? ph : s;
  if (placeholder) {
    c->color = b->placeholder_colour != 0 ? b->placeholder_colour : kPlaceholderGrey;
  } else {
    c->color = s->colors[0];
  }
  c->opacity = b->alpha;
  set_clip_inner(c, b);
  if (c->clip_x0 < cx) c->clip_x0 = cx;
  if (c->clip_x1 > cx + cw) c->clip_x1 = cx + cw;
  return dl_append(list, c);
}

uint32_t emit_select_arrow(DisplayList* list, Box* b, const BoxRect& r) {
  if ((b->flags & box::kFlagSelect) == 0 || !style_shown(b->style) || !(r.w > 24) || !(r.h > 8))
    return 0;
  double g = r.x0 + r.w - 9;
  double row = static_cast<double>(trunc_i64(r.h / 2 + r.y0 + 0.5));
  auto stroke = [&](double x, double y, double w) -> uint32_t {
    Result<Cmd> rc = cmd_new(kCmdRect);
    if (rc.status != 0) return rc.status;
    Cmd* c = rc.value;
    c->x = x;
    c->y = y;
    c->w = w;
    c->h = 1;
    c->color = b->style->colors[0];
    c->opacity = b->alpha;
    set_clip_inner(c, b);
    return dl_append(list, c);
  };
  for (uint32_t k = 0; k < 5; ++k) {
    double y = row - 2 + k;
    uint32_t st = 0;
    if (k < 3) {
      st = stroke(g - 4 + k, y, 2);
      if (st == 0) st = stroke(g + 2 - k, y, 2);
    } else if (k == 3) {
      st = stroke(g - 2, y, 4);
    } else {
      st = stroke(g - 1, y, 2);
    }
    if (st != 0) return st;
  }
  return 0;
}

uint32_t emit_border(DisplayList* list, Box* b, const BoxRect& r) {
  Style* s = b->style;
  if (!style_shown(s) || !any_border(b)) return 0;
  Style* image = cascade::style_border_image(s);
  double slice = s->border_image_slice;
  if (image != nullptr && slice > 0 && r.w > 0 && r.h > 0) {
    double s1 = 2 * slice > r.w ? r.w / 2 : slice;
    double sl = 2 * s1 > r.h ? r.h / 2 : s1;
    const double xs[4] = {r.x0, r.x0 + b->border_left, r.x0 + r.w - b->border_right, r.x0 + r.w};
    const double ys[4] = {r.y0, r.y0 + b->border_top, r.y0 + r.h - b->border_bottom, r.y0 + r.h};
    const double sx[4] = {0, sl, r.w - sl, r.w};
    const double sy[4] = {0, sl, r.h - sl, r.h};
    for (uint32_t row = 0; row < 3; ++row) {
      for (uint32_t col = 0; col < 3; ++col) {
        if (row == 1 && col == 1) continue;
        double dw = xs[col + 1] - xs[col];
        double dh = ys[row + 1] - ys[row];
        double sw = sx[col + 1] - sx[col];
        double sh = sy[row + 1] - sy[row];
        if (!(dw > 0 && dh > 0 && sw > 0 && sh > 0)) continue;
        Result<Cmd> rc = cmd_new(kCmdGradient);
        if (rc.status != 0) return rc.status;
        Cmd* c = rc.value;
        c->variant = 4;
        c->style = image;
        c->box = b;
        c->x = xs[col];
        c->y = ys[row];
        c->w = dw;
        c->h = dh;
        c->opacity = b->alpha;
        c->params[0] = sw / dw;
        c->params[1] = sh / dh;
        c->params[2] = sx[col] + r.x0 - xs[col] * c->params[0];
        c->params[3] = sy[row] + r.y0 - ys[row] * c->params[1];
        c->params[4] = r.x0;
        c->params[5] = r.y0;
        c->params[6] = r.w;
        c->params[7] = r.h;
        set_clip(c, b);
        uint32_t st = dl_append(list, c);
        if (st != 0) return st;
      }
    }
    return 0;
  }
  Result<Cmd> rc = cmd_new(kCmdBorder);
  if (rc.status != 0) return rc.status;
  Cmd* c = rc.value;
  c->x = r.x0;
  c->y = r.y0;
  c->w = r.w;
  c->h = r.h;
  c->style = s;
  c->box = b;
  c->opacity = b->alpha;
  copy_rad(c, r.radii);
  set_clip(c, b);
  return dl_append(list, c);
}

uint32_t emit_outline(DisplayList* list, Box* b, const BoxRect& r) {
  Style* s = b->style;
  double ow = (s->outline_style == 0 || s->outline_style == 1) ? 0 : s->outline_width;
  if (!(ow > 0) || !style_shown(s)) return 0;
  double grow = s->outline_offset + ow;
  Result<Cmd> rc = cmd_new(kCmdBorder);
  if (rc.status != 0) return rc.status;
  Cmd* c = rc.value;
  c->variant = 1;
  c->x = r.x0 - grow;
  c->y = r.y0 - grow;
  c->w = r.w + 2 * grow;
  c->h = r.h + 2 * grow;
  for (uint32_t i = 0; i < 8; ++i) c->radii[i] = r.radii[i] > 0 ? r.radii[i] + grow : 0;
  c->style = s;
  c->box = b;
  c->opacity = b->alpha;
  set_clip(c, b);
  return dl_append(list, c);
}

}  // namespace display
