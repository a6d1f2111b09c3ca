// Stand-in for the animation engine and keyframe sets as the page build and
// element styling call them: a keyframe set that counts the @keyframes
// rules of the sheets given to it, and an engine that keeps the set and the
// time of its last tick but animates nothing (styles pass unchanged). The
// animation module replaces this file under the same names.
#pragma once

#include <cstdint>

#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "dom/node/node.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"

namespace keyframes {

struct KeySet {
  gc::Field<rt::GcVec> rules;  // the @keyframes rules collected
};
node::Result<KeySet> keyset_new();
// Adds the @keyframes rules of a parsed sheet; status 0 with their number.
struct CountResult {
  uint32_t status;
  uint64_t count;
};
CountResult keyset_collect(KeySet* set, const cv::Cv* sheet);

}  // namespace keyframes

namespace engine {

struct Engine {
  gc::Field<keyframes::KeySet> keys;
  gc::Field<rt::GcVec> targets;  // elements its animations target
  uint64_t now_us;
};
node::Result<Engine> engine_new();
void engine_keys_set(Engine* e, keyframes::KeySet* keys);
uint32_t engine_style(Engine* e, node::Node* elem, cascade::Style* style, cascade::Style* parent,
                      sel::MatchCtx* ctx, cascade::WinnerTable* winners, cascade::Style* old_style);
uint32_t engine_tick(Engine* e, uint64_t now_us);

}  // namespace engine
