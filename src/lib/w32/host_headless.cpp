// The headless host driver: windows live in memory, a present copies the
// frame into the window's screen buffer (and, with W32X_FRAMES=DIR, writes
// DIR/frame-NNNNNN.ppm), and input comes from the test API or from a script
// named by W32X_INPUT. The screen is W32X_SCREEN (default 1920x1080) at
// W32X_DPI (default 96).
//
// Script lines: "@frame N <cmd>" runs once N frames were presented, "@ms T
// <cmd>" once T ms passed since the driver opened; commands: key NAME, char
// TEXT, click X Y [BUTTON], move X Y, wheel up|down, resize W H, close.
// Blank lines and lines starting with # are skipped.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "lib/w32/testapi.h"
#include "lib/w32/w32_internal.h"

namespace w32x {

struct HeadlessWin {
  int x, y, w, h;
  bool visible;
  bool minimised;
  bool maximised;
  bool decorated;
  std::string title;
  uint32_t cursor;
  bool dark;
  std::vector<uint8_t> screen;  // last frame, BGRX, stride w * 4
  int fw, fh;
};

struct ScriptLine {
  bool by_frame;
  uint64_t at;
  std::string cmd;
  bool done;
};

static std::mutex g_mutex;
static std::vector<HostEvent> g_pending;
static std::map<uint64_t, HeadlessWin> g_wins;
static int g_fd = -1;
static bool g_open = false;
static int g_screen_w = 1920, g_screen_h = 1080, g_dpi = 96;
static uint64_t g_presents = 0;
static uint64_t g_top = 0;
static uint32_t g_mods = 0;
static int g_ptr_x = 0, g_ptr_y = 0;
static std::vector<ScriptLine> g_script;
static uint64_t g_open_ms = 0;
static std::string g_frames_dir;
static bool g_frames_keep_last = false;

static void signal_fd() {
  if (g_fd >= 0) {
    uint64_t one = 1;
    if (write(g_fd, &one, 8) != 8) {
    }
  }
}

static void load_script(const char* path) {
  g_script.clear();
  FILE* f = fopen(path, "r");
  if (!f) return;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (s.empty() || s[0] == '#') continue;
    ScriptLine l{};
    char kind[16];
    unsigned long long at = 0;
    int used = 0;
    if (sscanf(s.c_str(), "@%15s %llu %n", kind, &at, &used) < 2 || used == 0) continue;
    l.by_frame = strcmp(kind, "frame") == 0;
    if (!l.by_frame && strcmp(kind, "ms") != 0) continue;
    l.at = at;
    l.cmd = s.substr(static_cast<size_t>(used));
    g_script.push_back(l);
  }
  fclose(f);
}

static bool ho_open(int) {
  std::lock_guard<std::mutex> g(g_mutex);
  if (g_open) return true;
  if (g_fd < 0) g_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const char* scr = getenv("W32X_SCREEN");
  if (scr) {
    int w = 0, h = 0;
    if (sscanf(scr, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
      g_screen_w = w;
      g_screen_h = h;
    }
  }
  const char* dpi = getenv("W32X_DPI");
  if (dpi && atoi(dpi) > 0) g_dpi = atoi(dpi);
  const char* frames = getenv("W32X_FRAMES");
  g_frames_dir = frames ? frames : "";
  const char* keep = getenv("W32X_FRAMES_KEEP");
  g_frames_keep_last = keep && strcmp(keep, "last") == 0;
  const char* input = getenv("W32X_INPUT");
  if (input) load_script(input);
  g_open_ms = now_ms();
  g_open = true;
  return true;
}

static void ho_close() {
  std::lock_guard<std::mutex> g(g_mutex);
  g_pending.clear();
  g_wins.clear();
  g_script.clear();
  g_presents = 0;
  g_top = 0;
  g_mods = 0;
  g_ptr_x = g_ptr_y = 0;
  g_screen_w = 1920;
  g_screen_h = 1080;
  g_dpi = 96;
  g_open = false;
  if (g_fd >= 0) {
    uint64_t v;
    while (read(g_fd, &v, 8) == 8) {
    }
  }
}

static int ho_event_fd() {
  return g_fd;
}

static int vk_of_name(const std::string& n) {
  static const struct {
    const char* name;
    int vk;
  } kNames[] = {
      {"Escape", VK_ESCAPE}, {"Return", VK_RETURN}, {"Enter", VK_RETURN},   {"BackSpace", VK_BACK},
      {"Tab", VK_TAB},       {"Down", VK_DOWN},     {"Up", VK_UP},          {"Left", VK_LEFT},
      {"Right", VK_RIGHT},   {"Next", VK_NEXT},     {"Page_Down", VK_NEXT}, {"Prior", VK_PRIOR},
      {"Page_Up", VK_PRIOR}, {"Home", VK_HOME},     {"End", VK_END},        {"Delete", VK_DELETE},
      {"space", VK_SPACE},   {"plus", VK_OEM_PLUS}, {"minus", VK_OEM_MINUS}};
  for (const auto& k : kNames) {
    if (n == k.name) return k.vk;
  }
  if (n.size() >= 2 && n[0] == 'F') {
    int f = atoi(n.c_str() + 1);
    if (f >= 1 && f <= 12) return VK_F1 + f - 1;
  }
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return n[0] - 32;
  if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9'))) return n[0];
  return 0;
}

static void run_command(const std::string& cmd);

// Runs the script lines that are due (the caller holds no lock).
static void run_script() {
  std::vector<std::string> due;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    uint64_t ms = now_ms() - g_open_ms;
    for (ScriptLine& l : g_script) {
      if (l.done) continue;
      if ((l.by_frame && g_presents >= l.at) || (!l.by_frame && ms >= l.at)) {
        l.done = true;
        due.push_back(l.cmd);
      }
    }
  }
  for (const std::string& c : due) run_command(c);
}

