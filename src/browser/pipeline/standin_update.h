// Stand-in for the services of page update, hit testing and the ancestor
// index that the page pipeline calls: the page-update state and switches,
// the change notes of the sheet-delta path, the box refresh, the box-name
// check, hit tests of links and the ancestor-index flags. Each answers the
// least the pipeline relies on, conservatively (a restyle never stops early
// and every element counts as position-dependent); the page-update, hit
// and style-invalidation modules replace this file under the same names.
#pragma once

#include <cstdint>

#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "layout/box/box.h"
#include "lib/gc/vec.h"
#include "net/url/url.h"
#include "std/text/mem.h"

namespace page {

// The page-update state that the page build sets or reads.
struct UpdState {
  // Switches (1 = on).
  uint32_t casc_reuse_off;
  uint32_t casc_verify;
  uint32_t sheet_delta_off;
  uint32_t sd_anc_off;
  uint32_t debug;
  // Flags with their copies saved by the last update, and the arming.
  uint32_t box_rebuild;
  uint32_t relayout_needed;
  uint32_t saved_box_rebuild;
  uint32_t saved_relayout;
  uint32_t sheet_delta_armed;
  // Counters.
  uint32_t refused;
  uint32_t sheet_change;
  uint64_t om_hits;
  uint64_t sd_stat[5];
  uint64_t sd_reason[12];
  uint32_t memo_on;
  uint64_t memo[64];
  uint64_t live_marks;
  uint32_t box_note_code;
  uint64_t box_notes;
  uint32_t rule_flag[6];
  names::Names* box_names;
};
extern UpdState upd_state;

void bx_note(uint32_t kind);
void casc_flag_sibs(node::Node* document);
void dbg_node(uint32_t code, const node::Node* n, uint32_t flags);
void dbg_num(uint64_t value);
bool nobox_name(const node::Node* elem);
void page_gc_tick();
bool pos_relevant(const node::Node* elem, sel::MatchCtx* ctx);
bool restyle_stops_here(const cascade::Style* old_style, const cascade::Style* new_style);
void rule_flags(const cascade::Rule* chain);
bool sd_hidden_anc(const rt::GcMap* new_styles, const rt::GcMap* old_styles,
                   const node::Node* elem);
uint32_t sd_why_code(const cascade::Style* old_style, const cascade::Style* new_style);
bool style_paint_equal(const cascade::Style* a, const cascade::Style* b);
void upd_clear_intrinsic(box::Box* root);
void upd_note(const cascade::Style* old_style, const cascade::Style* new_style);
void upd_refresh_runs(box::Box* root);
void upd_refresh_styles(const rt::GcMap* styles, box::Box* root, cascade::Style* initial);
void page_sheet_delta_arm();

}  // namespace page

namespace hit {

extern uint32_t target_atom;
node::Node* hit_node_at(node::Node* document, box::Box* root, double x, double y);
bool node_is_link(const node::Node* n, uint32_t area_atom);
node::Chain* elem_attr_chain(const node::Node* elem, uint32_t atom);
bool hit_resolve(const url::Url* base, const node::Chain* href, mem::MemBuf* scratch,
                 url::Url* out);
bool hit_link_blank(node::Node* document, box::Box* root, uint32_t area_atom, double x, double y);

}  // namespace hit

namespace anc {

struct AncState {
  uint32_t ready;
  uint32_t all;
  uint64_t inv[8];
  uint64_t more[3];
};
extern AncState anc_state;

}  // namespace anc
