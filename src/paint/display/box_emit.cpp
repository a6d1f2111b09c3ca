// Box emission: the commands one box paints below its content, for its
// border box or for each line fragment of an inline box, in painting order:
// outer shadows, background colour (or a colour through a mask image),
// gradient layers, the box's image, form-control marks, inset shadows,
// border and outline.
#include "css/style/style.h"
#include "layout/box/box.h"
#include "paint/display/display_internal.h"

namespace display {

namespace {

// The painting area that background-clip selects, with the radii that fit
// it.
struct Area {
  double x, y, w, h;
  double radii[8];
};

Area painting_area(const Box* b, const Style* s, const BoxRect& r) {
  Area a = {r.x0, r.y0, r.w, r.h, {}};
  for (uint32_t i = 0; i < 8; ++i) a.radii[i] = r.radii[i];
  uint32_t clip = s->background_clip;
  if (clip != 1 && clip != 2) return a;
  double top = b->border_top;
  double right = b->border_right;
  double bottom = b->border_bottom;
  double left = b->border_left;
  if (clip == 2) {
    top += b->padding_top;
    right += b->padding_right;
    bottom += b->padding_bottom;
    left += b->padding_left;
  }
  a.x = r.x0 + left;
  a.y = r.y0 + top;
  a.w = r.w - left - right;
  a.h = r.h - top - bottom;
  if (a.w < 0) a.w = 0;
  if (a.h < 0) a.h = 0;
  shrink_radii(a.radii, top, right, bottom, left);
  return a;
}

bool near_half(double a, double b) {
  return fabs_d(a - b) <= 0.5;
}

uint32_t emit_background_colour(DisplayList* list, Box* b, const Style* s, const Area& a) {
  uint32_t bg = s->colors[5];
  bool shown = style_shown(s) && s->background_clip != 3;
  if (b->mask_image != 0 && (bg >> 24) != 0) {
    if (!shown) return 0;
    Result<Cmd> r = cmd_new(kCmdImage);
    if (r.status != 0) return r.status;
    Cmd* c = r.value;
    c->variant = 1;
    c->x = a.x;
    c->y = a.y;
    c->w = a.w;
    c->h = a.h;
    c->p1 = static_cast<double>(b->mask_image);
    c->color = bg;
    c->opacity = b->alpha;
    c->box = b;
    set_clip(c, b);
    return dl_append(list, c);
  }
  if ((bg >> 24) == 0 || !shown) return 0;
  // A mask still loading: no colour until it can be painted through it.
  if (cascade::style_mask_url(s) != nullptr && b->mask_image == 0) return 0;
  Result<Cmd> r = cmd_new(kCmdRect);
  if (r.status != 0) return r.status;
  Cmd* c = r.value;
  c->x = a.x;
  c->y = a.y;
  c->w = a.w;
  c->h = a.h;
  c->color = bg;
  c->opacity = b->alpha;
  copy_rad(c, a.radii);
  c->box = b;
  set_clip(c, b);
  return dl_append(list, c);
}

// The gradient layers, bottom layer first; *mark receives the command count
// before the layer that the url image is painted above (-1 when none).
uint32_t emit_gradients(DisplayList* list, Box* b, Style* s, const Area& a, int64_t* mark) {
  uint32_t n = 0;
  for (Style* l = s->bg_next; l != nullptr && n < 16; l = l->bg_next) ++n;
  int64_t above = static_cast<int32_t>(s->bg_img_above);
  *mark = -1;
  bool paints = style_shown(s) && s->background_clip != 3;
  bool geo = s->bg_geo_set != 0;
  for (uint32_t k = n + 1; k-- > 0;) {
    if (above > 0 && static_cast<int64_t>(k) == above - 1)
      *mark = static_cast<int64_t>(dl_count(list));
    Style* layer = s;
    for (uint32_t j = 0; j < k && layer != nullptr; ++j) layer = layer->bg_next;
    if (layer == nullptr || layer->gradient_kind == 0 || !paints) continue;
    TileRect tile = {a.x, a.y, a.w, a.h};
    Tiles t = {a.x, a.y, 1, 1};
    if (geo) {
      tile = bg_geometrie(s, false, a.x, a.y, a.w, a.h, 0, 0);
      t = bg_kacheln(s->bg_repeat, tile, a.x, a.y, a.w, a.h);
    }
    bool size_match = near_half(tile.w, a.w) && near_half(tile.h, a.h);
    bool rounded = radius_used(a.radii);
    for (uint64_t j = 0; j < t.count_y; ++j) {
      for (uint64_t i = 0; i < t.count_x; ++i) {
        Result<Cmd> r = cmd_new(kCmdGradient);
        if (r.status != 0) return r.status;
        Cmd* c = r.value;
        c->style = layer;
        c->box = b;
        c->x = t.origin_x + static_cast<double>(i) * tile.w;
        c->y = t.origin_y + static_cast<double>(j) * tile.h;
        c->w = tile.w;
        c->h = tile.h;
        c->opacity = b->alpha;
        copy_rad(c, a.radii);
        c->p2 = (geo && !size_match) ? 1.0 : 0.0;
        if (rounded && !(near_half(c->x, a.x) && near_half(c->y, a.y) && size_match)) {
          // A tile that is not the whole area is clipped to the area's
          // rounded shape by the painter.
          c->variant = 2;
          c->radii[0] = a.radii[0];
          c->radii[1] = a.radii[2];
          c->radii[2] = a.radii[4];
          c->radii[3] = a.radii[6];
          c->radii[4] = a.x - c->x;
          c->radii[5] = a.y - c->y;
          c->radii[6] = a.w;
          c->radii[7] = a.h;
        }
        set_clip(c, b);
        if (!(b->has_xf != 0 && size_match)) narrow_clip(c, a.x, a.y, a.w, a.h);
        uint32_t st = dl_append(list, c);
        if (st != 0) return st;
      }
    }
  }
  return 0;
}

uint32_t emit_image(DisplayList* list, Box* b, Style* s, const BoxRect& br, const Area& a) {
  image::DecodedImage* img = image::image_at(b->image);
  Result<Cmd> r = cmd_new(kCmdImage);
  if (r.status != 0) return r.status;
  Cmd* e = r.value;
  e->box = b;
  double cx = br.x0 + b->border_left + b->padding_left;
  double cy = br.y0 + b->border_top + b->padding_top;
  double cw = br.w - b->border_left - b->border_right - b->padding_left - b->padding_right;
  double ch = br.h - b->border_top - b->border_bottom - b->padding_top - b->padding_bottom;
  e->x = cx;
  e->y = cy;
  e->w = cw;
  e->h = ch;
  e->p1 = static_cast<double>(b->image);
  e->opacity = b->alpha;
  set_clip_inner(e, b);
  copy_rad(e, br.radii);
  double nw = image_natural_w(img);
  double nh = image_natural_h(img);
  bool bg_image = (b->flags & box::kFlagBgImage) != 0;
  uint32_t fit = s->object_fit;
  if (!bg_image && fit != 0 && nw > 0 && nh > 0 && cw > 0 && ch > 0) {
    double sx = cw / nw;
    double sy = ch / nh;
    double lo = sx < sy ? sx : sy;
    double scale = 1.0;
    if (fit == 1) scale = lo;
    if (fit == 2) scale = sx > sy ? sx : sy;
    if (fit == 4) scale = lo < 1.0 ? lo : 1.0;
    double dw = nw * scale;
    double dh = nh * scale;
    double ox = s->object_position_units[0] == 1 ? (cw - dw) * s->object_position[0] / 100.0
                                                 : s->object_position[0];
    double oy = s->object_position_units[1] == 1 ? (ch - dh) * s->object_position[1] / 100.0
                                                 : s->object_position[1];
    e->x = cx + ox;
    e->y = cy + oy;
    e->w = dw;
    e->h = dh;
    e->p2 = 1.0;
    if (b->has_xf != 0) {
      e->params[0] = cx;
      e->params[1] = cy;
      e->params[2] = cx + cw;
      e->params[3] = cy + ch;
    } else {
      narrow_clip(e, cx, cy, cw, ch);
    }
  } else if (bg_image && s->bg_geo_set != 0) {
    TileRect tile = bg_geometrie(s, img->ratio_only != 0, a.x, a.y, a.w, a.h, nw, nh);
    Tiles t = bg_kacheln(s->bg_repeat, tile, a.x, a.y, a.w, a.h);
    copy_rad(e, a.radii);
    e->params[0] = a.x;
    e->params[1] = a.y;
    e->params[2] = a.x + a.w;
    e->params[3] = a.y + a.h;
    e->x = t.origin_x;
    e->y = t.origin_y;
    e->w = tile.w;
    e->h = tile.h;
    if (b->has_xf == 0) narrow_clip(e, a.x, a.y, a.w, a.h);
    for (uint64_t j = 0; j < t.count_y; ++j) {
      for (uint64_t i = 0; i < t.count_x; ++i) {
        if (i == 0 && j == 0) continue;
        Result<Cmd> rc = cmd_new(kCmdImage);
        if (rc.status != 0) return rc.status;
        Cmd* c = rc.value;
        c->box = e->box.get();
        c->style = e->style.get();
        c->p1 = e->p1;
        c->variant = e->variant;
        copy_rad(c, e->radii);
        for (uint32_t p = 0; p < 4; ++p) c->params[p] = e->params[p];
        c->opacity = e->opacity;
        c->color = e->color;
        c->clip_x0 = e->clip_x0;
        c->clip_y0 = e->clip_y0;
        c->clip_x1 = e->clip_x1;
        c->clip_y1 = e->clip_y1;
        for (uint32_t p = 0; p < 6; ++p) c->transform[p] = e->transform[p];
        c->has_transform = e->has_transform;
        c->pos_fixed = e->pos_fixed;
        c->x = t.origin_x + static_cast<double>(i) * tile.w;
        c->y = t.origin_y + static_cast<double>(j) * tile.h;
        c->w = tile.w;
        c->h = tile.h;
        uint32_t st = dl_append(list, c);
        if (st != 0) return st;
      }
    }
  }
  return dl_append(list, e);
}

}  // namespace

uint32_t emit_box(DisplayList* list, Box* b) {
  if (b->kind == box::kInline && rt::gcvec_length(b->frags) > 0) {
    uint64_t n = rt::gcvec_length(b->frags);
    for (uint64_t i = 0; i < n; ++i) {
      const box::Frag* f = rt::gcvec_read<box::Frag>(b->frags, i);
      if (f == nullptr || !(f->w > 0 || f->h > 0)) continue;
      uint32_t st = emit_box_rect(list, b, f->x, f->y, f->w, f->h);
      if (st != 0) return st;
    }
    return 0;
  }
  return emit_box_rect(list, b, b->x, b->y, b->w, b->h);
}

uint32_t emit_box_rect(DisplayList* list, Box* b, double x, double y, double w, double h) {
  if (!(w > 0) && !(h > 0)) return 0;
  Style* s = b->style;
  if (s == nullptr) return 0;  // nothing of a box without style paints
  BoxRect r;
  r.x = x;
  r.y = y;
  r.x0 = snap_px(x);
  r.y0 = snap_px(y);
  r.w = snap_px(x + w) - r.x0;
  r.h = snap_px(y + h) - r.y0;
  if (w > 0 && r.w <= 0) r.w = 1;
  if (h > 0 && r.h <= 0) r.h = 1;
  resolve_radii(s, r.radii, r.w, r.h);
  if (b->corner_clip > 0 && b->kind != box::kInline) clip_corners(r.radii, b->corner_clip);

  uint32_t st = emit_box_shadows(list, b, s, r.radii, false, r.x0, r.y0, r.w, r.h, b->alpha);
  if (st != 0) return st;
  Area a = painting_area(b, s, r);
  st = emit_background_colour(list, b, s, a);
  if (st != 0) return st;
  int64_t mark = -1;
  st = emit_gradients(list, b, s, a, &mark);
  if (st != 0) return st;
  if (b->image != 0 && style_shown(s)) {
    uint64_t before = dl_count(list);
    st = emit_image(list, b, s, r, a);
    if (st != 0) return st;
    uint64_t end = dl_count(list);
    if ((b->flags & box::kFlagBgImage) != 0 && mark >= 0 && static_cast<uint64_t>(mark) < before) {
      // The url image goes below the gradient layers written before it.
      uint64_t m = static_cast<uint64_t>(mark);
      cmds_reverse(list->cmds, m, before);
      cmds_reverse(list->cmds, before, end);
      cmds_reverse(list->cmds, m, end);
    }
  }
  st = emit_form_text(list, b, r);
  if (st != 0) return st;
  st = emit_select_arrow(list, b, r);
  if (st != 0) return st;
  st = emit_box_shadows(list, b, s, r.radii, true, r.x0, r.y0, r.w, r.h, b->alpha);
  if (st != 0) return st;
  st = emit_border(list, b, r);
  if (st != 0) return st;
  return emit_outline(list, b, r);
}

}  // namespace display
