// Records that let the page pipeline skip work: the media-result record
// (every @media block that rule collection evaluated, with its result, so a
// relayout can check with a few evaluations whether collecting again would
// give the same rules), the collection counters, and the cascade's breath
// hook, which long rule collections give a turn once per 30 ms. Module
// state, main thread only.
#pragma once

#include <cstdint>

#include "css/queries/media.h"
#include "css/syntax/parser.h"
#include "lib/gc/vec.h"

namespace cascade {

// ---- Media-result record ----
inline constexpr uint64_t kMedMax = 64;

// Starts recording into the vector (none: not recording); bits and count 0.
void med_rec_an(rt::GcVec* recorder);
void med_rec_aus();
uint64_t med_bits();
uint64_t med_count();
rt::GcVec* med_recorder();
// Notes one evaluated @media block and its result.
void med_notieren(cv::Cv* at_rule, bool result);
bool med_rec_replay(const rt::GcVec* source, uint64_t count, uint64_t bits);
bool med_equal(const rt::GcVec* record, uint64_t bits, uint64_t count, const Media* media);

// ---- Collection counters (only grow, for the whole process) ----
// Rule collection counts what it keeps and drops; the declaration builder
// keeps its own counters (w_ein ... d_cvroh).
struct CollectCounters {
  uint64_t discarded_sel;
  uint64_t discarded_atfremd;
  uint64_t discarded_media;
  uint64_t rules_ok;
};
extern CollectCounters collect_counters;

uint64_t discarded_sel();
uint64_t discarded_atfremd();
uint64_t discarded_media();
uint64_t rules_ok();

// ---- Time slicing ----
using BreathFn = void (*)();
inline constexpr uint64_t kBreathSliceUs = 30000;

struct BreathState {
  BreathFn breath_hook;
  uint64_t breath_last;  // monotonic microseconds at which the last slice began
  int32_t breath_off;    // 1 once switched off for the run
};
extern BreathState breath_state;

void cascade_breath_set(BreathFn hook);
void cascade_atem_off();
uint64_t catem_now();
// Called by rule collection before items 0, 64, 128 ... of every list.
void catem_maybe();

}  // namespace cascade
