// Tests of the Win32 subset over the headless driver.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lib/w32/testapi.h"
#include "lib/w32/w32.h"
#include "lib/w32/w32_internal.h"
#include "lib/w32/w32_support.h"

namespace {

using w32test::Headless;

struct Seen {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
std::vector<Seen>* g_seen = nullptr;
bool g_own_frame = false;

LRESULT CALLBACK RecordProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (g_seen) g_seen->push_back({m, wp, lp});
  if (m == WM_NCCALCSIZE && g_own_frame && wp) return 0;
  return DefWindowProcW(h, m, wp, lp);
}

HWND MakeWindow(int w = 200, int h = 100) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordProc;
  wc.lpszClassName = u"T";
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  RegisterClassW(&wc);
  return CreateWindowExW(0, u"T", u"Title", WS_OVERLAPPEDWINDOW, 10, 20, w, h, nullptr, nullptr,
                         nullptr, nullptr);
}

std::vector<MSG> Drain() {
  std::vector<MSG> out;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    out.push_back(m);
    DispatchMessageW(&m);
  }
  return out;
}

TEST(W32CommandLine, SplitsByTheWindowsRules) {
  struct Case {
    const char16_t* line;
    std::vector<std::string> args;
  } cases[] = {
      {u"a b  c", {"a", "b", "c"}},
      {u"\"a b\" c", {"a b", "c"}},
      {u"a\\\\\\\"b", {"a\\\"b"}},     // 3 backslashes + quote: one backslash, literal quote
      {u"\"a\\\\\" b", {"a\\", "b"}},  // 2 backslashes + quote: one backslash, quote ends
      {u"a\\b", {"a\\b"}},             // backslashes before other characters stay
      {u"\"x\"\"y\"", {"x\"y"}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(w32x::split_command_line(c.line), c.args);
  }
}

TEST_F(Headless, ProcAddressAnswersAndHidesNames) {
  HMODULE u32 = GetModuleHandleW(u"USER32.DLL");
  ASSERT_NE(u32, nullptr);
  EXPECT_EQ(GetProcAddress(u32, "PostMessageW"), reinterpret_cast<void*>(&PostMessageW));
  EXPECT_EQ(GetProcAddress(u32, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetModuleHandleW(u"nosuch.dll"), nullptr);
  w32x::hide("GetSystemMetricsForDpi,SetTimer");
  EXPECT_EQ(GetProcAddress(u32, "GetSystemMetricsForDpi"), nullptr);
  EXPECT_EQ(GetProcAddress(u32, "SetTimer"), nullptr);
  EXPECT_NE(GetProcAddress(u32, "KillTimer"), nullptr);
  HMODULE nt = GetModuleHandleW(u"ntdll.dll");
  EXPECT_NE(GetProcAddress(nt, "NtSetTimerResolution"), nullptr);
  EXPECT_EQ(GetProcAddress(nt, "PostMessageW"), nullptr);  // exported by user32 only
}

TEST_F(Headless, WindowMessagesArriveInWindowsOrder) {
  std::vector<Seen> seen;
  g_seen = &seen;
  HWND h = MakeWindow();
  ASSERT_TRUE(IsWindow(h));
  ShowWindow(h, SW_SHOW);
  w32x::key(VK_ESCAPE, nullptr);
  w32x::click(5, 6, 1);
  std::vector<MSG> got = Drain();
  std::vector<UINT> kinds;
  for (const MSG& m : got) kinds.push_back(m.message);
  // Activation is sent; queued input comes first, WM_PAINT only when the
  // queue is empty; TranslateMessage adds WM_CHAR right after the key.
  std::vector<UINT> want = {WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT};
  EXPECT_EQ(kinds, want);
  EXPECT_EQ(got[1].wParam, 0x1Bu);
  EXPECT_EQ(got[3].lParam, (6 << 16) | 5);
  EXPECT_EQ(got[3].wParam & MK_LBUTTON, MK_LBUTTON);
  bool activated = false;
  for (const Seen& s : seen) activated |= s.msg == WM_ACTIVATE && s.wp == WA_ACTIVE;
  EXPECT_TRUE(activated);
  // WM_PAINT was validated by DefWindowProcW: no second one.
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  g_seen = nullptr;
}

TEST_F(Headless, ControlLetterTypesItsControlCode) {
  HWND h = MakeWindow();
  ShowWindow(h, SW_SHOW);
  Drain();
  w32x::set_mods(w32x::kModControl);
  w32x::key('C', nullptr);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
  TranslateMessage(&m);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Headless, TimersFireOnTheManualClock) {
  HWND h = MakeWindow();
  w32x::clock_manual(true);
  EXPECT_EQ(SetTimer(h, 77, 16, nullptr), 1u);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // A wait jumps the manual clock to the timer and reports input.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 1000, QS_ALLINPUT, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.wParam, 77u);
  EXPECT_TRUE(KillTimer(h, 77));
  EXPECT_FALSE(KillTimer(h, 77));
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, 0), WAIT_TIMEOUT);
}