static int64_t ho_wait_cap() {
  std::lock_guard<std::mutex> g(g_mutex);
  int64_t best = -1;
  uint64_t ms = now_ms() - g_open_ms;
  for (const ScriptLine& l : g_script) {
    if (l.done || l.by_frame) continue;
    int64_t left = l.at > ms ? static_cast<int64_t>(l.at - ms) : 0;
    if (best < 0 || left < best) best = left;
  }
  return best;
}

static void ho_pump(HostSink sink) {
  run_script();
  std::vector<HostEvent> evs;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    evs.swap(g_pending);
    if (g_fd >= 0) {
      uint64_t v;
      while (read(g_fd, &v, 8) == 8) {
      }
    }
  }
  for (const HostEvent& e : evs) sink(e);
}

static bool ho_create(uint64_t win, int x, int y, int w, int h) {
  std::lock_guard<std::mutex> g(g_mutex);
  HeadlessWin hw{};
  hw.x = x;
  hw.y = y;
  hw.w = w;
  hw.h = h;
  hw.decorated = true;
  g_wins[win] = hw;
  if (!g_top) g_top = win;
  return true;
}

static void ho_destroy(uint64_t win) {
  std::lock_guard<std::mutex> g(g_mutex);
  g_wins.erase(win);
  if (g_top == win) g_top = 0;
}

static void ho_show(uint64_t win, bool on) {
  bool activate = false;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_wins.find(win);
    if (it == g_wins.end()) return;
    activate = on && !it->second.visible;
    it->second.visible = on;
    if (on) it->second.minimised = false;
  }
  if (activate) {
    HostEvent e{};
    e.kind = HostKind::Focus;
    e.win = win;
    e.down = 1;
    std::lock_guard<std::mutex> g(g_mutex);
    g_pending.push_back(e);
    signal_fd();
  }
}

static void ho_set_title(uint64_t win, const char* utf8, uint64_t n) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_wins.find(win);
  if (it != g_wins.end()) it->second.title.assign(utf8, n);
}

static void ho_move_resize(uint64_t win, int x, int y, int w, int h) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return;
  it->second.x = x;
  it->second.y = y;
  it->second.w = w;
  it->second.h = h;
}

static bool write_ppm(const std::string& path, const uint8_t* bgrx, int w, int h, uint64_t stride) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = bgrx + static_cast<uint64_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      row[x * 3] = s[x * 4 + 2];
      row[x * 3 + 1] = s[x * 4 + 1];
      row[x * 3 + 2] = s[x * 4];
    }
    fwrite(row.data(), 1, row.size(), f);
  }
  bool ok = ferror(f) == 0;
  return fclose(f) == 0 && ok;
}

static bool ho_present(uint64_t win, const uint8_t* bgrx, int w, int h, uint64_t stride) {
  uint64_t n;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_wins.find(win);
    if (it == g_wins.end()) return false;
    HeadlessWin& hw = it->second;
    // The window shows at most its client size.
    int cw = w < hw.w ? w : hw.w;
    int ch = h < hw.h ? h : hw.h;
    hw.screen.resize(static_cast<size_t>(cw) * ch * 4);
    for (int y = 0; y < ch; ++y) {
      memcpy(&hw.screen[static_cast<size_t>(y) * cw * 4], bgrx + static_cast<uint64_t>(y) * stride,
             static_cast<size_t>(cw) * 4);
    }
    hw.fw = cw;
    hw.fh = ch;
    n = ++g_presents;
    if (!g_frames_dir.empty()) {
      char name[64];
      snprintf(name, sizeof name, "/frame-%06llu.ppm",
               g_frames_keep_last ? 0ULL : static_cast<unsigned long long>(n));
      write_ppm(g_frames_dir + name, hw.screen.data(), cw, ch, static_cast<uint64_t>(cw) * 4);
    }
  }
  return true;
}

