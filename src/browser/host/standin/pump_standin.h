// STAND-IN for the page pump, page update, the script machine, the
// generator counters, the HTML element bindings' media host and the
// JavaScript evaluator's collector tuning, as far as the page host calls
// them. No script runs: js_begin starts nothing, the script machine has no
// realm and no document, and an incremental page update always answers
// that it is not possible (code 3). The fragment anchor, the damage region
// (the damaged rectangle widened by the margin) and the media host's
// command queue, status reports, Media Source messages and segment queue
// keep what their readers use. The page pump, page update, script machine,
// generator, element-binding and evaluator subsystems replace this file
// under the same names.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace http {
struct HttpClient;
}
namespace node {
struct Document;
struct Node;
}  // namespace node
namespace tavrel_app {
struct PageContext;
}

namespace domjs {

struct MedInfoRec;

// The page host of a script machine: its media command queue, element
// states, Media Source messages and appended segments.
struct PageHost {
  uint32_t media_off;
  mem::MemBuf cmd_queue;  // entries: 56-byte header, then the URL bytes
  uint64_t cmd_pos;
  mem::MemBuf mse_msgs;    // "id text\n" lines
  mem::MemBuf blob_queue;  // entries: u64 LE length, then the bytes
  uint64_t blob_pos;
  uint64_t reports;  // reports accepted
  int64_t last_id;   // element id of the last report
  int32_t last_kind;
  int32_t last_flags;
  int32_t last_detail;
  double last_time, last_duration, last_buf_start, last_buf_end;
  int64_t known_ids[16];  // elements with media state
  uint64_t known_n;
  uint64_t info_nodes[16];  // nodes (as addresses) with media information
  MedInfoRec* info[16];
  uint64_t info_n;
  uint64_t ui_actions;  // host_med_ui calls taken
  uint32_t last_action;
  double last_value;
};

// A media command as the media step takes it from the queue.
struct MedCmd {
  int64_t elem_id;
  uint32_t kind;  // 1 open .. 9 Media Source control
  int32_t arg;
  double value;
  double volume;
  int32_t muted;
  uint64_t url_len;
  uint8_t url[2048];
};

// A media status report applied to an element.
struct MedReport {
  int64_t elem_id;
  int32_t kind;  // 1 loaded, 2 failed, 3 state
  int32_t flags;
  double time;
  double duration;
  int32_t detail;
  double buf_start;
  double buf_end;
  double frames_total;
  double frames_dropped;
};

// Information about a media element.
struct MedInfo {
  int64_t elem_id;
  int32_t is_media, is_video, controls, load_state, paused, ended, muted;
  double time, duration, volume;
};
struct MedInfoRec {
  MedInfo info;
};

bool host_med_cmd_next(PageHost* h, MedCmd* out);
uint64_t host_med_count(PageHost* h);
bool host_med_info(PageHost* h, node::Node* n, MedInfo* out);
void host_med_scan(uint64_t* out, PageHost* h, uint64_t realm, node::Node* document, uint32_t depth,
                   uint32_t budget);
bool host_med_ui(PageHost* h, uint64_t realm, node::Node* n, uint32_t action, double value);
bool host_med_update(PageHost* h, uint64_t realm, const MedReport* r);
bool host_mse_blob_next(PageHost* h, const uint8_t** out, uint64_t* out_len);
bool host_mse_msg(PageHost* h, uint64_t realm, int64_t elem_id, const uint8_t* text, uint64_t n);
// Queues a command (the page side of the queue).
void med_cmd_push(PageHost* h, uint32_t kind, int64_t elem_id, int32_t arg, double value,
                  double volume, int32_t muted, const uint8_t* url, uint64_t url_len);
// Queues an appended segment (the page side of the segment queue).
void mse_blob_push(PageHost* h, const uint8_t* bytes, uint64_t n);
// Gives an element id media state (the page side).
void host_med_known(PageHost* h, int64_t elem_id);
// Gives a node media information (the page side; the record is the
// caller's and must outlive the host's use).
void host_med_info_set(PageHost* h, const node::Node* n, MedInfoRec* rec);
void host_free(PageHost* h);

}  // namespace domjs

namespace script {

struct ScriptMachine {
  uint64_t realm;            // 0: no realm
  node::Document* document;  // null: no document (never set by this stand-in)
  uint32_t attached;
  domjs::PageHost host;
  uint64_t run_counters[10];
  mem::MemBuf log;
  uint32_t loaded;
  uint64_t media_events;  // queued media events waiting to run
};

bool machine_is_loaded(ScriptMachine* m);
uint32_t machine_media_run(ScriptMachine* m);

}  // namespace script

namespace gen {
struct SuspendCounters {
  uint64_t calls;
  uint64_t fresh;
  uint64_t stepper[9];
};
extern SuspendCounters suspend_counters;
}  // namespace gen

namespace interp {
void gc_tune();
uint64_t gc_tune_n();
}  // namespace interp

namespace page {
// The incremental update of the page after scripts; 3: not possible.
uint32_t page_update_core(void* driver, void* fonts, void* images, uint64_t now,
                          double* page_height, void* root_slot, void* paint_context_slot,
                          double width, double height);
struct DamageMarks {
  uint32_t a, b;
};
extern DamageMarks damage_marks;
void page_damage_clear();
// A paint-timing debug line (counted).
void page_pt_dbg(char kind, int64_t a, int64_t b, int64_t c);
uint64_t page_pt_dbg_n(char kind);
}  // namespace page

namespace anker {
// Arms the scroll anchor with the address's percent-decoded fragment (at
// most 256 bytes); true when it is not empty.
bool anchor_off_address(const uint8_t* address, uint64_t n);
uint64_t anchor_text_n();
const uint8_t* anchor_text();
}  // namespace anker

namespace damage_region {
// Inner rectangle: the damage clipped to the canvas; outer: the inner one
// widened by the margin. Both as x0, x1, y0, y1 in out[0..3] and out[4..7].
bool damage_region(void* ops, double* out, double zoom, double scroll, double canvas_w,
                   double canvas_h, double margin, double x0, double x1, double y0, double y1);
}  // namespace damage_region

namespace tavrel_app {

void bar2(double fraction);
uint64_t bar2_n();
void geo_adopt_page();
void in_run(mem::MemBuf* call, PageContext* pc);
// The last page input call run (for readers).
const mem::MemBuf* in_run_last();
void input_fast();
bool input_waits();
bool js_begin(script::ScriptMachine* m, http::HttpClient* c, node::Document* doc,
              const mem::MemBuf* final_address, uint64_t width, uint64_t height, uint8_t dark);
uint64_t js_begin_n();
void js_step_w6(uint32_t budget);
extern uint64_t lazy_counters[2];
void lazy_reset(uint64_t window_h);
void tail_drop();
struct LoadTail {
  uint32_t pending;
  uint64_t steps;
  uint64_t start;
};
extern LoadTail load_tail;
struct PageInputState {
  uint32_t caret;
  uint64_t oldest_us;
};
extern PageInputState page_input_state;
extern int32_t paint_defer;
extern uint64_t scripts_run;
void slot_greifen(uint32_t stage);
uint64_t wclock_us();
void paint_timer_hook();
void pump_short();

}  // namespace tavrel_app