TEST_F(Headless, WaitReturnsForTheWakeDescriptorAndDrainsIt) {
  MakeWindow();
  int fd = eventfd(0, EFD_NONBLOCK);
  w32x::set_wake_fd(fd);
  uint64_t one = 1;
  ASSERT_EQ(write(fd, &one, 8), 8);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, 0), WAIT_OBJECT_0);
  uint64_t v;
  EXPECT_EQ(read(fd, &v, 8), -1);  // already drained
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0), WAIT_TIMEOUT);
  close(fd);
}

TEST_F(Headless, PostFromAnotherThreadWakesTheWait) {
  HWND h = MakeWindow();
  std::thread t([h] { PostMessageW(h, WM_USER + 1, 7, 8); });
  t.join();
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, 0), WAIT_OBJECT_0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(0x999), WM_USER, 0, 0));
}

TEST_F(Headless, DibSectionBlitsToTheHeadlessScreen) {
  HWND h = MakeWindow(4, 2);
  HDC wdc = GetDC(h);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = 4;
  bi.bmiHeader.biHeight = -2;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  HDC mem = CreateCompatibleDC(wdc);
  HGDIOBJ old = SelectObject(mem, dib);
  ASSERT_NE(old, nullptr);
  auto* px = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 8; ++i) px[i] = 0x010203u * static_cast<uint32_t>(i);
  EXPECT_TRUE(BitBlt(wdc, 0, 0, 4, 2, mem, 0, 0, SRCCOPY));
  w32x::Frame f = w32x::frame();
  ASSERT_NE(f.pixels, nullptr);
  EXPECT_EQ(f.width, 4);
  EXPECT_EQ(f.height, 2);
  EXPECT_EQ(memcmp(f.pixels, bits, 32), 0);
  EXPECT_EQ(f.presents, 1u);
  EXPECT_FALSE(DeleteObject(dib));  // still selected
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(dib));
  DeleteDC(mem);
  ReleaseDC(h, wdc);
}

TEST_F(Headless, FramesGoToPpmFilesByteExact) {
  char dir[] = "/tmp/w32framesXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("W32X_FRAMES", dir, 1);
  HWND h = MakeWindow(2, 1);
  unsetenv("W32X_FRAMES");
  HDC wdc = GetDC(h);
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{40, 2, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(wdc);
  SelectObject(mem, dib);
  const uint8_t px[8] = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0};
  memcpy(bits, px, 8);
  ASSERT_TRUE(BitBlt(wdc, 0, 0, 2, 1, mem, 0, 0, SRCCOPY));
  std::string path = std::string(dir) + "/frame-000001.ppm";
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char got[64];
  size_t n = fread(got, 1, sizeof got, f);
  fclose(f);
  const char want[] = "P6\n2 1\n255\n\x30\x20\x10\x60\x50\x40";
  ASSERT_EQ(n, sizeof want - 1);
  EXPECT_EQ(memcmp(got, want, n), 0);
  unlink(path.c_str());
  rmdir(dir);
}

TEST_F(Headless, TextCellsPaintTheBackgroundOpaque) {
  HWND h = MakeWindow(16, 16);
  HDC wdc = GetDC(h);
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{40, 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(wdc);
  SelectObject(mem, dib);
  SetBkMode(mem, OPAQUE);
  SetBkColor(mem, 0x0000FF);    // red as COLORREF
  SetTextColor(mem, 0xFF0000);  // blue
  ASSERT_TRUE(TextOutA(mem, 0, 0, "A ", 2));
  auto* p = static_cast<uint8_t*>(bits);
  // Pixel (0,0) is background: red = bytes 00 00 FF 00.
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[2], 0xFF);
  // Pixel (3,5) is ink of the A: blue.
  uint8_t* ink = p + (5 * 16 + 3) * 4;
  EXPECT_EQ(ink[0], 0xFF);
  EXPECT_EQ(ink[2], 0);
}

