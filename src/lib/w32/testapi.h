// Hooks of the Win32 subset for tests and for whole-program runs: input
// injection, the presented frames, a manual clock for timers, hidden
// functions, the executable path, the main loop's wake descriptor and the
// wave-out device's manual completion. Nothing here exists on Windows.
#pragma once

#include <cstdint>

#include "lib/w32/w32.h"

namespace w32x {

// Puts the whole subset back to its start state: windows, classes, queue,
// timers, clipboard, hidden names, overrides. The host driver is closed.
void reset();
// The name of the host driver in use ("headless" or "x11"); the driver is
// chosen on first use: W32X_HOST=headless|x11, else x11 when a display
// can be opened and the build has the driver, else headless.
const char* host_name();
// Forces the driver for the next window (tests): "headless" or "x11".
void host_force(const char* name);
// The X display number the x11 driver opens (":N"); 0 means $DISPLAY.
void set_display(int n);

// --- Input (headless driver; with x11 the events come from the server) ---
// A raw message, queued as if it came from the system.
void inject(UINT msg, WPARAM wp, LPARAM lp);
// The same with a message extra-info value (touch input carries 0xFF515700).
void inject_extra(UINT msg, WPARAM wp, LPARAM lp, int64_t extra);
// Modifier keys and mouse buttons held from now on (HostMod bits).
void set_mods(uint32_t mods);
// A key press and release of one virtual key; `text` (UTF-8, may be null)
// is what the key types: TranslateMessage turns it into WM_CHAR units.
void key(int vk, const char* text);
void key_down(int vk, const char* text);
void key_up(int vk);
// A press and release of button 1 left, 2 middle, 3 right, 8 back, 9 forward.
void click(int x, int y, int button);
void button(int x, int y, int button, bool down);
void move(int x, int y);
void wheel(int delta, int x, int y);
// The window manager resized the client area / asked to close / the
// light-dark setting changed.
void resize(int w, int h);
void close();
void setting_changed();

// --- What the program showed (headless driver) ---
struct Frame {
  const uint8_t* pixels;  // BGRX rows, top-down
  int32_t width;
  int32_t height;
  uint64_t stride;
  uint64_t presents;  // number of presents so far
};
// The last frame presented to the top-level window (pixels null before any).
Frame frame();
struct WinState {
  bool exists;
  bool visible;
  bool minimised;
  bool maximised;
  bool decorated;
  int32_t x, y, w, h;  // client rectangle on the screen
  char title[1024];    // UTF-8
  uint32_t cursor;     // IDC_* id of the cursor shown, 0 hidden
  bool moving;         // a move or size was handed to the window manager
  int32_t size_hit;    // the border of that size (0 for a move)
};
WinState window_state(HWND hwnd);
// The top-level window made last (0 when none).
HWND top_window();
// The host driver's own handle of a window (the X window id; 0 headless).
uint64_t native_window(HWND hwnd);

// --- Time, names, paths ---
// Timers and message times read a manual clock while it is on.
void clock_manual(bool on);
void clock_advance(uint32_t ms);
uint64_t clock_ms();
// Names made missing for GetProcAddress ("A,B,C"), like W32X_HIDE.
void hide(const char* names);
// The path GetModuleFileNameW answers (UTF-8); null restores /proc/self/exe.
void set_module_path(const char* path);
// The process command line GetCommandLineW answers; null restores it.
void set_command_line(const char* utf8);

// --- Main loop wait ---
// The descriptor that becomes readable when window input waits (-1: none).
int event_fd();
// A further descriptor the window wait returns for (the frame children's
// wake descriptor); -1 removes it. When it fires its 8 bytes are read.
void set_wake_fd(int fd);

// --- Modal loops, clipboard, theme ---
// Headless: DefWindowProcW runs a modal move loop for a title-bar press
// and for SC_MOVE, ending at the next left-button release.
void modal_emulation(bool on);
// The next n OpenClipboard calls are refused (another program holds it).
void clip_busy(int n);
// DWM: the stored value of an attribute; false when never set.
bool dwm_attr(HWND hwnd, DWORD attribute, uint32_t* value);
// Makes DwmSetWindowAttribute refuse one attribute (0: none).
void dwm_refuse(DWORD attribute);
// Count of SetCursor calls so far.
uint64_t set_cursor_calls();

// --- Thread environment block ---
// The calling thread's fake TEB: StackBase at 8, StackLimit at 16, the
// self pointer at 0x30 and DeallocationStack at 0x1478.
void* teb();

// --- Wave output (W32X_AUDIO=manual) ---
// The device of the manual sink marks the oldest n queued buffers done and
// counts their frames as played; answers how many it marked.
int audio_complete(int n);
// The last volume word given to waveOutSetVolume.
uint32_t audio_volume();
// Overrides W32X_AUDIO for later waveOutOpen calls (null: the variable).
void audio_sink(const char* name);

// --- IP Helper ---
// Replaces GetAdaptersAddresses and GetNetworkParams with fakes (tests of
// the name-server sources); null restores the ERROR_NOT_SUPPORTED answer.
using AdaptersFake = ULONG (*)(IP_ADAPTER_ADDRESSES* out, ULONG* size);
using NetParamsFake = DWORD (*)(FIXED_INFO* out, ULONG* size);
void iphlp_fake_set(AdaptersFake adapters, NetParamsFake params);

}  // namespace w32x
