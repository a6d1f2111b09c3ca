// End-of-run probes for test harnesses: the page's text written to a file
// (--text=), a script file run against the final page with its log and the
// mark "PROBE " on standard output (--jsprobe=), the page canvas written as
// a PPM file (fourth positional argument), the next-tick value of the
// LIVE-END line, and the ECHO-WHY lines of the typed-character echo.
#pragma once

#include <cstdint>

#include "paint/canvas/canvas.h"

namespace rt {
struct ArgBlock;
}
namespace node {
struct Document;
}
namespace script {
struct ScriptMachine;
}

namespace tavrel_app {

// Each returns true when it wrote something (for readers; the shutdown
// ignores it).
bool end_text_dump(const rt::ArgBlock* args, node::Document* doc);
bool end_script_probe(const rt::ArgBlock* args, script::ScriptMachine* m);
bool end_picture(const rt::ArgBlock* args, const canvas::Canvas* page_canvas);
// -1, or the microseconds until the page's next due timer or task.
int64_t live_end_tick(script::ScriptMachine* m);
// "ECHO-WHY i n" for every reason 0..39 with a count above 0.
void echo_why_lines();

}  // namespace tavrel_app
