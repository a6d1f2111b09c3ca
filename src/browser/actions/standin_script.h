// STAND-IN for what the end-of-run probes use of the script machine, the
// image encoders and the typed-character echo: the document's text, the
// suspended job, running a source text, the diagnostic log, the next tick,
// the PPM writer and the per-reason echo counts. The script engine, image
// decoders and echo statistics replace this file under the same names.
#pragma once

#include <cstdint>

#include "paint/canvas/canvas.h"
#include "std/text/mem.h"

namespace node {
struct Document;
}
namespace script {
struct ScriptMachine;

// The document's text content as UTF-8 into the buffer.
void text_of(node::Document* doc, mem::MemBuf* out);
// A job suspended on the machine's fiber.
bool machine_running(ScriptMachine* m);
void machine_continue(ScriptMachine* m);
// Runs the source text in the current document; 0 ran, 3 the machine is busy.
uint32_t machine_source(ScriptMachine* m, const uint8_t* text, uint64_t n);
mem::MemBuf* machine_log(ScriptMachine* m);
void machine_log_clear(ScriptMachine* m);
bool machine_has_ticks(ScriptMachine* m);
uint64_t machine_next_tick(ScriptMachine* m);

// Test hooks of the stand-in: slices a suspended job still needs, the
// pending tick, and what running a source text logs.
struct MachineProbe {
  uint64_t suspended_slices;
  uint64_t continues;
  uint32_t has_ticks;
  uint64_t next_tick;
  uint64_t sources_run;
  uint32_t last_result;
};
extern MachineProbe machine_probe;
void machine_probe_reset();

}  // namespace script

namespace png {
// The canvas as binary PPM: "P6\n", width, blank, height, "\n255\n", RGB.
void write_ppm(const canvas::Canvas* c, mem::MemBuf* out);
}  // namespace png

namespace echo {
inline constexpr uint32_t kWhyReasons = 40;
// Typed characters not echoed early for the reason.
uint64_t echo_why_n(uint32_t reason);
void echo_why_note(uint32_t reason);
void echo_why_reset();
}  // namespace echo
