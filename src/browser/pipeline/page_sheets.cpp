// Sheet text decoding and whole-sheet parsing, resumable stylesheet runs,
// the rule cache (per attach position: the rules, layer registry and media
// results of the last committed build), the sheet cache (parsed sheets by
// text hash) and document-order walks.
#include "breath/breath.h"
#include "browser/pipeline/page.h"
#include "css/cascade/layers.h"
#include "css/cascade/restyle.h"
#include "lib/gc/heap.h"

namespace page {

RuleCache rule_cache;

namespace {

// Every reference the caches hold lives in one registered root region.
enum RefIndex : uint64_t {
  kRefTail = 0,
  kRefSavedTail = 1,
  kRefSavedNext = 2,
  kRefReplay = 3,
  kRefIndex = 4,
  kRefSlots = 5,                            // 3 per slot: sheet, head, tail
  kRefNotes = kRefSlots + 3 * kCacheSlots,  // current notes
  kRefStored = kRefNotes + kSheetNotes,     // stored notes
  kRefCount = kRefStored + kSheetNotes,
};

uint64_t g_refs[kRefCount];
struct RefsRoot {
  RefsRoot() { rt::gc_root_register(g_refs, sizeof g_refs); }
} g_refs_root;

template <typename T>
T* ref(uint64_t i) {
  return reinterpret_cast<T*>(g_refs[i]);
}
void ref_set(uint64_t i, const void* p) {
  g_refs[i] = reinterpret_cast<uint64_t>(p);
}

// Sheet-cache notes: hash and length beside the sheet references.
uint64_t g_note_hash[kSheetNotes], g_note_len[kSheetNotes], g_note_n = 0;
uint64_t g_stored_hash[kSheetNotes], g_stored_len[kSheetNotes], g_stored_n = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Media environment key
// ---------------------------------------------------------------------------

void media_key(MediaKey* key, double width, double height) {
  cascade::media_new(key, width, height);
  key->font_size = 16.0;
  key->dark = 0;
  key->type = 1;
  key->reduced_motion = 0;
}

bool key_equal(const MediaKey* a, const MediaKey* b) {
  return a->width == b->width && a->height == b->height && a->font_size == b->font_size &&
         a->dark == b->dark && a->type == b->type && a->reduced_motion == b->reduced_motion;
}

// ---------------------------------------------------------------------------
// Sheet text
// ---------------------------------------------------------------------------

void decode_bytes(const uint8_t* bytes, uint64_t length, mem::CpBuf* out) {
  out->len = 0;
  if (out->cap < length) mem::cp_grow(out, length);
  if (out->cap < length) return;
  uint64_t i = 0;
  while (i < length) {
    uint32_t b = bytes[i];
    auto next = [&](uint64_t k) -> uint32_t { return i + k < length ? bytes[i + k] & 0x3Fu : 0u; };
    uint32_t cp;
    uint64_t take;
    if (b < 0x80) {
      cp = b;
      take = 1;
    } else if (b < 0xE0) {
      cp = (b & 0x1F) * 64 + next(1);
      take = 2;
    } else if (b < 0xF0) {
      cp = (b & 0x0F) * 4096 + next(1) * 64 + next(2);
      take = 3;
    } else {
      cp = (b & 0x07) * 262144 + next(1) * 4096 + next(2) * 64 + next(3);
      take = 4;
    }
    out->data[out->len++] = cp;
    i += take;
  }
}

SheetResult parse_sheet(const mem::CpBuf* text, tok::Tokens* tokens) {
  tok::tokenize_ptr(tokens, text->data, text->len);
  cv::Cursor c;
  cv::parser_new(&c, tokens);
  cv::Result<Cv> r = cv::parse_rules(&c, true);
  if (r.status != 0) return {r.status, nullptr};
  return {0, r.value};
}

SheetResult sheet_whole(const mem::CpBuf* text, tok::Tokens* tokens) {
  if (state.slice_budget_us == 0) return parse_sheet(text, tokens);
  place_set(14);
  SheetRun run = sheetrun_new();
  uint32_t st = sheet_start(&run, text, tokens);
  if (st != 0) return {st, nullptr};
  page_atem();
  place_set(2);
  for (;;) {
    DoneResult d = sheet_step(&run, now_us() + state.slice_budget_us);
    if (d.status != 0) return {d.status, nullptr};
    page_atem();
    if (d.done) return {0, sheet_result(&run)};
  }
}

// ---------------------------------------------------------------------------
// Stylesheet runs
// ---------------------------------------------------------------------------

SheetRun sheetrun_new() {
  SheetRun r{};
  return r;
}

uint32_t sheet_start(SheetRun* run, const mem::CpBuf* text, tok::Tokens* tokens) {
  tok::tokenize_ptr(tokens, text->data, text->len);
  run->tokens = tokens;
  cv::parser_new(&run->cursor, tokens);
  run->mode = 0;
  run->running = false;
  cv::Result<Cv> l = cv::cv_new(48);
  if (l.status != 0) return l.status;
  run->result = l.value;
  cv::half_new(&run->state);
  run->running = true;
  return 0;
}

DoneResult sheet_step(SheetRun* run, uint64_t deadline_us) {
  if (!run->running) return {0, true};
  cv::StepResult s = cv::parse_stylesheet_step(&run->cursor, run->result, &run->state, deadline_us);
  if (s.status != 0) return {s.status, false};
  if (s.done) run->running = false;
  return {0, s.done};
}

Cv* sheet_result(const SheetRun* run) {
  return run->result;
}

Rule* chain_last(Rule* rule) {
  if (rule == nullptr) return nullptr;
  while (rule->next.get() != nullptr) rule = rule->next;
  return rule;
}

// ---------------------------------------------------------------------------
// Rule cache
// ---------------------------------------------------------------------------

Rule* rc_tail() {
  return ref<Rule>(kRefTail);
}
Rule* rc_saved_tail() {
  return ref<Rule>(kRefSavedTail);
}
Rule* rc_saved_next() {
  return ref<Rule>(kRefSavedNext);
}
void rc_replay_target(rt::GcVec* target) {
  ref_set(kRefReplay, target);
}
cascade::RIndex* rc_stored_index() {
  return ref<cascade::RIndex>(kRefIndex);
}

uint8_t* rc_snap_at(uint64_t i) {
  if (rule_cache.arena == nullptr || i >= kCacheSlots) return nullptr;
  return rule_cache.arena + i * cascade::layer_snap_bytes();
}

void rc_begin(bool enabled, const MediaKey* key) {
  RuleCache& c = rule_cache;
  g_note_n = 0;
  c.cursor = 0;
  ref_set(kRefTail, nullptr);
  c.failed = false;
  c.same = false;
  c.active = false;
  c.reuse_limit = 0;
  ref_set(kRefSavedTail, nullptr);
  c.saved_pos = 0;
  ref_set(kRefSavedNext, nullptr);
  if (!enabled) {
    c.valid = false;
    return;
  }
  if (c.arena == nullptr) {
    c.arena = static_cast<uint8_t*>(mem::heap_alloc(kCacheSlots * cascade::layer_snap_bytes()));
    if (c.arena == nullptr) {
      c.valid = false;
      return;
    }
  }
  c.active = true;
  if (c.valid && key_equal(key, &c.stored_key)) {
    c.same = true;
    c.reuse_limit = c.prev_count;
  }
  c.valid = false;
}

AttachResult add_sheet(Rule* head, Cv* sheet, int32_t origin, uint32_t* counter,
                       names::Names* names, mem::CpBuf* scratch, const MediaKey* key) {
  if (sheet == nullptr) return {0, head};
  uint32_t next = *counter;
  cascade::Result<Rule> r =
      cascade::collect_rules_media(sheet, origin, *counter, names, scratch, &next, key);
  if (r.status != 0) return {r.status, head};
  *counter = next;
  if (r.value == nullptr) return {0, head};
  if (head == nullptr) return {0, r.value};
  chain_last(head)->next = r.value;
  return {0, head};
}

namespace {

// Cuts the chain after the current tail, remembering what followed it.
void cut_after_tail() {
  Rule* tail = rc_tail();
  ref_set(kRefSavedTail, tail);
  if (tail != nullptr) {
    ref_set(kRefSavedNext, tail->next.get());
    tail->next = nullptr;
  }
}

}  // namespace

AttachResult rc_attach(Rule* head, Cv* sheet, int32_t origin, uint32_t* counter,
                       names::Names* names, mem::CpBuf* scratch, const MediaKey* key,
                       bool cacheable) {
  RuleCache& c = rule_cache;
  uint64_t o = c.cursor++;
  if (!c.active || o >= kCacheSlots) {
    c.failed = true;
    if (c.same && rc_tail() != nullptr) rc_tail()->next = nullptr;
    c.same = false;
    AttachResult r = add_sheet(head, sheet, origin, counter, names, scratch, key);
    if (r.status == 0) ref_set(kRefTail, chain_last(r.head));
    return r;
  }
  uint64_t base = kRefSlots + 3 * o;
  if (c.same && cacheable && o < c.reuse_limit && sheet != nullptr && ref<Cv>(base) == sheet &&
      c.slot_serial[o] == c.serial) {
    *counter = c.slot_counter[o];
    cascade::layer_snap_load(rc_snap_at(o));
    if (!cascade::med_rec_replay(ref<rt::GcVec>(kRefReplay), c.slot_med_count[o],
                                 c.slot_med_bits[o]))
      c.failed = true;
    ref_set(kRefTail, ref<Rule>(base + 2));
    ++c.hits;
    return {0, ref<Rule>(base + 1)};
  }
  if (c.same) {
    c.same = false;
    c.saved_pos = o;
    cut_after_tail();
  }
  ++c.misses;
  cascade::scope_implicit_take();
  uint32_t next = *counter;
  cascade::Result<Rule> r = {0, nullptr};
  if (sheet != nullptr)
    r = cascade::collect_rules_media(sheet, origin, *counter, names, scratch, &next, key);
  if (r.status != 0) return {r.status, head};
  bool implicit = cascade::scope_implicit_take();
  *counter = next;
  Rule* result = head;
  if (r.value != nullptr) {
    if (head != nullptr && rc_tail() != nullptr) {
      rc_tail()->next = r.value;
    } else if (head != nullptr) {
      chain_last(head)->next = r.value;
    } else {
      result = r.value;
    }
    ref_set(kRefTail, chain_last(r.value));
  }
  c.slot_serial[o] = c.serial;
  ref_set(base, cacheable && !implicit ? sheet : nullptr);
  ref_set(base + 1, result);
  ref_set(base + 2, rc_tail());
  c.slot_counter[o] = next;
  c.slot_med_count[o] = cascade::med_count();
  c.slot_med_bits[o] = cascade::med_bits();
  cascade::layer_snap_save(rc_snap_at(o));
  return {0, result};
}

void rc_end() {
  RuleCache& c = rule_cache;
  if (c.active && c.same) {
    c.saved_pos = c.cursor;
    cut_after_tail();
  }
  c.same = false;
}

bool rc_ix_reuse() {
  const RuleCache& c = rule_cache;
  return c.active && !c.failed && c.reuse_limit != 0 && c.saved_pos == c.reuse_limit &&
         rc_saved_tail() != nullptr && rc_stored_index() != nullptr &&
         static_cast<cascade::RIndex*>(kld(kKeptIndex)) == rc_stored_index();
}

void rc_commit(const MediaKey* key, cascade::RIndex* index) {
  RuleCache& c = rule_cache;
  ref_set(kRefIndex, index);
  if (!c.active || c.failed) {
    c.valid = false;
    g_stored_n = 0;
    return;
  }
  c.prev_count = c.cursor;
  c.stored_key = *key;
  c.valid = true;
  for (uint64_t i = 0; i < g_note_n; ++i) {
    g_stored_hash[i] = g_note_hash[i];
    g_stored_len[i] = g_note_len[i];
    ref_set(kRefStored + i, ref<Cv>(kRefNotes + i));
  }
  g_stored_n = g_note_n;
}

void rc_invalidate() {
  rule_cache.valid = false;
  g_stored_n = 0;
}

void page_forget_build() {
  rc_invalidate();
  state.relayout_possible = 0;
  state.source_equal = 0;
  for (uint64_t i = 0; i < kKeptSlots; ++i) kst(i, nullptr);
}

uint64_t page_rc_stat(uint32_t which) {
  return which == 0 ? rule_cache.hits : rule_cache.misses;
}

// ---------------------------------------------------------------------------
// Sheet cache
// ---------------------------------------------------------------------------

uint64_t cp_hash(const mem::CpBuf* text) {
  uint64_t h = 0x14650fb0739d0383ull;
  for (uint64_t i = 0; i < text->len; ++i) h = (h ^ text->data[i]) * 0x100000001b3ull;
  return h;
}

Cv* sc_find(uint64_t hash, uint64_t length) {
  if (!rule_cache.active) return nullptr;
  for (uint64_t i = 0; i < g_stored_n; ++i) {
    if (g_stored_hash[i] == hash && g_stored_len[i] == length) return ref<Cv>(kRefStored + i);
  }
  return nullptr;
}

void sc_note(uint64_t hash, uint64_t length, Cv* sheet) {
  if (g_note_n >= kSheetNotes || sheet == nullptr) return;
  g_note_hash[g_note_n] = hash;
  g_note_len[g_note_n] = length;
  ref_set(kRefNotes + g_note_n, sheet);
  ++g_note_n;
}

// ---------------------------------------------------------------------------
// Walks
// ---------------------------------------------------------------------------

Node* next_in_order(const Node* n, const Node* root) {
  if (n == nullptr) return nullptr;
  if (n->first_child.get() != nullptr) return n->first_child;
  for (const Node* a = n; a != nullptr && a != root; a = a->parent) {
    if (a->next_sibling.get() != nullptr) return a->next_sibling;
  }
  return nullptr;
}

void elem_text(const Node* elem, mem::CpBuf* buf) {
  buf->len = 0;
  for (const Node* c = elem == nullptr ? nullptr : elem->first_child.get(); c != nullptr;
       c = c->next_sibling) {
    if (c->kind == node::kText)
      node::chain_after_cpbuf(static_cast<const node::Text*>(c)->data, buf);
  }
}

}  // namespace page
