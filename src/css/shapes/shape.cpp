// Basic shapes: the Form record of clip-path and clip values and its readers.
#include "css/shapes/shape.h"

#include "css/syntax/tokenizer.h"
#include "css/values/values.h"
#include "lib/gc/heap.h"

namespace clip {

namespace {

gc::TypeReg<Form> reg_form(kTypeForm, "Form", 0);

FormResult made(int32_t kind, int32_t box) {
  Form* f = rt::gc_new<Form>(kTypeForm);
  if (f == nullptr) return {1, nullptr};
  f->kind = kind;
  f->box = box;
  return {0, f};
}

int32_t box_of(const cv::Cv* item) {
  static const char* const kBoxes[] = {"border-box", "padding-box", "content-box", "margin-box",
                                       "fill-box",   "stroke-box",  "view-box"};
  for (int32_t i = 0; i < 7; ++i) {
    uint64_t n = 0;
    while (kBoxes[i][n] != 0) ++n;
    if (cascade::is_ident_word(item, kBoxes[i], n)) return i + 1;
  }
  return 0;
}

int32_t shape_of(const cv::Cv* item) {
  if (item == nullptr || item->kind != cv::kFunction) return 0;
  if (cascade::is_fn(item, "inset")) return 1;
  if (cascade::is_fn(item, "circle")) return 2;
  if (cascade::is_fn(item, "ellipse")) return 3;
  if (cascade::is_fn(item, "polygon")) return 4;
  if (cascade::is_fn(item, "path")) return 5;
  if (cascade::is_fn(item, "xywh")) return 10;
  if (cascade::is_fn(item, "rect")) return 11;
  return 0;
}

}  // namespace

FormResult form_read(const cv::Cv* value, double, double) {
  uint64_t n = cascade::vals_nws_count(value);
  if (n == 0) return {0, nullptr};
  const cv::Cv* first = cascade::vals_nws_at(value, 0);
  if (n == 1 && cascade::is_ident_none(first)) return made(0, 0);
  if (n == 1 && (first->kind == tok::kUrl || cascade::is_fn(first, "url"))) return made(6, 0);
  int32_t shape = 0, box = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const cv::Cv* item = cascade::vals_nws_at(value, i);
    int32_t s = shape_of(item), b = box_of(item);
    if (s != 0) {
      // Only circle() and ellipse() may stand without arguments.
      if (shape != 0 || (s != 2 && s != 3 && cascade::fn_arg_count(item) == 0)) return {0, nullptr};
      shape = s;
    } else if (b != 0) {
      if (box != 0) return {0, nullptr};
      box = b;
    } else {
      return {0, nullptr};
    }
  }
  return made(shape != 0 ? shape : 8, box);
}

FormResult form_read_clip(const cv::Cv* value, double em, double rem) {
  uint64_t n = cascade::vals_nws_count(value);
  const cv::Cv* first = cascade::vals_nws_at(value, 0);
  if (n != 1) return {0, nullptr};
  if (cascade::is_word(first, "auto")) return made(9, 0);
  if (!cascade::is_fn(first, "rect")) return {0, nullptr};
  double sides[4];
  int32_t autos[4];
  uint32_t count = 0;
  uint64_t m = cv::cv_kids_count(first);
  for (uint64_t i = 0; i < m; ++i) {
    const cv::Cv* k = cv::cv_kid(first, i);
    if (k == nullptr || k->kind == tok::kWhitespace || k->kind == tok::kComma) continue;
    if (count == 4) return {0, nullptr};
    double v = 0;
    uint32_t u = 0;
    if (cascade::is_word(k, "auto")) {
      sides[count] = 0;
      autos[count] = 1;
    } else if (cascade::parse_length(k, &v, &u, em, rem) && u == 0) {
      sides[count] = v;
      autos[count] = 0;
    } else {
      return {0, nullptr};
    }
    ++count;
  }
  if (count != 4) return {0, nullptr};
  FormResult r = made(7, 0);
  if (r.value != nullptr) {
    for (int j = 0; j < 4; ++j) {
      r.value->rect[j] = sides[j];
      r.value->rect_auto[j] = autos[j];
    }
  }
  return r;
}

uint32_t rule_read(const cv::Cv* value) {
  if (cascade::vals_nws_count(value) != 1) return 2;
  const cv::Cv* v = cascade::vals_nws_at(value, 0);
  if (cascade::is_word(v, "nonzero")) return 0;
  if (cascade::is_word(v, "evenodd")) return 1;
  return 2;
}

}  // namespace clip