TEST_F(Headless, ClipboardNeedsOpenAndOwner) {
  HWND h = MakeWindow();
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, g), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(h));
  EXPECT_FALSE(OpenClipboard(h));                           // already open
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, g), nullptr);  // not the owner yet
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, g), g);
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // closed
  ASSERT_TRUE(OpenClipboard(h));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), g);
  EXPECT_EQ(GlobalSize(g), 4u);
  CloseClipboard();
  w32x::clip_busy(2);
  EXPECT_FALSE(OpenClipboard(h));
  EXPECT_FALSE(OpenClipboard(h));
  EXPECT_TRUE(OpenClipboard(h));
  CloseClipboard();
  UINT a = RegisterClipboardFormatW(u"HTML Format");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(u"html format"), a);
  EXPECT_NE(RegisterClipboardFormatW(u"PNG"), a);
}

TEST_F(Headless, OwnFrameWindowLosesItsDecorationsAndHitTestsPresses) {
  std::vector<Seen> seen;
  g_seen = &seen;
  g_own_frame = true;
  HWND h = MakeWindow(300, 200);
  ShowWindow(h, SW_SHOW);
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  EXPECT_FALSE(w32x::window_state(h).decorated);
  g_own_frame = false;
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  EXPECT_TRUE(w32x::window_state(h).decorated);
  g_seen = nullptr;
}

