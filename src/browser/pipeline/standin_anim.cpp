// Stand-in keyframe sets and animation engine (see the header).
#include "browser/pipeline/standin_anim.h"

#include "lib/gc/type_ids.h"

namespace keyframes {

namespace {
gc::TypeReg<KeySet> reg_keyset(gc::kTypeKeySetStandin, "KeySetStandin", 0,
                               {offsetof(KeySet, rules)});
}

node::Result<KeySet> keyset_new() {
  KeySet* k = rt::gc_new<KeySet>(gc::kTypeKeySetStandin);
  if (k == nullptr) return {1, nullptr};
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {1, nullptr};
  k->rules = v.vec;
  return {0, k};
}

CountResult keyset_collect(KeySet* set, const cv::Cv* sheet) {
  uint64_t n = 0;
  for (uint64_t i = 0; sheet != nullptr && i < cv::cv_kids_count(sheet); ++i) {
    cv::Cv* r = cv::cv_kid(sheet, i);
    if (r == nullptr || r->kind != cv::kAtRule) continue;
    const node::Chain* name = r->text;
    if (!node::chain_equal_ascii(name, "keyframes", 9) &&
        !node::chain_equal_ascii(name, "-webkit-keyframes", 17))
      continue;
    if (rt::gcvec_append_raw(set->rules, reinterpret_cast<uint64_t>(r)).status != 0) return {1, n};
    ++n;
  }
  return {0, n};
}

}  // namespace keyframes

namespace engine {

namespace {
gc::TypeReg<Engine> reg_engine(gc::kTypeEngineStandin, "EngineStandin", 0,
                               {offsetof(Engine, keys), offsetof(Engine, targets)});
}

node::Result<Engine> engine_new() {
  Engine* e = rt::gc_new<Engine>(gc::kTypeEngineStandin);
  if (e == nullptr) return {1, nullptr};
  rt::VecResult v = rt::gcvec_new();
  if (v.status != 0) return {1, nullptr};
  e->targets = v.vec;
  return {0, e};
}

void engine_keys_set(Engine* e, keyframes::KeySet* keys) {
  if (e != nullptr) e->keys = keys;
}

uint32_t engine_style(Engine*, node::Node*, cascade::Style*, cascade::Style*, sel::MatchCtx*,
                      cascade::WinnerTable*, cascade::Style*) {
  return 0;
}

uint32_t engine_tick(Engine* e, uint64_t now_us) {
  if (e != nullptr) e->now_us = now_us;
  return 0;
}

}  // namespace engine
