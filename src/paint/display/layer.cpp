// Layer push and pop commands, box-shadow commands (with the collapsed
// group of a position-fixed box's black shadows), and the size, position
// and tiling of one background layer.
#include <cmath>

#include "css/style/style.h"
#include "paint/display/display_internal.h"

namespace display {

uint32_t emit_layer(DisplayList* list, Box* b, bool push) {
  Result<Cmd> r = cmd_new(push ? kCmdLayerPush : kCmdLayerPop);
  if (r.status != 0) return r.status;
  Cmd* c = r.value;
  c->x = b->x;
  c->y = b->y;
  c->w = b->w;
  c->h = b->h;
  c->style = b->style.get();
  c->box = b;
  c->opacity = b->alpha;
  resolve_radii(b->style, c->radii, b->w, b->h);
  set_clip(c, b);
  return dl_append(list, c);
}

bool fixed_layer_below(const DisplayList* list) {
  uint64_t n = dl_count(list);
  for (uint64_t i = 0; i < n; ++i) {
    const Cmd* c = dl_at(list, i);
    if (c != nullptr && c->pos_fixed == 1) return true;
  }
  return false;
}

namespace {

struct Shadow {
  double x, y, blur, spread;
  uint32_t color;
  bool inset;
};

// Shadow n of the style: 0 the first one written, 1-3 the further ones.
Shadow shadow_at(const Style* s, uint32_t n) {
  if (n == 0) {
    return {s->box_shadow[0], s->box_shadow[1],    s->box_shadow[2],
            s->box_shadow[3], s->box_shadow_color, s->box_shadow_inset != 0};
  }
  uint32_t k = n - 1;
  return {s->more_shadows[4 * k],     s->more_shadows[4 * k + 1], s->more_shadows[4 * k + 2],
          s->more_shadows[4 * k + 3], s->more_shadow_colors[k],   s->more_shadow_inset[k] != 0};
}

Result<Cmd> shadow_cmd(Box* b, Style* style, const double radii[8], double x, double y, double w,
                       double h, double opacity) {
  Result<Cmd> r = cmd_new(kCmdShadow);
  if (r.status != 0) return r;
  Cmd* c = r.value;
  c->x = x;
  c->y = y;
  c->w = w;
  c->h = h;
  c->opacity = opacity;
  c->style = style;
  c->box = b;
  copy_rad(c, radii);
  set_clip(c, b);
  return r;
}

}  // namespace

uint32_t emit_box_shadows(DisplayList* list, Box* b, Style* style, const double radii[8],
                          bool inset, double x, double y, double w, double h, double opacity) {
  if (style == nullptr || style->has_box_shadow == 0 || !style_shown(b->style)) return 0;
  uint32_t more = style->more_shadow_count > 3 ? 3 : style->more_shadow_count;
  if (!inset && style->position == 3 && more > 0 && fixed_layer_below(list)) {
    // The outer shadows of a fixed box over other fixed content: one group
    // command when they are all black (any alpha).
    uint32_t counted = 0;
    bool black = true;
    double reach = 0;
    for (uint32_t n = more + 1; n-- > 0;) {
      Shadow sh = shadow_at(style, n);
      if (sh.inset) continue;
      ++counted;
      double r = 2 * sh.blur + fabs_d(sh.spread) + fabs_d(sh.x) + fabs_d(sh.y) + 8.0;
      if (r > reach) reach = r;
      if ((sh.color & 0xFFFFFFu) != 0) black = false;
    }
    if (counted >= 2 && black) {
      Result<Cmd> r = shadow_cmd(b, style, radii, x, y, w, h, opacity);
      if (r.status != 0) return r.status;
      r.value->variant = 2;
      r.value->p1 = reach;
      r.value->p2 = 0;
      r.value->color = 0;
      return dl_append(list, r.value);
    }
  }
  for (uint32_t n = more + 1; n-- > 0;) {
    Shadow sh = shadow_at(style, n);
    if (sh.inset != inset) continue;
    Result<Cmd> r = shadow_cmd(b, style, radii, x, y, w, h, opacity);
    if (r.status != 0) return r.status;
    Cmd* c = r.value;
    c->p1 = sh.blur;
    c->p2 = sh.spread;
    c->color = sh.color;
    c->params[0] = sh.x;
    c->params[1] = sh.y;
    if (inset) {
      // An inset shadow's offset travels in the params only.
      c->variant = 1;
    } else {
      c->x += sh.x;
      c->y += sh.y;
    }
    uint32_t st = dl_append(list, c);
    if (st != 0) return st;
  }
  return 0;
}

double snap_px(double v) {
  return std::floor(v + 0.5);
}

TileRect bg_geometrie(const Style* style, bool ratio_only, double ax, double ay, double aw,
                      double ah, double natural_w, double natural_h) {
  uint32_t ux = style->bg_size_units[0];
  uint32_t uy = style->bg_size_units[1];
  if (style->bg_size_keyword == 1) ux = uy = 3;
  if (style->bg_size_keyword == 2) ux = uy = 4;
  bool natural = natural_w > 0 && natural_h > 0;
  double w = 0;
  double h = 0;
  if (ux == 3 || ux == 4) {
    if (natural) {
      double sx = aw / natural_w;
      double sy = ah / natural_h;
      double scale = ux == 3 ? (sx > sy ? sx : sy) : (sx < sy ? sx : sy);
      w = natural_w * scale;
      h = natural_h * scale;
    } else {
      w = aw;
      h = ah;
    }
  } else {
    bool auto_w = false;
    bool auto_h = false;
    double vx = style->bg_size[0];
    double vy = style->bg_size[1];
    if (ux == 0) {
      w = vx;
    } else if (ux == 1) {
      w = aw * vx / 100.0;
    } else {
      w = aw;
      auto_w = true;
    }
    if (uy == 0) {
      h = vy;
    } else if (uy == 1) {
      h = ah * vy / 100.0;
    } else {
      h = ah;
      auto_h = true;
    }
    if (auto_w && auto_h && ratio_only && natural) {
      double sx = aw / natural_w;
      double sy = ah / natural_h;
      double scale = sx < sy ? sx : sy;
      w = natural_w * scale;
      h = natural_h * scale;
      auto_w = auto_h = false;
    }
    if (auto_w) {
      if (natural && !auto_h) {
        w = h * natural_w / natural_h;
      } else if (natural_w > 0) {
        w = natural_w;
      }
    }
    if (auto_h) {
      if (natural && !auto_w) {
        h = w * natural_h / natural_w;
      } else if (natural_h > 0) {
        h = natural_h;
      }
    }
  }
  if (w <= 0) w = aw;
  if (h <= 0) h = ah;
  TileRect t;
  t.w = w;
  t.h = h;
  t.x = style->bg_pos_units[0] == 1 ? ax + (aw - w) * style->bg_pos[0] / 100.0
                                    : ax + style->bg_pos[0];
  t.y = style->bg_pos_units[1] == 1 ? ay + (ah - h) * style->bg_pos[1] / 100.0
                                    : ay + style->bg_pos[1];
  return t;
}

namespace {

// One axis of the tiling: the first tile's start at or before the area's
// start, and the tile count; false leaves the axis at one tile.
bool tile_axis(double t, double size, double a, double extent, double* origin, uint64_t* count) {
  double o = t;
  if (o > a) {
    // Step back whole tiles until the start is at or before the area's;
    // the step count is computed first so that a tiny tile far away
    // cannot make the loop run for ever.
    double k = std::ceil((o - a) / size);
    if (k <= 1024) {
      while (o > a) o -= size;
    } else {
      o -= k * size;
    }
  }
  double n = (a + extent - o) / size;
  if (!(n <= kTileLimit)) return false;  // also NaN
  double c = std::trunc(n + 1);
  *origin = o;
  *count = c > 0 ? static_cast<uint64_t>(c) : 0;
  return true;
}

}  // namespace

Tiles bg_kacheln(uint32_t repeat, TileRect tile, double ax, double ay, double aw, double ah) {
  Tiles t = {tile.x, tile.y, 1, 1};
  if (repeat == 1 || !(tile.w > 0) || !(tile.h > 0)) return t;
  if (repeat == 0 || repeat == 2) {
    double o = 0;
    uint64_t c = 0;
    if (tile_axis(tile.x, tile.w, ax, aw, &o, &c)) {
      t.origin_x = o;
      t.count_x = c;
    }
  }
  if (repeat == 0 || repeat == 3) {
    double o = 0;
    uint64_t c = 0;
    if (tile_axis(tile.y, tile.h, ay, ah, &o, &c)) {
      t.origin_y = o;
      t.count_y = c;
    }
  }
  return t;
}

}  // namespace display
