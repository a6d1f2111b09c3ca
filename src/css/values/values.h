// CSS value readers: the small helpers every value parser stands on
// (keyword matching, CSS-wide keywords, inheritance, numbers, unit factors,
// lengths, border widths, box-length slot traits, containment bits), the
// single-keyword layout values and alignment codes, decoration lines, list
// markers, angles and times, and the argument readers of function values.
//
// Value parsers take component values (cv::Cv) and never say why a value is
// wrong: they answer false (or 0) and leave their out-parameters alone.
// Keywords, units and function names match with exact length, ASCII case
// folded. Nothing here allocates. Main thread only.
#pragma once

#include <cstdint>

#include "css/style/decl.h"
#include "css/style/props.h"
#include "css/syntax/parser.h"
#include "dom/node/node.h"

namespace cascade {

struct Decl;
struct Rule;

// ---- Value access (whitespace-free view of a declaration value) ----
// A list node (kind 48) gives its children; any other node is a one-item
// list of itself; null is empty.
uint64_t vals_count(const cv::Cv* value);
cv::Cv* vals_at(const cv::Cv* value, uint64_t i);
// The same, skipping whitespace tokens.
uint64_t vals_nws_count(const cv::Cv* value);
cv::Cv* vals_nws_at(const cv::Cv* value, uint64_t i);

// ---- Keyword matching ----
bool is_ident_word(const cv::Cv* value, const char* word, uint64_t n);
template <uint64_t N>
inline bool is_word(const cv::Cv* value, const char (&word)[N]) {
  return is_ident_word(value, word, N - 1);
}
// The chain equals the lower-case ASCII word, A-Z folded, exact length.
bool chain_is_word(const node::Chain* chain, const char* word, uint64_t n);
template <uint64_t N>
inline bool chain_word(const node::Chain* chain, const char (&word)[N]) {
  return chain_is_word(chain, word, N - 1);
}
// A function value whose name is the word.
template <uint64_t N>
inline bool is_fn(const cv::Cv* value, const char (&word)[N]) {
  return value != nullptr && value->kind == cv::kFunction &&
         chain_is_word(value->text, word, N - 1);
}
bool is_ident_none(const cv::Cv* value);
bool is_solidus(const cv::Cv* value);
// 0 none, 1 inherit, 2 initial, 3 unset, 4 revert, 5 revert-layer.
int32_t keyword_kind(const cv::Cv* value);
bool property_inherited(uint32_t prop);
uint32_t keyword_effective(uint32_t kind, uint32_t prop);
// Bits 1 vertical-align, 2 box-sizing, 4 another non-inherited property is
// declared "inherit" somewhere in the rule list.
uint32_t rules_inherit_noninh(const Rule* first);
// 1 size, 2 inline-size, 4 layout, 8 paint, 16 style.
uint32_t contain_bits(const cv::Cv* value);

// ---- Numbers and lengths ----
double chain_number(const node::Chain* text);
double number_of(const cv::Cv* value);
// Pixels per unit of the dimension's unit; *known is 0 for an unknown unit.
double unit_factor(const cv::Cv* dimension, uint8_t* known, double em, double rem);
// A length (unit 0 px) or a percentage (unit 1).
bool parse_length(const cv::Cv* value, double* out_value, uint32_t* out_unit, double em,
                  double rem);
bool parse_border_width(const cv::Cv* value, double* out_value, uint32_t* out_unit);
uint32_t initial_unit(uint32_t slot);
bool slot_takes_auto(uint32_t slot);
bool slot_takes_none(uint32_t slot);
bool slot_takes_keyword_size(uint32_t slot);
bool slot_allows_negative(uint32_t slot);
// 7 min-content, 8 max-content, 9 fit-content, 10 stretch.
bool keyword_size_unit(const cv::Cv* value, uint32_t* out_unit);

// ---- Layout keywords ----
bool value_display(const cv::Cv* value, uint32_t* out);
bool value_position(const cv::Cv* value, uint32_t* out);
bool value_float(const cv::Cv* value, uint32_t* out);
bool value_clear(const cv::Cv* value, uint32_t* out);
bool value_box_sizing(const cv::Cv* value, uint32_t* out);
bool value_overflow(const cv::Cv* value, uint32_t* out);
bool value_text_align(const cv::Cv* value, uint32_t* out);
bool value_vertical_align(const cv::Cv* value, uint32_t* out);
bool value_white_space(const cv::Cv* value, uint32_t* out);
bool value_flex_direction(const cv::Cv* value, uint32_t* out);
bool value_flex_wrap(const cv::Cv* value, uint32_t* out);
uint32_t value_border_style(const cv::Cv* value);
bool value_align_common(const cv::Cv* value, uint32_t* out);
bool value_justify_content(const cv::Cv* value, uint32_t* out);
bool value_align_items(const cv::Cv* value, uint32_t* out);
bool value_align_self(const cv::Cv* value, uint32_t* out);
bool value_align_content(const cv::Cv* value, uint32_t* out);
// The two-word forms ("first baseline", "safe center"); reads the first two
// non-whitespace items of the declaration's value.
bool value_align_pair_value(const cv::Cv* value, uint32_t* out);
bool value_align_pair(const Decl* decl, uint32_t* out);
// Set once "contents" has been parsed as a display value; never cleared.
bool display_contents_parsed();

// ---- Decoration, list style, angles, times ----
// Bits 1 underline, 2 overline, 4 line-through.
bool value_decoration(const cv::Cv* value, uint32_t* out_bits);
// 0 none .. 8 upper-roman.
bool value_list_style(const cv::Cv* item, uint32_t* out_code);
bool value_angle(const cv::Cv* item, double* out_radians);
bool value_time(const cv::Cv* item, double* out_seconds);

// ---- Function arguments ----
// Comma-separated arguments: f() 0, f(1) 1, f(1, 2) 2, f(1,) 1, f(, 1) 2.
uint64_t fn_arg_count(const cv::Cv* fn);
// The first item of argument i that is neither whitespace nor a comma.
cv::Cv* fn_arg(const cv::Cv* fn, uint64_t i);
// A number, or a percentage divided by 100.
bool number_or_percent(const cv::Cv* item, double* out);

}  // namespace cascade
