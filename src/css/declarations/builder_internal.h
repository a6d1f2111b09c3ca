// The steps of the declaration builder (css/declarations/builder.cpp,
// shorthand.cpp): the name tests of the shorthands, made-up values, and one
// expansion per shorthand family. Each expansion answers (status,
// accepted). Exposed for the builder's tests.
#pragma once

#include <cstdint>

#include "css/declarations/builder.h"

namespace cascade {

// One declaration of the id with the value (flag !important when asked).
OkResult append_one(uint32_t id, Cv* value, bool important, rt::GcVec* out);
// One declaration of the id whose value is a new list holding the item.
OkResult append_item(uint32_t id, Cv* item, bool important, rt::GcVec* out);

bool is_important_word(const Cv* node);
bool is_bang_delim(const Cv* node);

// Name tests.
bool is_inset_shorthand(const Chain* name);
uint32_t shorthand_group(const Chain* name);  // id of the top side, or 199
bool is_border_shorthand(const Chain* name);
uint32_t border_side_shorthand(const Chain* name);  // 0-3, or 4
bool is_flex_shorthand(const Chain* name);
bool is_flex_flow_shorthand(const Chain* name);
uint32_t place_shorthand(const Chain* name);  // id of the first longhand, or 199
bool is_overflow_shorthand(const Chain* name);
// Which of n values feeds side (or corner) s.
uint64_t box_index(uint64_t n, uint64_t side);

// Made-up values: a new list node holding one new token node.
Result<Cv> made_up_value(int32_t kind, uint32_t digit);
Result<Cv> made_up_initial();
Result<Cv> made_up_medium();

// The expansion steps of the builder. Each answers (status, accepted).
OkResult expand_logical_pair(uint32_t start_id, uint32_t end_id, Cv* value, bool important,
                             rt::GcVec* out);
OkResult expand_box(uint32_t first_id, Cv* value, bool important, rt::GcVec* out);
OkResult expand_overflow(Cv* value, bool important, rt::GcVec* out);
OkResult expand_place(uint32_t first_id, Cv* value, bool important, rt::GcVec* out);
OkResult expand_flex(Cv* value, bool important, rt::GcVec* out);
OkResult expand_flex_flow(Cv* value, bool important, rt::GcVec* out);
OkResult expand_border_side(uint32_t side, Cv* value, bool important, rt::GcVec* out);
OkResult expand_border(Cv* value, bool important, rt::GcVec* out);

// font.
OkResult font_shorthand(Cv* value, bool important, rt::GcVec* out);
bool font_system_keyword(const Cv* item);
bool font_variant_or_width_word(const Cv* item);
bool font_size_token(const Cv* item);
bool is_angle_token(const Cv* item);

// outline and border-radius.
OkResult outline_shorthand(Cv* value, bool important, rt::GcVec* out);
OkResult radius_shorthand(Cv* value, bool important, rt::GcVec* out);
Cv* radius_pick(const Cv* value, uint64_t index, bool vertical);

}  // namespace cascade
