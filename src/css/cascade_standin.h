// The part of the cascade proper and of the value computation that the style
// declarations call: the value tests the shorthand expansions classify items
// with, the grid shorthand expanders, the var() test, the style rule record
// and the winner table. These are the least of those layers that the
// declarations need; the cascade and the value computation own them and
// grow them into their full form with the same names and signatures.
#pragma once

#include <cstdint>

#include "css/cascade.h"

namespace cascade {

struct CQ;  // container-query record of the cascade

// ---- Cascade ----

// One collected style rule.
struct Rule {
  gc::Field<sel::Sel> sels;    // first selector of the list (linked through Sel.next)
  gc::Field<rt::GcVec> decls;  // Decl references in block order
  gc::Field<Rule> next;
  int32_t origin;              // 0 user agent, 2 page
  uint32_t order;              // source order
  uint32_t layer_id;
  int32_t generates;           // 1 when a declaration sets content
  gc::Field<CQ> cq;
};

// A new rule with the selector list and declarations, not linked.
Result<Rule> rule_new(sel::Sel* sels, rt::GcVec* decls);

// The per-run table of winning declarations. A plain record owned by its
// user (not collected); it holds declaration references only for the length
// of one cascade run, while the rules that own them are alive.
struct WinnerTable {
  // Overall winners by property id.
  Decl* win_decl[property_count];
  uint32_t win_level[property_count];
  uint32_t win_spec[property_count];
  uint32_t win_order[property_count];
  uint32_t win_set[property_count];
  // Best declaration per (property id, cascade level): index id * 6 + level.
  Decl* best_decl[property_count * 6];
  uint32_t best_spec[property_count * 6];
  uint32_t best_order[property_count * 6];
  uint32_t best_set[property_count * 6];
  uint32_t best_level[property_count * 6];
  // Fallbacks from a lower layer, same index.
  Decl* fb_decl[property_count * 6];
  uint32_t fb_level[property_count * 6];
  uint32_t fb_spec[property_count * 6];
  uint32_t fb_order[property_count * 6];
  uint32_t fb_set[property_count * 6];
  uint32_t revert_seen;
  uint32_t touched[property_count];
  uint32_t touched_list[property_count];
  uint32_t touched_count;
};

// Every field to zero; returns the table.
WinnerTable* winner_new(WinnerTable* t);

// True when the node is a var() or env() function or has one below it.
bool has_var(const Cv* node);
// At least three code points, the first two "-".
bool is_custom_name(const Chain* name);

// ---- Value computation: item tests ----

// 1 inherit, 2 initial, 3 unset, 4 revert, 5 revert-layer, else 0.
int32_t keyword_kind(const Cv* node);
bool is_ident_word(const Cv* node, const char* bytes, uint64_t n);
bool is_solidus(const Cv* node);
bool property_inherited(uint32_t id);
// The CSS number at the start of the chain (the rest is ignored).
double chain_number(const Chain* text);
// thin, medium, thick or a length.
bool parse_border_width(const Cv* node, double* value, uint32_t* unit);
// 1 hidden ... 9 outset; 0 for none and for anything else.
uint32_t value_border_style(const Cv* node);
// A colour (not currentcolor).
bool parse_color_value(const Cv* node, uint32_t* color);
bool is_current_color(const Cv* node);
bool value_flex_direction(const Cv* node, uint32_t* code);
bool value_flex_wrap(const Cv* node, uint32_t* code);
// An absolute size keyword and its size in px.
bool font_size_keyword(const Cv* node, double* px);
bool value_font_style(const Cv* node, uint32_t* code);
bool value_font_weight(const Cv* node, uint32_t parent_weight, uint32_t* weight);
bool is_repeat_word(const Cv* node);
bool has_auto_flow(const Cv* value);

// ---- Value computation: grid shorthands ----

OkResult grid_place_shorthand(Cv* value, bool important, bool is_column, bool is_row,
                              rt::GcVec* out);
OkResult grid_template_shorthand(Cv* value, bool important, rt::GcVec* out);

}  // namespace cascade
