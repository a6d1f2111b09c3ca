// The page pipeline: one page at a time, from a document to a painted
// canvas. Its state is one process-wide record (PageState) holding the
// kept results of the last build for relayout and incremental update, the
// build controls the page host sets, the phase, slice and breath
// bookkeeping, the page trace file and the per-load timings and counts.
//
// The module is split over several files of namespace page:
//   page_state.cpp    the state record, its accessors, the page's breath,
//                     slice mode, the environment switches, the trace file
//                     and the per-load sums
//   page_sheets.cpp   sheet text decoding, stylesheet runs, the rule cache
//                     and the sheet cache, document-order walks
//   page_style.cpp    element styling and the presentational hints
//   page_change.cpp   style change classification
//   page_build.cpp    the page build with its reuse paths
//   page_relayout.cpp relayout, container-query settle, box counts, the
//                     scroll height and the parsed link marks
//   page_paint.cpp    painting a built page whole or in slices
//   page_hits.cpp     link hits, the viewport meta tag, the slice plan,
//                     the title and the page switches
//   page_fonts.cpp    the web-font face table
// Times are u64 microseconds of the monotonic clock. Main thread only.
#pragma once

#include <cstdint>

#include "css/cascade/rule_index.h"
#include "css/cascade/rules.h"
#include "css/queries/media.h"
#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "dom/parser/driver.h"
#include "font/select/metrics.h"
#include "layout/box/box.h"
#include "lib/gc/vec.h"
#include "std/text/mem.h"

namespace engine {
struct Engine;
}
namespace images {
struct ImageStore;
}
namespace painter {
struct Painter;
}

