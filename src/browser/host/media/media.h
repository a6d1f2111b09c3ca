// The media glue between the page's media elements (their commands and
// status reports through the page host of the script machine) and the media
// players: eight player slots, the commands (open, play, pause, seek,
// volume, mute, drop, Media Source append and control), the media fetch,
// the status reports and Media Source messages, the media debug line; the
// media step of the main loop with its loop-gap meter, the video pass into
// the page area's BGRX rows, the built-in control bars and their clicks.
#pragma once

#include <cstdint>

#include "browser/host/standin/pump_standin.h"
#include "lib/gc/vec.h"
#include "std/text/mem.h"

namespace http {
struct HttpClient;
}
namespace player {
struct Player;
}
namespace window {
struct Surface;
}

namespace tavrel_app {

// The Media Source blob address prefix (16 bytes).
extern const char kMseBlob[];

// ---- Debug line ----
bool media_dbg_on();
void media_dbg(const char* tag, uint64_t a, uint64_t b);

// ---- Slots ----
int64_t mpl_find(int64_t elem_id);
int64_t mpl_free_slot();
void mpl_drop(int64_t slot);
void media_drop_all();

// ---- Reports and messages ----
void media_report_failed(script::ScriptMachine* m, int64_t elem_id, int32_t code);
void mse_say(script::ScriptMachine* m, int64_t elem_id, const char* text);
void mse_say_buf(script::ScriptMachine* m, int64_t elem_id, const mem::MemBuf* text);
// The buffered range in seconds; false (both -1) when nothing is buffered.
bool pl_buffered_range(player::Player* p, double* start, double* end);
bool parse_range_ms(const uint8_t* text, uint64_t n, double* start, double* end);
void media_report_tick(script::ScriptMachine* m, int64_t elem_id, player::Player* p, int32_t flags);
double player_duration(const player::Player* p);

// ---- Commands ----
bool media_url_unsupported(const uint8_t* url, uint64_t n);
// 0 fetched into out, 2 failed.
uint32_t media_fetch(http::HttpClient* c, const mem::MemBuf* base, const uint8_t* url, uint64_t n,
                     mem::MemBuf* out);
void media_command(script::ScriptMachine* m, http::HttpClient* c, const mem::MemBuf* base,
                   const domjs::MedCmd* cmd);

// ---- Media step, video and control bars ----
bool media_tick(script::ScriptMachine* m, http::HttpClient* c, const mem::MemBuf* base);
bool media_tick_w6(script::ScriptMachine* m, http::HttpClient* c, const mem::MemBuf* base);
void loop_stall_meter();
// pixels: the page area's BGRX rows (view_w pixels each); scroll y in
// device pixels; boxes: the page's box list.
bool media_video_pass(uint32_t* pixels, uint64_t view_w, uint64_t view_h, const rt::GcVec* boxes,
                      script::ScriptMachine* m, double scroll_y);
bool media_bars_draw(window::Surface* s, uint64_t window_w, uint64_t window_h,
                     const rt::GcVec* boxes, script::ScriptMachine* m, void* ui_painter, void* font,
                     double scroll_y);
// x, y: page coordinates in CSS pixels; true when the click was consumed.
bool media_bar_click(script::ScriptMachine* m, const rt::GcVec* boxes, double x, double y);

}  // namespace tavrel_app
