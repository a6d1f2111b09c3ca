// Computed style: turns the cascade's winning declarations of one element
// (or one ::before, ::after or ::placeholder target) into a new `Style`.
//
// compute_style starts from a style holding every initial value, copies the
// inherited fields from the parent style, resolves the font size first (the
// other lengths depend on it), then display, the element's colours and the
// box lengths, and hands the remaining property groups to four stages that
// write their fields into the same record: paint, text, font/transform/
// animation and layout.
//
// A value that a reader rejects never fails the computation: the field keeps
// what it held before the property was looked at (the parent's value for
// inherited fields, the initial value otherwise). Only exhaustion of the
// collected heap fails a call, with status 1; the half-made style is dropped.
//
// Two cells are shared with the cascade: the root-element flag
// (`computing_root`), set only while the document element is computed, and
// the root font size (`root_font_size`), the rem base of every other
// element, which the computation of the document element writes.
// Main thread only.
#pragma once

#include <cstdint>

#include "css/style/decl.h"
#include "css/style/style.h"

namespace cascade {

// ---- Entry point ----

// The computed style of one element from the winner table and the parent's
// style (for the document element, the style that style_root makes). A null
// parent is read as a style of initial values.
Result<Style> compute_style(const WinnerTable* winners, const Style* parent);

// ---- Helpers the declaration parser and the stages share ----

// The display that an unresolved "unset" or "revert" falls back to: the
// display of the most important other cascade level that has one, else 0.
uint32_t display_default_of(const WinnerTable* winners);
// The first non-whitespace item of a declaration's value; null for null.
Cv* first_value(const Decl* decl);
// A math function or a dimension token.
bool is_ident_word_any_unit_em(const Cv* node);

// ---- Stages, in the order compute_style runs them ----
// Each writes its fields into `s`; a non-zero status (out of memory) ends
// the computation. `parent` is never null here.

// Margins, paddings, border widths, sizes, insets, line-height and
// flex-basis (length slots 0-23), the border styles and border colours.
void compute_box_lengths(const WinnerTable* winners, Style* s, const Style* parent,
                         double font_size, double rem);
// Backgrounds, radii, opacity, visibility, blend mode, filters, shadows,
// masks, clips, object-fit and -position, line clamp.
uint32_t compute_paint(const WinnerTable* winners, Style* s, const Style* parent);
// text-overflow and the outline.
uint32_t compute_leap_paint(const WinnerTable* winners, Style* s);
// text-transform, letter-spacing, text-wrap, cursor, pointer-events,
// border-image, scrollbar-gutter, containment, container type and names,
// generated content.
uint32_t compute_leap_text(const WinnerTable* winners, Style* s, const Style* parent, double rem);
// Font family, weight and style, decoration, list style, transform and
// transform-origin, transitions, and the animation declarations.
uint32_t compute_css2(const WinnerTable* winners, Style* s, const Style* parent, double font_size,
                      double rem);
// Grid templates and placement, gaps, border spacing, justify-items and
// justify-self, table properties.
uint32_t compute_layout2(const WinnerTable* winners, Style* s, const Style* parent,
                         double font_size, double rem);

}  // namespace cascade
