// Used intrinsic sizes of replaced boxes and form controls.
#include "layout/box/replaced.h"

#include <cmath>

#include "css/style/style.h"
#include "layout/box/font.h"

namespace box {

namespace {

// Replaces a field's character count by pixels measured with its font.
void measure_field(Box* b) {
  const Style* s = b->style;
  FontSet* set = box_font_set(b);
  double fs = s == nullptr ? 16.0 : cascade::style_font_size(s);
  double chars = b->natural_width;
  FontReq req = font_req(s);
  double z = font_advance_rq(set, &req, s, '0', fs);
  double w = z > 0 ? chars * z : chars * 0.6 * fs;
  if ((b->flags & kFlagTextEntry) != 0 && set != nullptr) {
    double f = metrics::fm_field_width(set, &req, fs, chars);
    if (f > 0) w = f;
  }
  b->natural_width = w;
  double hh = metrics::fm_ascent(set, &req, fs) + metrics::fm_descent(set, &req, fs);
  if (s != nullptr && cascade::style_unit(s, 22) != cascade::kUnitNormal) {
    double lh = used_line_height_fm(s, set);
    if (lh > 0) hh = lh;
  }
  if (hh > 0) b->natural_height = hh;
  b->flags &= ~static_cast<uint32_t>(kFlagFieldMeasure);
}

}  // namespace

double DEFAULT_OBJECT_W() {
  return 300;
}
double DEFAULT_OBJECT_H() {
  return 150;
}

bool box_is_replaced(const Box* b) {
  return (b->flags & kFlagReplaced) != 0;
}

double box_ratio(const Box* b) {
  double n = b->natural_ratio;
  double a = b->style == nullptr ? 0 : cascade::style_aspect_ratio(b->style);
  if (a > 0) return (cascade::style_ar_auto(b->style) && n > 0) ? n : a;
  return n;
}

bool box_has_ratio(const Box* b) {
  return box_ratio(b) > 0;
}

void replaced_size(Box* b, bool wg, bool hg, double* out_w, double* out_h, double width,
                   double height) {
  if ((b->flags & kFlagFieldMeasure) != 0) measure_field(b);
  double nw = b->natural_width;
  double nh = b->natural_height;
  double r = box_ratio(b);
  if (b->style != nullptr && (cascade::style_contain(b->style) & 1) != 0) {
    *out_w = wg ? width : 0;
    *out_h = hg ? height : 0;
    return;
  }
  if (wg && hg) {
    *out_w = width;
    *out_h = height;
  } else if (wg) {
    *out_w = width;
    *out_h = r > 0 ? width / r : (nh > 0 ? nh : DEFAULT_OBJECT_H());
  } else if (hg) {
    *out_h = height;
    *out_w = r > 0 ? height * r : (nw > 0 ? nw : DEFAULT_OBJECT_W());
  } else if (r > 0 && nw > 0 && r != b->natural_ratio) {
    *out_w = nw;
    *out_h = nw / r;
  } else if (nw > 0 && nh > 0) {
    *out_w = nw;
    *out_h = nh;
  } else if (r > 0) {
    if (nw > 0) {
      *out_w = nw;
      *out_h = nw / r;
    } else if (nh > 0) {
      *out_h = nh;
      *out_w = nh * r;
    } else {
      double t = DEFAULT_OBJECT_W() / r;
      if (t <= DEFAULT_OBJECT_H()) {
        *out_w = DEFAULT_OBJECT_W();
        *out_h = t;
      } else {
        *out_h = DEFAULT_OBJECT_H();
        *out_w = DEFAULT_OBJECT_H() * r;
      }
    }
  } else {
    *out_w = nw > 0 ? nw : DEFAULT_OBJECT_W();
    *out_h = nh > 0 ? nh : DEFAULT_OBJECT_H();
  }
}

double textarea_ua_size(const Box* b, double value) {
  if ((b->flags & kFlagTextarea) == 0 || b->fonts == 0) return -1;
  const Style* s = b->style;
  FontSet* set = box_font_set(b);
  uint32_t cols = b->span >> 16;
  uint32_t rows = b->span & 0xFFFF;
  double fs = cascade::style_font_size(s);
  double uw = (std::trunc(cols * 0.6 * 100 + 0.5) / 100) * fs + 15;
  double uh = (std::trunc(rows * 1.15 * 100 + 0.5) / 100) * fs;
  if (std::fabs(value - uw) < 0.02) {
    FontReq req = font_req(s);
    double avg = metrics::fm_field_avg(set, &req, fs);
    return avg > 0 ? cols * avg + 15 : -1;
  }
  if (std::fabs(value - uh) < 0.02) {
    double lh = used_line_height_fm(s, set);
    return lh > 0 ? rows * lh : -1;
  }
  return -1;
}

double textarea_auto_height(const Box* b) {
  if ((b->flags & kFlagTextarea) == 0 || b->fonts == 0) return -1;
  uint32_t rows = b->span & 0xFFFF;
  double lh = used_line_height_fm(b->style, box_font_set(b));
  if (rows > 0 && lh > 0) return rows * lh;
  return -1;
}

}  // namespace box