namespace page {

using BreathFn = void (*)();
using box::Box;
using cascade::Rule;
using cascade::Style;
using cv::Cv;
using metrics::FontSet;
using node::Node;

// ---------------------------------------------------------------------------
// Page state
// ---------------------------------------------------------------------------

inline constexpr uint64_t kKeptSlots = 16;
// Slots of the kept-results table.
enum KeptSlot : uint64_t {
  kKeptDocument = 0,
  kKeptRules = 1,
  kKeptIndex = 2,
  kKeptStyles = 3,
  kKeptInitial = 4,
  kKeptMedia = 5,
  kKeptRoot = 6,
  kKeptSheets = 7,
  kKeptEngine = 8,
  kKeptKeyframes = 9,
  kKeptStyleElems = 10,
  kKeptHover = 11,
  kKeptRuleFlags1 = 12,
  kKeptUpdateList = 13,
  kKeptFocus = 14,
  kKeptRuleFlags2 = 15,
};

// Pipeline phases.
enum Phase : uint32_t {
  kPhaseDocument = 0,
  kPhaseSheets = 1,
  kPhaseCascade = 2,
  kPhaseLayout = 3,
  kPhasePaintContext = 4,
  kPhasePaint = 5,
};

inline constexpr uint64_t kTimes = 9;
inline constexpr uint64_t kNumbers = 47;
inline constexpr uint64_t kTraceBytes = 65536;
inline constexpr uint64_t kEnvBytes = 32768;

struct PageState {
  // Kept results.
  uint64_t* kept;  // 16 reference slots (page heap, registered as a root region)
  uint32_t relayout_possible;
  uint64_t layout_gen;
  uint64_t kept_sheet_n;
  double kept_width, kept_height;
  uint64_t kept_media_bits, kept_media_n;
  uint32_t casc_kept;
  uint64_t casc_why;
  uint64_t ix_inc_us;
  uint64_t layer_sig;
  uint64_t keyframe_n;
  uint64_t ix_reuse_n;
  uint64_t styles_reused;
  uint64_t restyle_cuts;
  // Build control.
  node::Document* document_preset;  // rooted (registered at start-up)
  uint32_t source_equal;
  double media_w, media_h;
  uint32_t flow_force;
  uint32_t relayout_reason;
  uint32_t reason_once;  // initial value 1
  uint64_t probe;
  // Phases, slices and profiling.
  uint32_t phase;
  uint64_t phase_us[6];
  uint32_t place;
  uint32_t prof_phase;
  uint64_t last_breath_us;
  uint64_t slice_budget_us;   // initial value 100000
  uint64_t breath_budget_us;  // initial value 6000
  uint64_t breath_count;
  uint64_t stretch_max_us;
  uint64_t indivisible_max_us;
  uint32_t indivisible_phase;
  BreathFn breath_callback;
  BreathFn slice_callback;
  // Per-load statistics.
  uint64_t time_us[kTimes];
  uint64_t phase_sum_us[kTimes];
  uint64_t sum_builds, sum_relayouts;
  uint64_t number[kNumbers];
  uint8_t abw_name[64];
  uint64_t abw_name_n;
  // Page trace file and environment.
  uint32_t trace_on;
  uint8_t trace_path[256];
  uint64_t trace_path_len;
  uint32_t trace_fresh;  // initial value 1
  uint8_t trace_buf[kTraceBytes];
  uint64_t trace_fill;
  uint32_t env_done;
  uint8_t env_buf[kEnvBytes];
  // Switches the environment sets (1 = on).
  uint32_t width_cache_off;
  uint32_t invalidation_off;
  uint32_t restyle_cut_off;
};
extern PageState state;

uint64_t page_layout_gen();
uint32_t page_relayout_reason();
void page_reason_once_set(uint32_t value);
void page_flow_force(bool on);
// The inline-layout memo and its check switch (--ifc=, --ifc-check=).
void page_ifc_set(bool memo, bool check);
void page_document_preset(node::Document* document);
void page_media_window(double width, double height);
double med_w(double fallback);
double med_h(double fallback);
void page_source_equal(bool on);
Node* page_kept_doc();
Box* page_kept_root();
rt::GcMap* page_kept_styles();
void* kld(uint64_t slot);
void kst(uint64_t slot, const void* value);
bool keep_auf();
void page_breath_set(BreathFn callback);
void place_set(uint32_t code);
void breath_slice();
uint32_t page_phase();
uint64_t page_phase_us(uint64_t i);
uint64_t page_unteilbar_max();
uint32_t page_atomic_place();
void phase_set(uint32_t phase);
void pp_set(uint32_t profiler_phase);
void page_prof_close();

// ---------------------------------------------------------------------------
// Page breath, slice mode, environment, trace file, sums
// ---------------------------------------------------------------------------

void page_atem();
void page_scheiben_an(uint64_t budget_us);
void page_slice_budget(uint64_t budget_us);
uint64_t page_slice_max();
uint64_t page_slice_n();
void page_slice_null();
void page_between_fn(BreathFn fn);
void call_between(BreathFn fn);
uint64_t page_code_of(BreathFn fn);

void env_read();
bool env_fits(const uint8_t* bytes, uint64_t length, uint64_t position, const char* name,
              uint64_t name_length);
void page_trace_file(const uint8_t* path, uint64_t length);
void page_trace_off();
void trace_line(uint8_t letter, uint64_t time, uint32_t a, uint64_t b);
void trace_push(uint8_t byte);
void trace_push_dec(uint64_t value);
void page_trace_clear();

uint64_t page_time(uint64_t i);
uint64_t page_sum(uint64_t i);
uint64_t page_sum_n_build();
uint64_t page_sum_n_relay();
void sum_drag(bool is_relayout);
void page_sum_null();
uint64_t page_number(uint64_t i);
const uint8_t* page_abw_name();
uint64_t page_abw_name_n();
void page_probe_set(uint64_t value);
Node* page_document();
Box* page_root();
bool page_relayout_possible();
void page_forget_boxes();
uint64_t page_discarded_sel();
uint64_t page_discarded_atfremd();
uint64_t page_discarded_media();
uint64_t page_rules_ok();
uint8_t byte_at(const uint8_t* bytes, uint64_t length, uint64_t i);
// Monotonic clock in microseconds.
uint64_t now_us();
// The final stretch of a build, relayout or paint: accounts it, writes the
// Z and M lines, flushes the trace and clears last_breath_us.
void stretch_close(uint64_t now, bool account);

// ---------------------------------------------------------------------------
// Sheet text, stylesheet runs, rule cache, sheet cache
// ---------------------------------------------------------------------------

// Media environment key (compared field by field).
using MediaKey = cascade::Media;
void media_key(MediaKey* key, double width, double height);
bool key_equal(const MediaKey* a, const MediaKey* b);

struct SheetResult {
  uint32_t status;  // 0 ok, else the CSS parser's status
  Cv* rules;        // the sheet's top-level rule list
};

void decode_bytes(const uint8_t* bytes, uint64_t length, mem::CpBuf* out);
SheetResult parse_sheet(const mem::CpBuf* text, tok::Tokens* tokens);
SheetResult sheet_whole(const mem::CpBuf* text, tok::Tokens* tokens);

struct SheetRun {
  tok::Tokens* tokens;
  cv::Cursor cursor;
  int32_t mode;
  Cv* result;
  cv::Half state;
  bool running;
};
SheetRun sheetrun_new();
struct DoneResult {
  uint32_t status;
  bool done;
};
uint32_t sheet_start(SheetRun* run, const mem::CpBuf* text, tok::Tokens* tokens);
DoneResult sheet_step(SheetRun* run, uint64_t deadline_us);
Cv* sheet_result(const SheetRun* run);
Rule* chain_last(Rule* rule);

inline constexpr uint64_t kCacheSlots = 96;
inline constexpr uint64_t kSheetNotes = 64;

struct RuleCache {
  bool active, valid, same, failed;
  uint64_t prev_count;
  uint64_t reuse_limit;
  uint64_t cursor;
  int32_t serial;
  uint64_t hits, misses;
  MediaKey stored_key;
  uint64_t saved_pos;
  uint8_t* arena;  // kCacheSlots layer snapshots
  // Per attach position (untraced words beside the traced reference table).
  int32_t slot_serial[kCacheSlots];
  uint32_t slot_counter[kCacheSlots];
  uint64_t slot_med_count[kCacheSlots];
  uint64_t slot_med_bits[kCacheSlots];
};
extern RuleCache rule_cache;

struct AttachResult {
  uint32_t status;
  Rule* head;
};
void rc_begin(bool enabled, const MediaKey* key);
AttachResult rc_attach(Rule* head, Cv* sheet, int32_t origin, uint32_t* counter,
                       names::Names* names, mem::CpBuf* scratch, const MediaKey* key,
                       bool cacheable);
AttachResult add_sheet(Rule* head, Cv* sheet, int32_t origin, uint32_t* counter,
                       names::Names* names, mem::CpBuf* scratch, const MediaKey* key);
void rc_end();
bool rc_ix_reuse();
void rc_commit(const MediaKey* key, cascade::RIndex* index);
void rc_invalidate();
void page_forget_build();
uint64_t page_rc_stat(uint32_t which);
uint8_t* rc_snap_at(uint64_t i);
// The rule cache's references (traced through a root region).
Rule* rc_tail();
Rule* rc_saved_tail();
Rule* rc_saved_next();
void rc_replay_target(rt::GcVec* target);
cascade::RIndex* rc_stored_index();

uint64_t cp_hash(const mem::CpBuf* text);
Cv* sc_find(uint64_t hash, uint64_t length);
void sc_note(uint64_t hash, uint64_t length, Cv* sheet);

Node* next_in_order(const Node* n, const Node* root);
void elem_text(const Node* elem, mem::CpBuf* buf);

// ---------------------------------------------------------------------------
// Element styling and presentational hints
// ---------------------------------------------------------------------------

// Interned name atoms of the style environment, in field order.
enum EnvAtom : uint32_t {
  kAtStyle,
  kAtBgcolor,
  kAtText,
  kAtColor,
  kAtBody,
  kAtFont,
  kAtWidth,
  kAtHeight,
  kAtImg,
  kAtCanvas,
  kAtVideo,
  kAtEmbed,
  kAtObject,
  kAtIframe,
  kAtTable,
  kAtTd,
  kAtTh,
  kAtTr,
  kAtTbody,
  kAtThead,
  kAtTfoot,
  kAtDiv,
  kAtP,
  kAtH1,
  kAtH2,
  kAtH3,
  kAtH4,
  kAtH5,
  kAtH6,
  kAtCellspacing,
  kAtCellpadding,
  kAtAlign,
  kAtBorder,
  kEnvAtoms
};

struct StyleEnv {
  tok::Tokens* tokens;
  mem::CpBuf* text;
  sel::MatchCtx* match_ctx;
  cascade::WinnerTable* winners;
  Rule* rules;
  cascade::RIndex* index;
  rt::GcMap* styles;
  rt::GcMap* old_styles;
  engine::Engine* engine;
  uint32_t atoms[kEnvAtoms];
};

StyleEnv style_env_new(names::Names* names, tok::Tokens* tokens, mem::CpBuf* text,
                       sel::MatchCtx* match_ctx, cascade::WinnerTable* winners);
Style* style_elem(StyleEnv* env, Node* node, Style* parent_style);
bool praes_attr_text(StyleEnv* env, Node* elem);

bool praes_attr_text2(Node* elem, mem::CpBuf* text, uint32_t bgcolor, uint32_t text_atom,
                      uint32_t color, uint32_t body, uint32_t font, uint32_t elem_name,
                      uint32_t width, uint32_t height, bool with_sizes);
bool praes_masz(Node* elem, mem::CpBuf* text, uint32_t attr, bool is_width);
bool weak_hint_text(const StyleEnv* env, Node* elem, Node* node, uint32_t name, mem::CpBuf* text);
bool hint_uint(const node::Chain* value, uint64_t* out);
void cp_push_uint(mem::CpBuf* text, uint64_t value);
bool hint_is(const node::Chain* value, const char* keyword, uint64_t length);
bool hint_text_align(const node::Chain* value, mem::CpBuf* text);
Node* hint_table_of(const Node* node, uint32_t atom);
void cp_push_lit(mem::CpBuf* text, const char* bytes, uint64_t length);
void hint_push(mem::CpBuf* text, const char* bytes, uint64_t length);
void cp_push_semi(mem::CpBuf* text);
void chain_to_cpbuf(const node::Chain* chain, mem::CpBuf* buf);
uint64_t page_link_scan(const uint8_t* bytes, uint64_t length, uint64_t* offsets, uint64_t* lengths,
                        uint64_t capacity);
uint64_t page_ent_entschaerfen(const uint8_t* bytes, uint64_t length, uint8_t* out,
                               uint64_t capacity, uint64_t* count);

// ---------------------------------------------------------------------------
// Style change classification
// ---------------------------------------------------------------------------

enum ChangeKind : uint32_t { kChangeNone = 0, kChangeRelayout = 1, kChangeRebuild = 2 };
uint32_t style_change_kind(const Style* old_style, const Style* new_style);
bool ph_same(const Style* a, const Style* b);
uint32_t pseudo_change_kind(const Style* a, const Style* b);
bool cv_deep_equal(const Cv* a, const Cv* b, uint32_t depth);
bool tl_same(const void* a, const void* b);
bool am_same(const void* a, const void* b);
bool gp_same(const void* a, const void* b);
uint64_t page_om_hits();
uint32_t page_upd_sheet();
bool page_sheet_refused();
uint64_t page_fl_t_items();
uint64_t page_fl_rufe();

// ---------------------------------------------------------------------------
// Page build, relayout, container queries, scroll height
// ---------------------------------------------------------------------------

// Where a build or relayout leaves its results.
struct BuildOut {
  double scroll_height;
  Box* root;
  rt::GcVec* paint_context;
  uint32_t area_atom;
  uint64_t box_count;
};

bool page_build(driver::ParseRun* driver, const uint8_t* text, uint64_t text_length,
                const uint8_t* ua_sheet, uint64_t ua_length, const uint8_t* const* linked,
                const uint64_t* linked_lengths, uint64_t linked_count, double width, double height,
                FontSet* fonts, images::ImageStore* images, double* scroll_height, Box** root,
                rt::GcVec** paint_context, uint32_t* area_atom, uint64_t* box_count);

bool page_relayout(driver::ParseRun* driver, FontSet* fonts, images::ImageStore* images,
                   double* scroll_height, Box** root, rt::GcVec** paint_context,
                   uint32_t* area_atom, uint64_t* box_count, double width, double height);
bool page_cq_settle(Box* root);
void cq_measure_walk(Box* b);
void page_cq_reset();
uint64_t count_boxes(const Box* b);

double roll_height(const Box* root, double minimum);
double box_bottom_edge(const Box* b);
void mark_static_left(Node* document, uint64_t flag);

// ---------------------------------------------------------------------------
// Page paint
// ---------------------------------------------------------------------------

uint64_t page_paint_core(Box* root, FontSet* fonts, painter::Painter* p, uint32_t background,
                         double width, double height);
uint64_t page_paint(Box* root, FontSet* fonts, painter::Painter* p, uint32_t background,
                    double width, double height);
uint64_t page_paint_band(Box* root, FontSet* fonts, painter::Painter* p, uint32_t background,
                         double width, double height, double top, double bottom);
rt::GcVec* page_paint_ops(Box* root);
// The painter's eight running time counters (rectangles, text, borders,
// shadows, images, gradients, clips, layers).
void painter_times(uint64_t out[8]);
// The end of a paint slice: a proposed end inside a backdrop range (rows of
// the band) is pushed to the range's bottom, at most to the height.
double slice_end(double end, double height, const double* tops, const double* bottoms, uint64_t n);
// Ten stall notes of a slice that took more than 80 ms: the growth of the
// painter's time counters since `before`, the build time and the slice time.
void slow_slice_notes(const uint64_t before[8], uint64_t build_us, uint64_t slice_us);
uint64_t page_paint_slice(Box* root, rt::GcVec* ops, FontSet* fonts, painter::Painter* p,
                          uint32_t background, bool first, double width, double height, double top,
                          double bottom, double origin, uint64_t* build_us, uint64_t* paint_us);

// ---------------------------------------------------------------------------
// Link hits, viewport meta, slice plan, title, page switches
// ---------------------------------------------------------------------------

bool page_hit_link(mem::MemBuf* address, Node* document, Box* root, uint32_t area_atom, double x,
                   double y);
bool page_hit_blank(Node* document, Box* root, uint32_t area_atom, double x, double y);
bool page_hit_width(const rt::GcVec* boxes, double* left_out, double* right_out, double x, double y,
                    double limit);
double page_meta_viewport(const uint8_t* bytes, uint64_t length, uint32_t* not_scalable_out,
                          double width, double zoom);
bool vp_fits_ab(const uint8_t* bytes, uint64_t length, uint64_t position, const char* pattern,
                uint64_t n);
uint8_t vp_small_b(uint8_t byte);
void page_scheiben_plan(double budget_us, uint64_t* rows_out, uint64_t* total_out, double* step_out,
                        uint64_t* count_out, double doc_height, double view_height, double scale,
                        double cost_per_row, double canvas_rows);
uint64_t page_titel(const uint8_t* bytes, uint64_t length, uint8_t* out, uint64_t capacity);
void page_anim_switch(bool on);
void page_inc_switch(bool on);
bool page_inc_on();
bool page_anim_on();

// ---------------------------------------------------------------------------
// Web-font faces
// ---------------------------------------------------------------------------

inline constexpr uint64_t kFaceMax = 192;

void page_faces_reset();
mem::MemBuf* wf_urlbuf();
void page_faces_prescan(driver::ParseRun* driver, Node* document, const uint8_t* bytes,
                        uint64_t length);
void faces_scan_cp(const mem::CpBuf* text, mem::CpBuf* out);
void wf_collect(const Cv* sheet, const cascade::Media* media);
uint64_t page_face_count();
uint8_t page_face_state(uint64_t i);
bool page_face_optional(uint64_t i);
void page_face_mark(uint64_t i, uint8_t state);
void page_faces_rearm();
bool page_face_wanted(uint64_t i);
bool page_face_url(uint64_t i, mem::MemBuf* out);
bool page_font_bad_find(uint32_t hash);
void page_font_bad_put(uint32_t hash);
bool page_font_cache_find(uint32_t hash, const uint8_t** bytes, uint64_t* length);
void page_font_cache_put(uint32_t hash, const uint8_t* bytes, uint64_t length);
bool page_face_install(uint64_t i, const uint8_t* bytes, uint64_t length, uint32_t hash,
                       FontSet* fonts);

}  // namespace page