static void ho_set_cursor(uint64_t win, uint32_t idc) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_wins.find(win);
  if (it != g_wins.end()) it->second.cursor = idc;
}

static void ho_set_decorations(uint64_t win, bool on) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_wins.find(win);
  if (it != g_wins.end()) it->second.decorated = on;
}

static void ho_begin_move(uint64_t, int, int) {}
static void ho_begin_size(uint64_t, int, int, int) {}

static void ho_minimise(uint64_t win) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_wins.find(win);
  if (it != g_wins.end()) it->second.minimised = true;
}

static void ho_maximise(uint64_t win, bool on) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_wins.find(win);
  if (it != g_wins.end()) it->second.maximised = on;
}

static bool ho_work_area(HostRect* out) {
  std::lock_guard<std::mutex> g(g_mutex);
  *out = HostRect{0, 0, g_screen_w, g_screen_h};
  return true;
}

static int ho_dpi() {
  return g_dpi;
}

static void ho_pointer(int* x, int* y, uint32_t* mods) {
  std::lock_guard<std::mutex> g(g_mutex);
  *x = g_ptr_x;
  *y = g_ptr_y;
  *mods = g_mods;
}

static void ho_set_dark(uint64_t win, bool dark) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_wins.find(win);
  if (it != g_wins.end()) it->second.dark = dark;
}

static uint64_t ho_native(uint64_t) {
  return 0;
}

static const HostDriver kHeadless = {
    "headless",     ho_open,
    ho_close,       ho_event_fd,
    ho_wait_cap,    ho_pump,
    ho_create,      ho_destroy,
    ho_show,        ho_set_title,
    ho_move_resize, ho_present,
    ho_set_cursor,  ho_set_decorations,
    ho_begin_move,  ho_begin_size,
    ho_minimise,    ho_maximise,
    ho_work_area,   ho_dpi,
    ho_pointer,     ho_set_dark,
    ho_native,      nullptr,
    nullptr,        nullptr,
};

const HostDriver* host_headless() {
  return &kHeadless;
}

// ---------------------------------------------------------------------------
// Injection
// ---------------------------------------------------------------------------

uint32_t headless_mods() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_mods;
}

void headless_push(const HostEvent& ev) {
  HostEvent e = ev;
  if (host() != &kHeadless) {
    if (!e.win) e.win = window_id(top_window());
    on_host_event(e);
    return;
  }
  std::lock_guard<std::mutex> g(g_mutex);
  if (!e.win) e.win = g_top;
  g_pending.push_back(e);
  signal_fd();
}

static HostEvent base(HostKind k) {
  HostEvent e{};
  e.kind = k;
  e.mods = headless_mods();
  return e;
}

void set_mods(uint32_t mods) {
  std::lock_guard<std::mutex> g(g_mutex);
  g_mods = mods;
}

// The text a key types on a US layout when the test gives none, as
// TranslateMessage would make it.
static std::u16string default_text(int vk, uint32_t mods) {
  bool shift = mods & kModShift;
  bool ctrl = mods & kModControl;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return std::u16string(1, static_cast<char16_t>(vk - 'A' + 1));
    return std::u16string(1, static_cast<char16_t>(shift ? vk : vk + 32));
  }
  if (ctrl) return u"";
  if (vk >= '0' && vk <= '9') return std::u16string(1, static_cast<char16_t>(vk));
  switch (vk) {
    case VK_RETURN:
      return u"\r";
    case VK_BACK:
      return u"\b";
    case VK_TAB:
      return u"\t";
    case VK_ESCAPE:
      return u"\x1b";
    case VK_SPACE:
      return u" ";
    case VK_OEM_PLUS:
      return shift ? u"+" : u"=";
    case VK_OEM_MINUS:
      return shift ? u"_" : u"-";
    case VK_ADD:
      return u"+";
    case VK_SUBTRACT:
      return u"-";
    default:
      return u"";
  }
}

void key_down(int vk, const char* text) {
  HostEvent e = base(HostKind::Key);
  e.code = vk;
  e.down = 1;
  std::u16string t = text ? to_utf16(text, strlen(text)) : default_text(vk, e.mods);
  e.text_n = static_cast<uint32_t>(t.size() > 4 ? 4 : t.size());
  memcpy(e.text, t.data(), e.text_n * 2);
  headless_push(e);
}

