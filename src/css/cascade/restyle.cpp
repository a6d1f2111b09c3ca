// Media-result records, collection counters and the cascade's breath
// checkpoints.
#include "css/cascade/restyle.h"

#include "css/queries/media.h"
#include "vclock/vclock.h"

namespace cascade {

namespace {

struct MedRecord {
  uint64_t bits;
  uint64_t count;
};
MedRecord med;
gc::Global<rt::GcVec> med_vec;

// Appends one traced reference; false on any failure.
bool append_ref(rt::GcVec* v, const void* ref) {
  rt::AppendResult r = rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(ref));
  return r.status == 0 && r.ok;
}

}  // namespace

void med_rec_an(rt::GcVec* recorder) {
  med_vec = recorder;
  med.bits = 0;
  med.count = 0;
}

void med_rec_aus() {
  med_vec = nullptr;
}
uint64_t med_bits() {
  return med.bits;
}
uint64_t med_count() {
  return med.count;
}
rt::GcVec* med_recorder() {
  return med_vec;
}

void med_notieren(cv::Cv* at_rule, bool result) {
  rt::GcVec* v = med_vec;
  if (v == nullptr) return;
  if (med.count >= kMedMax) {
    ++med.count;
    return;
  }
  if (!append_ref(v, at_rule)) {
    med.count = kMedMax + 1;
    return;
  }
  if (result) med.bits |= uint64_t{1} << med.count;
  ++med.count;
}

bool med_rec_replay(const rt::GcVec* source, uint64_t count, uint64_t bits) {
  if (count > kMedMax) {
    med.count = count;
    med.bits = bits;
    return true;
  }
  if (count == 0) {
    med.count = 0;
    med.bits = bits;
    return true;
  }
  rt::GcVec* v = med_vec;
  if (v == nullptr || source == nullptr || rt::gcvec_length(source) < count) {
    med.count = kMedMax + 1;
    return false;
  }
  for (uint64_t i = rt::gcvec_length(v); i < count; ++i) {
    if (!append_ref(v, rt::gcvec_read<cv::Cv>(source, i))) {
      med.count = kMedMax + 1;
      return false;
    }
  }
  med.count = count;
  med.bits = bits;
  return true;
}

bool med_equal(const rt::GcVec* record, uint64_t bits, uint64_t count, const Media* media) {
  if (count > kMedMax) return false;
  if (count == 0) return true;
  if (record == nullptr || rt::gcvec_length(record) != count) return false;
  for (uint64_t i = 0; i < count; ++i) {
    bool now = media_matches(rt::gcvec_read<cv::Cv>(record, i), media);
    if (now != (((bits >> i) & 1) != 0)) return false;
  }
  return true;
}

// ---- Counters ----

CollectCounters collect_counters;

uint64_t discarded_sel() {
  return collect_counters.discarded_sel;
}
uint64_t discarded_atfremd() {
  return collect_counters.discarded_atfremd;
}
uint64_t discarded_media() {
  return collect_counters.discarded_media;
}
uint64_t rules_ok() {
  return collect_counters.rules_ok;
}

// ---- Time slicing ----

BreathState breath_state;

void cascade_breath_set(BreathFn hook) {
  breath_state.breath_hook = breath_state.breath_off == 1 ? nullptr : hook;
}

void cascade_atem_off() {
  breath_state.breath_off = 1;
  breath_state.breath_hook = nullptr;
}

uint64_t catem_now() {
  uint64_t ts[2] = {0, 0};
  vclock::clock_read(1, ts);
  return ts[0] * 1000000 + ts[1] / 1000;
}

void catem_maybe() {
  BreathFn hook = breath_state.breath_hook;
  if (hook == nullptr) return;
  uint64_t now = catem_now();
  if (breath_state.breath_last == 0 || now < breath_state.breath_last) {
    breath_state.breath_last = now;
    return;
  }
  if (now - breath_state.breath_last < kBreathSliceUs) return;
  hook();
  breath_state.breath_last = catem_now();
}

}  // namespace cascade