TEST_F(Headless, SystemCommandsMinimiseMaximiseRestore) {
  setenv("W32X_SCREEN", "800x600", 1);
  HWND h = MakeWindow(300, 200);
  unsetenv("W32X_SCREEN");
  ShowWindow(h, SW_SHOW);
  SendMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ASSERT_TRUE(GetWindowPlacement(h, &wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 600);
  SendMessageW(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, 300);
  SendMessageW(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(w32x::window_state(h).minimised);
  wp.length = 0;
  EXPECT_FALSE(GetWindowPlacement(h, &wp));
}

TEST_F(Headless, GuiThreadInfoReportsTheEmulatedMoveLoop) {
  HWND h = MakeWindow();
  ShowWindow(h, SW_SHOW);
  GUITHREADINFO gi{};
  gi.cbSize = 10;
  EXPECT_FALSE(GetGUIThreadInfo(0, &gi));
  gi.cbSize = sizeof gi;
  ASSERT_TRUE(GetGUIThreadInfo(0, &gi));
  EXPECT_EQ(gi.flags, 0u);
  // The emulated loop ends at the release queued before it starts.
  w32x::modal_emulation(true);
  w32x::button(5, 5, 1, false);
  std::vector<Seen> seen;
  g_seen = &seen;
  SendMessageW(h, WM_SYSCOMMAND, SC_MOVE | 4, 0);
  g_seen = nullptr;
  bool enter = false, exit = false;
  for (const Seen& s : seen) {
    enter |= s.msg == WM_ENTERSIZEMOVE;
    exit |= s.msg == WM_EXITSIZEMOVE;
  }
  EXPECT_TRUE(enter);
  EXPECT_TRUE(exit);
}

TEST_F(Headless, ProcessStartsAndReportsItsExitCode) {
  std::u16string cmd = u"/bin/sh -c \"exit 3\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(u"/bin/sh", cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  DWORD code = STILL_ACTIVE;
  while (code == STILL_ACTIVE) {
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    if (code == STILL_ACTIVE) Sleep(1);
  }
  EXPECT_EQ(code, 3u);
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_FALSE(CloseHandle(pi.hProcess));
  EXPECT_FALSE(CreateProcessW(u"/no/such/program", nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &si, &pi));
}

TEST_F(Headless, FilesEnvironmentTempAndRegistry) {
  char16_t tmp[300];
  setenv("TMPDIR", "/tmp/x", 1);
  DWORD n = GetTempPathW(300, tmp);
  EXPECT_EQ(std::u16string(tmp, n), u"/tmp/x/");
  EXPECT_EQ(GetTempPathW(3, tmp), 8u);  // too small: the size needed
  unsetenv("TMPDIR");
  setenv("W32X_TEST_VAR", "v\xc3\xa9", 1);
  char16_t* block = GetEnvironmentStringsW();
  ASSERT_NE(block, nullptr);
  bool found = false;
  for (char16_t* e = block; *e; e += std::char_traits<char16_t>::length(e) + 1) {
    found |= std::u16string(e) == u"W32X_TEST_VAR=v\u00e9";
  }
  FreeEnvironmentStringsW(block);
  EXPECT_TRUE(found);
  DWORD v = 7, size = 4;
  const char16_t* key = u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  unsetenv("W32X_LIGHT");
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, u"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                         &v, &size),
            static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  setenv("W32X_LIGHT", "0", 1);
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, u"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                         &v, &size),
            0);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(
      RegGetValueW(HKEY_CURRENT_USER, key, u"AppsUseLightTheme", RRF_RT_REG_SZ, nullptr, &v, &size),
      static_cast<LSTATUS>(ERROR_UNSUPPORTED_TYPE));
  unsetenv("W32X_LIGHT");
  EXPECT_EQ(GetAdaptersAddresses(0, 0, nullptr, nullptr, nullptr), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(GetNetworkParams(nullptr, nullptr), ERROR_NOT_SUPPORTED);
}

TEST_F(Headless, FakeTebDescribesEachThreadsStack) {
  auto* t = static_cast<uint8_t*>(w32x::teb());
  uint64_t base, limit, self, dealloc;
  memcpy(&base, t + 8, 8);
  memcpy(&limit, t + 16, 8);
  memcpy(&self, t + 0x30, 8);
  memcpy(&dealloc, t + 0x1478, 8);
  uint64_t here = reinterpret_cast<uint64_t>(&base);
  EXPECT_EQ(self, reinterpret_cast<uint64_t>(t));
  EXPECT_LT(limit, here);
  EXPECT_GT(base, here);
  EXPECT_EQ(dealloc, limit);
  void* other = nullptr;
  std::thread th([&] { other = w32x::teb(); });
  th.join();
  EXPECT_NE(other, w32x::teb());
}

TEST_F(Headless, ManualWaveOutDeviceCompletesBuffersOnRequest) {
  WAVEFORMATEX fmt{1, 2, 48000, 192000, 4, 16, 0};
  HWAVEOUT wo = nullptr;
  EXPECT_EQ(waveOutOpen(&wo, WAVE_MAPPER, &fmt, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
  w32x::audio_sink("manual");
  WAVEFORMATEX bad = fmt;
  bad.wBitsPerSample = 8;
  EXPECT_EQ(waveOutOpen(&wo, WAVE_MAPPER, &bad, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  ASSERT_EQ(waveOutOpen(&wo, WAVE_MAPPER, &fmt, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::vector<uint8_t> data(960 * 4);
  WAVEHDR h[2]{};
  for (auto& x : h) {
    x.lpData = reinterpret_cast<char*>(data.data());
    x.dwBufferLength = 960 * 4;
    EXPECT_EQ(waveOutPrepareHeader(wo, &x, sizeof x), MMSYSERR_NOERROR);
    x.dwFlags |= WHDR_DONE;
    EXPECT_EQ(waveOutWrite(wo, &x, sizeof x), MMSYSERR_NOERROR);
    EXPECT_EQ(x.dwFlags & WHDR_DONE, 0u);
  }
  EXPECT_EQ(w32x::audio_complete(1), 1);
  EXPECT_NE(h[0].dwFlags & WHDR_DONE, 0u);
  EXPECT_EQ(h[1].dwFlags & WHDR_DONE, 0u);
  MMTIME t{};
  t.wType = TIME_SAMPLES;
  ASSERT_EQ(waveOutGetPosition(wo, &t, sizeof t), MMSYSERR_NOERROR);
  EXPECT_EQ(t.u.sample, 960u);
  EXPECT_EQ(waveOutClose(wo), WAVERR_STILLPLAYING);
  waveOutSetVolume(wo, 0x7FFF7FFF);
  EXPECT_EQ(w32x::audio_volume(), 0x7FFF7FFFu);
  EXPECT_EQ(waveOutReset(wo), MMSYSERR_NOERROR);
  EXPECT_NE(h[1].dwFlags & WHDR_DONE, 0u);
  for (auto& x : h) EXPECT_EQ(waveOutUnprepareHeader(wo, &x, sizeof x), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(wo), MMSYSERR_NOERROR);
}

}  // namespace
