// The host driver: the only thing the window, drawing and clipboard calls of
// the Win32 subset talk to. Two drivers exist: headless (windows live in
// memory, frames can go to PPM files, input is injected) and x11 (Xlib). A
// driver is a table of plain functions; the subset picks one when the first
// window class is registered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace w32x {

// Modifier and button bits carried by every input event.
enum HostMod : uint32_t {
  kModShift = 1,
  kModControl = 2,
  kModAlt = 4,
  kModLeft = 8,
  kModRight = 16,
  kModMiddle = 32,
  kModX1 = 64,
  kModX2 = 128,
};

enum class HostKind : uint32_t {
  None = 0,
  Expose = 1,     // the window's contents were lost
  Configure = 2,  // new client size x = width, y = height (and position sx, sy)
  Key = 3,        // code = virtual key, down = 1 press / 0 release, text = typed units
  Button = 4,     // code = button 1 left, 2 middle, 3 right, 8 back, 9 forward
  Motion = 5,
  Wheel = 6,     // code = wheel delta (+120 away from the user)
  Focus = 7,     // down = 1 gained / 0 lost
  Close = 8,     // the window manager asks the window to close
  Setting = 9,   // the light or dark setting changed
  State = 10,    // maximised or minimised changed: code = 1 maximised, 2 minimised, 0 normal
  MoveEnd = 11,  // a move or size the window manager ran has ended
  Raw = 12,      // a window message as it stands: code = message, wp, lp, extra
};

struct HostEvent {
  HostKind kind;
  uint64_t win;    // the subset's window id
  int32_t x, y;    // client coordinates (Configure: width, height)
  int32_t sx, sy;  // screen coordinates
  int32_t code;
  int32_t down;
  uint32_t mods;
  char16_t text[4];
  uint32_t text_n;
  int64_t extra;  // message extra info (touch or pen signature), 0 for a mouse
  uint64_t wp;    // Raw: the message's parameters
  int64_t lp;
};

struct HostRect {
  int32_t left, top, right, bottom;
};

using HostSink = void (*)(const HostEvent& ev);

struct HostDriver {
  const char* name;
  bool (*open)(int display);
  void (*close)();
  // A descriptor that becomes readable when events wait; -1 when none.
  int (*event_fd)();
  // Milliseconds until the driver has an event of its own to deliver
  // (scripted input); -1 when none is due.
  int64_t (*wait_cap)();
  // Takes every waiting event without blocking and hands it to the sink.
  void (*pump)(HostSink sink);
  bool (*create)(uint64_t win, int x, int y, int w, int h);
  void (*destroy)(uint64_t win);
  void (*show)(uint64_t win, bool on);
  void (*set_title)(uint64_t win, const char* utf8, uint64_t n);
  void (*move_resize)(uint64_t win, int x, int y, int w, int h);
  bool (*present)(uint64_t win, const uint8_t* bgrx, int w, int h, uint64_t stride);
  void (*set_cursor)(uint64_t win, uint32_t idc);  // 0 hides the cursor
  void (*set_decorations)(uint64_t win, bool on);
  void (*begin_move)(uint64_t win, int sx, int sy);
  void (*begin_size)(uint64_t win, int hit, int sx, int sy);  // hit = HTLEFT..HTBOTTOMRIGHT
  void (*minimise)(uint64_t win);
  void (*maximise)(uint64_t win, bool on);
  bool (*work_area)(HostRect* out);
  int (*dpi)();
  void (*pointer)(int* sx, int* sy, uint32_t* mods);
  void (*set_dark)(uint64_t win, bool dark);
  // The driver's own handle of a window (the X window id; 0 headless).
  uint64_t (*native)(uint64_t win);
  // Clipboard: the subset's store changed and is to be offered to others.
  void (*clip_claim)(uint64_t win);
  // Another program owns the clipboard: its targets as MIME-like names.
  bool (*clip_foreign)(std::vector<std::string>* targets);
  // Fetches one target of the foreign clipboard.
  bool (*clip_fetch)(const std::string& target, std::vector<uint8_t>* out);
};

const HostDriver* host_headless();
// Null when the build has no X11 driver.
const HostDriver* host_x11();

// Called by the x11 driver to serve a selection request from the store:
// appends the bytes of one target; false when the store has nothing for it.
bool clip_serve(const std::string& target, std::vector<uint8_t>* out);
// The targets the store can serve now.
void clip_offer(std::vector<std::string>* targets);

}  // namespace w32x
