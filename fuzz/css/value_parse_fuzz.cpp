// Fuzz target: the CSS value readers. Byte 0 picks the reader; the rest is
// the value text (UTF-8):
//   0 colours, 1 gradients and background layers, 2 transforms, origins,
//   timing functions and transitions, 3 grid track lists, 4 grid areas,
//   lines and shorthands, 5 filters, shadows and mask gradients, 6 value
//   validation over a property picked by byte 1, 7 font families and weights.
// The readers must never fault, and what they store must stay within the
// records' fixed capacities.
#include <cstdint>
#include <cstring>

#include "css/declarations/validate.h"
#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "css/values/color.h"
#include "css/values/effects.h"
#include "css/values/font.h"
#include "css/values/gradient.h"
#include "css/values/grid.h"
#include "css/values/transform.h"
#include "css/values/values.h"
#include "fuzz_support.h"
#include "lib/gc/heap.h"

namespace {

mem::CpBuf g_input = {nullptr, 0, 0};
tok::Tokens g_tokens;

using fuzz::trap_unless;

void decode(const uint8_t* data, size_t size) {
  fuzz::decode_permissive(data, size, &g_input);
}

cv::Cv* parse_values() {
  tok::tokenize_ptr(&g_tokens, g_input.data, g_input.len);
  cv::Cursor c;
  cv::parser_new(&c, &g_tokens);
  cv::Result<cv::Cv> r = cv::parse_component_value_list(&c);
  return r.status == 0 ? r.value : nullptr;
}

void check_gradient(const cascade::Style* s) {
  trap_unless(s->gradient_count <= 12);
  trap_unless(s->gradient_kind <= 3);
  if (s->gradient_kind != 0) trap_unless(s->gradient_count >= 2);
}

void colours(cv::Cv* value) {
  uint64_t n = cascade::vals_count(value);
  for (uint64_t i = 0; i < n && i < 16; ++i) {
    uint32_t c = 0;
    cascade::parse_color_value(cascade::vals_at(value, i), &c);
    cascade::parse_color_or_current(cascade::vals_at(value, i), 0xFF000000, &c);
  }
}

void gradients(cv::Cv* value, cascade::Style* s) {
  cascade::parse_gradient(cascade::vals_nws_at(value, 0), s, 16, 16);
  check_gradient(s);
  cascade::parse_bg_more_layers(value, s, 16, 16);
  for (const cascade::Style* l = s; l != nullptr; l = cascade::style_bg_next(l)) check_gradient(l);
  cascade::parse_bg_size(value, s, 16, 16);
  cascade::parse_bg_position(value, s, 16, 16);
  cascade::parse_bg_repeat(value, s);
  trap_unless(s->bg_repeat <= 3 && s->bg_size_keyword <= 2);
}

void transforms(cv::Cv* value, cascade::Style* s) {
  cascade::value_transform(value, s, 16, 16);
  trap_unless(s->transform_count <= 8);
  cascade::value_transform_origin(value, s, 16, 16);
  cascade::value_transition(value, s);
  uint32_t code = 0;
  if (cascade::value_timing(cascade::vals_nws_at(value, 0), s, &code)) trap_unless(code <= 5);
  double e = cascade::ease_eval(s, 0.5);
  (void)e;
}

void track_lists(cv::Cv* value) {
  cascade::Result<track::TrackList> l = cascade::parse_track_list(value, 16, 16);
  if (l.value != nullptr) {
    trap_unless(track::tracklist_count(l.value) <= cascade::kMaxTracks);
    for (uint64_t i = 0; i < track::tracklist_name_count(l.value); ++i)
      trap_unless(track::tracklist_name_at(l.value, i)->line >= 1);
  }
  cascade::tracelist_strict(value);
  uint64_t n = cascade::vals_nws_count(value);
  for (uint64_t i = 0; i < n && i < 8; ++i) {
    cv::Cv* item = cascade::vals_nws_at(value, i);
    cascade::tracksize_strict(item);
    cascade::track_size_of(item, 16, 16);
  }
}

void grid_places(cv::Cv* value) {
  cascade::Result<track::AreaMap> m = cascade::parse_grid_areas(value);
  if (m.value != nullptr) {
    for (uint64_t i = 0; i < rt::gcvec_length(m.value->areas); ++i) {
      const track::Area* a = rt::gcvec_read<track::Area>(m.value->areas, i);
      trap_unless(a->row_start < a->row_end && a->row_end <= m.value->rows);
      trap_unless(a->column_start < a->column_end && a->column_end <= m.value->columns);
    }
  }
  uint32_t kind = 0;
  double number = 0;
  node::Chain* name = nullptr;
  if (cascade::parse_grid_line(value, &kind, &number, &name)) trap_unless(kind <= 4);
  cascade::grid_line_strict(value);
  cascade::value_valid_grid_lines(value, 4);
  cascade::value_valid_grid_short(value, true);
  cascade::value_valid_grid_short(value, false);
  rt::GcVec* out = rt::gcvec_new().vec;
  if (out == nullptr) return;
  node::OkResult r = cascade::grid_template_shorthand(value, false, out);
  if (r.status == 0 && !r.ok) trap_unless(rt::gcvec_length(out) == 0);
  uint64_t before = rt::gcvec_length(out);
  r = cascade::grid_place_shorthand(value, true, false, false, out);
  if (r.status == 0) trap_unless(rt::gcvec_length(out) == before + (r.ok ? 4 : 0));
}

void effects(cv::Cv* value, cascade::Style* s) {
  cascade::parse_filter_list(value, s, false, 16, 16);
  cascade::parse_filter_list(value, s, true, 16, 16);
  trap_unless(cascade::style_filter_n(s) <= 6 && cascade::style_bfilter_n(s) <= 6);
  cascade::parse_shadow(value, s, true, 16, 16);
  cascade::parse_shadow(value, s, false, 16, 16);
  cascade::parse_shadow_more(value, s, 16, 16);
  trap_unless(s->more_shadow_count <= 3);
  double dir[2], pos[8], alpha[8];
  uint32_t n = cascade::mask_grad_read(cascade::vals_nws_at(value, 0), dir, pos, alpha, 200, 100);
  trap_unless(n <= 8 && n != 1);
  cascade::value_blend_mode(cascade::vals_nws_at(value, 0));
}

void fonts(cv::Cv* value, cascade::Style* s) {
  cascade::value_font_family(value, s);
  uint32_t w = 0;
  if (cascade::value_font_weight(cascade::vals_nws_at(value, 0), 400, &w))
    trap_unless(w >= 100 && w <= 900);
  cascade::family_value_is_mono(value);
  uint32_t bits = 0;
  if (cascade::value_decoration(value, &bits)) trap_unless(bits <= 7);
  cascade::contain_bits(value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  tok::tokens_new(&g_tokens);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 64 * 1024) return 0;
  uint8_t mode = data[0] & 7;
  decode(data + 2, size - 2);
  cv::Cv* value = parse_values();
  if (value == nullptr) return 0;
  cascade::Style* s = cascade::style_new().value;
  if (s == nullptr) return 0;
  switch (mode) {
    case 0:
      colours(value);
      break;
    case 1:
      gradients(value, s);
      break;
    case 2:
      transforms(value, s);
      break;
    case 3:
      track_lists(value);
      break;
    case 4:
      grid_places(value);
      break;
    case 5:
      effects(value, s);
      break;
    case 6:
      cascade::value_valid(data[1] % 150, value);
      break;
    default:
      fonts(value, s);
      break;
  }
  return 0;
}