void key_up(int vk) {
  HostEvent e = base(HostKind::Key);
  e.code = vk;
  headless_push(e);
}

void key(int vk, const char* text) {
  key_down(vk, text);
  key_up(vk);
}

static uint32_t button_bit(int b) {
  switch (b) {
    case 1:
      return kModLeft;
    case 2:
      return kModMiddle;
    case 3:
      return kModRight;
    case 8:
      return kModX1;
    case 9:
      return kModX2;
    default:
      return 0;
  }
}

void button(int x, int y, int b, bool down) {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_wins.find(g_top);
    int ox = it != g_wins.end() ? it->second.x : 0;
    int oy = it != g_wins.end() ? it->second.y : 0;
    g_ptr_x = ox + x;
    g_ptr_y = oy + y;
  }
  HostEvent e = base(HostKind::Button);
  e.x = x;
  e.y = y;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    e.sx = g_ptr_x;
    e.sy = g_ptr_y;
    // Like WM_xBUTTONDOWN and WM_xBUTTONUP, the event carries the buttons
    // held after the change.
    if (down) {
      g_mods |= button_bit(b);
    } else {
      g_mods &= ~button_bit(b);
    }
    e.mods = g_mods;
  }
  e.code = b;
  e.down = down ? 1 : 0;
  headless_push(e);
}

void click(int x, int y, int b) {
  button(x, y, b, true);
  button(x, y, b, false);
}

void move(int x, int y) {
  HostEvent e = base(HostKind::Motion);
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_wins.find(g_top);
    g_ptr_x = (it != g_wins.end() ? it->second.x : 0) + x;
    g_ptr_y = (it != g_wins.end() ? it->second.y : 0) + y;
    e.sx = g_ptr_x;
    e.sy = g_ptr_y;
  }
  e.x = x;
  e.y = y;
  headless_push(e);
}

void wheel(int delta, int x, int y) {
  HostEvent e = base(HostKind::Wheel);
  e.code = delta;
  e.x = x;
  e.y = y;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_wins.find(g_top);
    e.sx = (it != g_wins.end() ? it->second.x : 0) + x;
    e.sy = (it != g_wins.end() ? it->second.y : 0) + y;
  }
  headless_push(e);
}

void resize(int w, int h) {
  HostEvent e = base(HostKind::Configure);
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_wins.find(g_top);
    if (it != g_wins.end()) {
      it->second.w = w;
      it->second.h = h;
      e.sx = it->second.x;
      e.sy = it->second.y;
    }
  }
  e.x = w;
  e.y = h;
  headless_push(e);
  HostEvent x = base(HostKind::Expose);
  headless_push(x);
}

void close() {
  headless_push(base(HostKind::Close));
}
void setting_changed() {
  headless_push(base(HostKind::Setting));
}

Frame frame() {
  std::lock_guard<std::mutex> g(g_mutex);
  Frame f{};
  f.presents = g_presents;
  auto it = g_wins.find(g_top);
  if (it == g_wins.end() || it->second.screen.empty()) return f;
  f.pixels = it->second.screen.data();
  f.width = it->second.fw;
  f.height = it->second.fh;
  f.stride = static_cast<uint64_t>(it->second.fw) * 4;
  return f;
}

static void run_command(const std::string& cmd) {
  char word[32] = {0};
  int a = 0, b = 0, c = 1;
  char rest[256] = {0};
  if (sscanf(cmd.c_str(), "%31s", word) != 1) return;
  std::string w = word;
  const char* args = cmd.c_str() + w.size();
  if (w == "key" && sscanf(args, " %255s", rest) == 1) {
    int vk = vk_of_name(rest);
    if (vk) key(vk, nullptr);
  } else if (w == "char" && sscanf(args, " %255[^\n]", rest) == 1) {
    key_down(0xE5, rest);  // VK_PROCESSKEY: a key that only types text
    key_up(0xE5);
  } else if (w == "click" && sscanf(args, "%d %d %d", &a, &b, &c) >= 2) {
    click(a, b, c);
  } else if (w == "move" && sscanf(args, "%d %d", &a, &b) == 2) {
    move(a, b);
  } else if (w == "wheel" && sscanf(args, " %255s", rest) == 1) {
    wheel(strcmp(rest, "up") == 0 ? WHEEL_DELTA : -WHEEL_DELTA, 0, 0);
  } else if (w == "resize" && sscanf(args, "%d %d", &a, &b) == 2) {
    resize(a, b);
  } else if (w == "close") {
    close();
  }
}

}  // namespace w32x
