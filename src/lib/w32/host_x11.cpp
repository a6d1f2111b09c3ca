// The X11 host driver (Xlib): one connection on the window thread, windows
// as X windows, presents with XPutImage straight from the DIB memory, input
// translated to virtual keys and mouse events, the window manager's hints
// for title, own frame, move/size, minimise, maximise and close, and the
// CLIPBOARD selection served and read by ourselves (TARGETS, UTF8_STRING,
// text/plain;charset=utf-8, text/html, image/png, INCR both ways). Built only
// when the X11 headers were found; otherwise the subset has the headless
// driver alone.
#include "lib/w32/w32_internal.h"

#ifndef W32X_HAVE_X11
namespace w32x {
const HostDriver* host_x11() {
  return nullptr;
}
}  // namespace w32x
#else

namespace w32x {
// Host event kinds under names that the X11 headers do not take.
constexpr HostKind kHostExpose = HostKind::Expose;
constexpr HostKind kHostConfigure = HostKind::Configure;
constexpr HostKind kHostKey = HostKind::Key;
constexpr HostKind kHostButton = HostKind::Button;
constexpr HostKind kHostMotion = HostKind::Motion;
constexpr HostKind kHostWheel = HostKind::Wheel;
constexpr HostKind kHostFocus = HostKind::Focus;
constexpr HostKind kHostClose = HostKind::Close;
constexpr HostKind kHostState = HostKind::State;
}  // namespace w32x

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace w32x {

namespace {

constexpr int kVkProcessKey = 0xE5;

struct XWin {
  Window xw;
  int x, y, w, h;
  bool mapped;
};

// An outgoing INCR transfer to another program.
struct Transfer {
  Window requestor;
  Atom property;
  Atom type;
  std::vector<uint8_t> data;
  size_t sent;
};

Display* g_dpy = nullptr;
int g_screen = 0;
Window g_root = 0;
Window g_sel = 0;  // hidden window that owns the selection
GC g_gc = nullptr;
bool g_masks_ok = true;
std::map<uint64_t, XWin> g_wins;
std::map<uint32_t, Cursor> g_cursors;
Cursor g_blank = 0;
bool g_own_clipboard = false;
std::vector<Transfer> g_transfers;
int g_last_error = 0;

struct Atoms {
  Atom clipboard, targets, utf8, text_plain_utf8, text_plain, html, png, incr, sel_prop;
  Atom wm_protocols, wm_delete, net_wm_name, net_wm_state, state_max_v, state_max_h, state_hidden,
      net_workarea, net_moveresize, motif_hints, gtk_variant, atom_pair;
} A;

int on_error(Display*, XErrorEvent* e) {
  g_last_error = e->error_code;
  return 0;
}

Atom atom(const char* name) {
  return XInternAtom(g_dpy, name, False);
}

uint64_t id_of(Window xw) {
  for (auto& [id, w] : g_wins) {
    if (w.xw == xw) return id;
  }
  return 0;
}

uint32_t mods_of(unsigned state) {
  uint32_t m = 0;
  if (state & ShiftMask) m |= kModShift;
  if (state & ControlMask) m |= kModControl;
  if (state & Mod1Mask) m |= kModAlt;
  if (state & Button1Mask) m |= kModLeft;
  if (state & Button2Mask) m |= kModMiddle;
  if (state & Button3Mask) m |= kModRight;
  return m;
}

int vk_of(KeySym ks) {
  if (ks >= XK_a && ks <= XK_z) return static_cast<int>('A' + (ks - XK_a));
  if (ks >= XK_A && ks <= XK_Z) return static_cast<int>('A' + (ks - XK_A));
  if (ks >= XK_0 && ks <= XK_9) return static_cast<int>('0' + (ks - XK_0));
  if (ks >= XK_F1 && ks <= XK_F12) return VK_F1 + static_cast<int>(ks - XK_F1);
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return VK_NUMPAD0 + static_cast<int>(ks - XK_KP_0);
  switch (ks) {
    case XK_Escape:
      return VK_ESCAPE;
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_BackSpace:
      return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return VK_TAB;
    case XK_Down:
      return VK_DOWN;
    case XK_Up:
      return VK_UP;
    case XK_Left:
      return VK_LEFT;
    case XK_Right:
      return VK_RIGHT;
    case XK_Next:
      return VK_NEXT;
    case XK_Prior:
      return VK_PRIOR;
    case XK_Home:
      return VK_HOME;
    case XK_End:
      return VK_END;
    case XK_Delete:
      return VK_DELETE;
    case XK_Insert:
      return VK_INSERT;
    case XK_space:
      return VK_SPACE;
    case XK_plus:
    case XK_equal:
      return VK_OEM_PLUS;
    case XK_minus:
    case XK_underscore:
      return VK_OEM_MINUS;
    case XK_comma:
      return VK_OEM_COMMA;
    case XK_period:
      return VK_OEM_PERIOD;
    case XK_KP_Add:
      return VK_ADD;
    case XK_KP_Subtract:
      return VK_SUBTRACT;
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
      return VK_MENU;
    default:
      return 0;
  }
}

bool read_prop(Window w, Atom prop, Atom* type, std::vector<uint8_t>* out, bool del,
               int* format = nullptr) {
  out->clear();
  long offset = 0;
  for (;;) {
    Atom t;
    int f;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g_dpy, w, prop, offset, 1 << 16, False, AnyPropertyType, &t, &f, &n,
                           &after, &data) != Success) {
      return false;
    }
    if (type) *type = t;
    if (format) *format = f;
    size_t unit = f == 32 ? sizeof(long) : static_cast<size_t>(f / 8);
    if (data && n) out->insert(out->end(), data, data + n * unit);
    if (data) XFree(data);
    if (after == 0 || t == None) break;
    offset += static_cast<long>(n * unit / 4);
  }
  if (del) XDeleteProperty(g_dpy, w, prop);
  return true;
}

// Waits up to ms for an event that pred accepts on the selection window,
// leaving every other event in Xlib's queue for the pump.
template <typename Pred>
bool wait_event(XEvent* ev, int ms, Pred pred) {
  uint64_t end = now_ms() + static_cast<uint64_t>(ms);
  struct Ctx {
    Pred* pred;
  } ctx{&pred};
  auto check = [](Display*, XEvent* e, XPointer p) -> Bool {
    return (*reinterpret_cast<Ctx*>(p)->pred)(*e) ? True : False;
  };
  for (;;) {
    if (XCheckIfEvent(g_dpy, ev, check, reinterpret_cast<XPointer>(&ctx))) return true;
    uint64_t now = now_ms();
    if (now >= end) return false;
    XFlush(g_dpy);
    pollfd p{ConnectionNumber(g_dpy), POLLIN, 0};
    poll(&p, 1, static_cast<int>(end - now));
    XEventsQueued(g_dpy, QueuedAfterReading);
  }
}

Atom target_atom(const std::string& t) {
  if (t == "UTF8_STRING") return A.utf8;
  return atom(t.c_str());
}

void serve_request(const XSelectionRequestEvent& r) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  reply.xselection.property = None;
  Atom prop = r.property == None ? r.target : r.property;
  if (r.selection == A.clipboard && g_own_clipboard) {
    std::vector<std::string> offered;
    clip_offer(&offered);
    if (r.target == A.targets) {
      std::vector<Atom> list = {A.targets};
      for (const std::string& t : offered) list.push_back(target_atom(t));
      XChangeProperty(g_dpy, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
      reply.xselection.property = prop;
    } else {
      char* name = XGetAtomName(g_dpy, r.target);
      std::string t = name ? name : "";
      if (name) XFree(name);
      std::vector<uint8_t> data;
      if (clip_serve(t, &data)) {
        size_t max = static_cast<size_t>(XMaxRequestSize(g_dpy)) * 4 / 2;
        if (data.size() > max) {
          // INCR: announce the size, then send chunks as the requestor
          // deletes the property.
          long size = static_cast<long>(data.size());
          XSelectInput(g_dpy, r.requestor, PropertyChangeMask);
          XChangeProperty(g_dpy, r.requestor, prop, A.incr, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&size), 1);
          g_transfers.push_back(Transfer{r.requestor, prop, r.target, std::move(data), 0});
        } else {
          XChangeProperty(g_dpy, r.requestor, prop, r.target, 8, PropModeReplace, data.data(),
                          static_cast<int>(data.size()));
        }
        reply.xselection.property = prop;
      }
    }
  }
  XSendEvent(g_dpy, r.requestor, False, 0, &reply);
  XFlush(g_dpy);
}

void continue_transfer(const XPropertyEvent& p) {
  for (size_t i = 0; i < g_transfers.size(); ++i) {
    Transfer& t = g_transfers[i];
    if (t.requestor != p.window || t.property != p.atom || p.state != PropertyDelete) continue;
    size_t chunk = 64 * 1024;
    size_t n = t.data.size() - t.sent < chunk ? t.data.size() - t.sent : chunk;
    XChangeProperty(g_dpy, t.requestor, t.property, t.type, 8, PropModeReplace,
                    t.data.data() + t.sent, static_cast<int>(n));
    t.sent += n;
    if (n == 0) g_transfers.erase(g_transfers.begin() + static_cast<long>(i));
    XFlush(g_dpy);
    return;
  }
}

void text_of_key(XKeyEvent* k, KeySym* ks, HostEvent* e) {
  char buf[16];
  int n = XLookupString(k, buf, sizeof buf, ks, nullptr);
  std::u16string t;
  if (*ks >= 0x01000100 && *ks <= 0x0110FFFF) {
    uint32_t cp = static_cast<uint32_t>(*ks - 0x01000000);
    if (cp >= 0x10000) {
      t.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      t.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      t.push_back(static_cast<char16_t>(cp));
    }
  } else {
    for (int i = 0; i < n; ++i) t.push_back(static_cast<char16_t>(static_cast<uint8_t>(buf[i])));
  }
  e->text_n = static_cast<uint32_t>(t.size() > 4 ? 4 : t.size());
  memcpy(e->text, t.data(), e->text_n * 2);
}

void translate(XEvent& ev, HostSink sink) {
  HostEvent e{};
  switch (ev.type) {
    case Expose:
      if (ev.xexpose.count != 0) return;
      e.kind = kHostExpose;
      e.win = id_of(ev.xexpose.window);
      break;
    case ConfigureNotify: {
      uint64_t id = id_of(ev.xconfigure.window);
      if (!id) return;
      int rx = ev.xconfigure.x, ry = ev.xconfigure.y;
      Window child;
      XTranslateCoordinates(g_dpy, ev.xconfigure.window, g_root, 0, 0, &rx, &ry, &child);
      XWin& w = g_wins[id];
      w.x = rx;
      w.y = ry;
      w.w = ev.xconfigure.width;
      w.h = ev.xconfigure.height;
      e.kind = kHostConfigure;
      e.win = id;
      e.x = w.w;
      e.y = w.h;
      e.sx = rx;
      e.sy = ry;
      break;
    }
    case KeyPress:
    case KeyRelease: {
      KeySym ks = NoSymbol;
      e.kind = kHostKey;
      e.win = id_of(ev.xkey.window);
      e.down = ev.type == KeyPress;
      e.mods = mods_of(ev.xkey.state);
      text_of_key(&ev.xkey, &ks, &e);
      e.code = vk_of(ks);
      if (!e.down) e.text_n = 0;
      if (e.code == 0) {
        if (!e.text_n) return;
        e.code = kVkProcessKey;
      }
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      unsigned b = ev.xbutton.button;
      e.win = id_of(ev.xbutton.window);
      e.x = ev.xbutton.x;
      e.y = ev.xbutton.y;
      e.sx = ev.xbutton.x_root;
      e.sy = ev.xbutton.y_root;
      uint32_t bit = b == 1   ? static_cast<uint32_t>(kModLeft)
                     : b == 2 ? static_cast<uint32_t>(kModMiddle)
                     : b == 3 ? static_cast<uint32_t>(kModRight)
                              : 0u;
      e.mods = mods_of(ev.xbutton.state);
      if (ev.type == ButtonPress) {
        e.mods |= bit;
      } else {
        e.mods &= ~bit;
      }
      if (b == 4 || b == 5) {
        if (ev.type != ButtonPress) return;
        e.kind = kHostWheel;
        e.code = b == 4 ? WHEEL_DELTA : -WHEEL_DELTA;
      } else if (b <= 3 || b == 8 || b == 9) {
        e.kind = kHostButton;
        e.code = static_cast<int32_t>(b);
        e.down = ev.type == ButtonPress;
      } else {
        return;
      }
      break;
    }
    case MotionNotify:
      e.kind = kHostMotion;
      e.win = id_of(ev.xmotion.window);
      e.x = ev.xmotion.x;
      e.y = ev.xmotion.y;
      e.sx = ev.xmotion.x_root;
      e.sy = ev.xmotion.y_root;
      e.mods = mods_of(ev.xmotion.state);
      break;
    case FocusIn:
    case FocusOut:
      if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab) return;
      e.kind = kHostFocus;
      e.win = id_of(ev.xfocus.window);
      e.down = ev.type == FocusIn;
      break;
    case ClientMessage:
      if (ev.xclient.message_type != A.wm_protocols ||
          static_cast<Atom>(ev.xclient.data.l[0]) != A.wm_delete) {
        return;
      }
      e.kind = kHostClose;
      e.win = id_of(ev.xclient.window);
      break;
    case PropertyNotify: {
      if (ev.xproperty.atom != A.net_wm_state) {
        continue_transfer(ev.xproperty);
        return;
      }
      uint64_t id = id_of(ev.xproperty.window);
      if (!id) return;
      std::vector<uint8_t> data;
      Atom t;
      read_prop(ev.xproperty.window, A.net_wm_state, &t, &data, false);
      const auto* atoms = reinterpret_cast<const long*>(data.data());
      bool v = false, h = false, hidden = false;
      for (size_t i = 0; i < data.size() / sizeof(long); ++i) {
        Atom a = static_cast<Atom>(atoms[i]);
        v |= a == A.state_max_v;
        h |= a == A.state_max_h;
        hidden |= a == A.state_hidden;
      }
      e.kind = kHostState;
      e.win = id;
      e.code = hidden ? 2 : (v && h ? 1 : 0);
      break;
    }
    case SelectionRequest:
      serve_request(ev.xselectionrequest);
      return;
    case SelectionClear:
      if (ev.xselectionclear.selection == A.clipboard) g_own_clipboard = false;
      return;
    default:
      return;
  }
  if (e.win) sink(e);
}

bool x_open(int display) {
  if (g_dpy) return true;
  char name[32];
  const char* dn = nullptr;
  if (display > 0) {
    snprintf(name, sizeof name, ":%d", display);
    dn = name;
  }
  g_dpy = XOpenDisplay(dn);
  if (!g_dpy) return false;
  XSetErrorHandler(on_error);
  g_screen = DefaultScreen(g_dpy);
  g_root = RootWindow(g_dpy, g_screen);
  Visual* v = DefaultVisual(g_dpy, g_screen);
  g_masks_ok = v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF &&
               DefaultDepth(g_dpy, g_screen) >= 24;
  A.clipboard = atom("CLIPBOARD");
  A.targets = atom("TARGETS");
  A.utf8 = atom("UTF8_STRING");
  A.text_plain_utf8 = atom("text/plain;charset=utf-8");
  A.text_plain = atom("text/plain");
  A.html = atom("text/html");
  A.png = atom("image/png");
  A.incr = atom("INCR");
  A.sel_prop = atom("W32X_SELECTION");
  A.wm_protocols = atom("WM_PROTOCOLS");
  A.wm_delete = atom("WM_DELETE_WINDOW");
  A.net_wm_name = atom("_NET_WM_NAME");
  A.net_wm_state = atom("_NET_WM_STATE");
  A.state_max_v = atom("_NET_WM_STATE_MAXIMIZED_VERT");
  A.state_max_h = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  A.state_hidden = atom("_NET_WM_STATE_HIDDEN");
  A.net_workarea = atom("_NET_WORKAREA");
  A.net_moveresize = atom("_NET_WM_MOVERESIZE");
  A.motif_hints = atom("_MOTIF_WM_HINTS");
  A.gtk_variant = atom("_GTK_THEME_VARIANT");
  XSetWindowAttributes sa{};
  sa.event_mask = PropertyChangeMask;
  g_sel = XCreateWindow(g_dpy, g_root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                        &sa);
  g_gc = XCreateGC(g_dpy, g_root, 0, nullptr);
  return true;
}

void x_close() {
  if (!g_dpy) return;
  for (auto& [c, cur] : g_cursors) XFreeCursor(g_dpy, cur);
  if (g_blank) XFreeCursor(g_dpy, g_blank);
  g_cursors.clear();
  g_blank = 0;
  for (auto& [id, w] : g_wins) XDestroyWindow(g_dpy, w.xw);
  g_wins.clear();
  g_transfers.clear();
  g_own_clipboard = false;
  if (g_gc) XFreeGC(g_dpy, g_gc);
  g_gc = nullptr;
  XCloseDisplay(g_dpy);
  g_dpy = nullptr;
}

int x_event_fd() {
  return g_dpy ? ConnectionNumber(g_dpy) : -1;
}
int64_t x_wait_cap() {
  return -1;
}

void x_pump(HostSink sink) {
  if (!g_dpy) return;
  XFlush(g_dpy);
  // Everything Xlib has read already goes to the queue first, so that a
  // poll on the descriptor is never the only signal.
  while (XEventsQueued(g_dpy, QueuedAfterReading) > 0) {
    XEvent ev;
    XNextEvent(g_dpy, &ev);
    translate(ev, sink);
  }
}

bool x_create(uint64_t win, int x, int y, int w, int h) {
  XSetWindowAttributes a{};
  a.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                 PropertyChangeMask;
  a.background_pixmap = None;
  a.bit_gravity = NorthWestGravity;
  Window xw = XCreateWindow(g_dpy, g_root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            0, CopyFromParent, InputOutput, CopyFromParent,
                            CWEventMask | CWBackPixmap | CWBitGravity, &a);
  if (!xw) return false;
  XSetWMProtocols(g_dpy, xw, &A.wm_delete, 1);
  XClassHint cls{const_cast<char*>("tavrel"), const_cast<char*>("Tavrel")};
  XSetClassHint(g_dpy, xw, &cls);
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  XSetWMNormalHints(g_dpy, xw, &hints);
  g_wins[win] = XWin{xw, x, y, w, h, false};
  XFlush(g_dpy);
  return true;
}

void x_destroy(uint64_t win) {
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return;
  XDestroyWindow(g_dpy, it->second.xw);
  g_wins.erase(it);
  XFlush(g_dpy);
}

void x_show(uint64_t win, bool on) {
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return;
  if (on) {
    XMapRaised(g_dpy, it->second.xw);
  } else {
    XUnmapWindow(g_dpy, it->second.xw);
  }
  it->second.mapped = on;
  XFlush(g_dpy);
}

void x_set_title(uint64_t win, const char* utf8, uint64_t n) {
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return;
  XChangeProperty(g_dpy, it->second.xw, A.net_wm_name, A.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8), static_cast<int>(n));
  std::string s(utf8, n);
  XStoreName(g_dpy, it->second.xw, s.c_str());
  XFlush(g_dpy);
}

void x_move_resize(uint64_t win, int x, int y, int w, int h) {
  auto it = g_wins.find(win);
  if (it == g_wins.end() || w <= 0 || h <= 0) return;
  XMoveResizeWindow(g_dpy, it->second.xw, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFlush(g_dpy);
}

bool x_present(uint64_t win, const uint8_t* bgrx, int w, int h, uint64_t stride) {
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return false;
  const uint8_t* src = bgrx;
  if (!g_masks_ok) return false;  // only 24-bit TrueColor with the usual masks is shown
  XImage img{};
  img.width = w;
  img.height = h;
  img.format = ZPixmap;
  img.data = reinterpret_cast<char*>(const_cast<uint8_t*>(src));
  img.byte_order = LSBFirst;
  img.bitmap_unit = 32;
  img.bitmap_bit_order = LSBFirst;
  img.bitmap_pad = 32;
  img.depth = DefaultDepth(g_dpy, g_screen);
  img.bytes_per_line = static_cast<int>(stride);
  img.bits_per_pixel = 32;
  img.red_mask = 0xFF0000;
  img.green_mask = 0xFF00;
  img.blue_mask = 0xFF;
  if (!XInitImage(&img)) return false;
  XPutImage(g_dpy, it->second.xw, g_gc, &img, 0, 0, 0, 0, static_cast<unsigned>(w),
            static_cast<unsigned>(h));
  XFlush(g_dpy);
  return true;
}

unsigned font_cursor(uint32_t idc) {
  switch (idc) {
    case IDC_HAND:
      return XC_hand2;
    case IDC_IBEAM:
      return XC_xterm;
    case IDC_WAIT:
      return XC_watch;
    case IDC_APPSTARTING:
      return XC_watch;
    case IDC_CROSS:
      return XC_crosshair;
    case IDC_SIZEALL:
      return XC_fleur;
    case IDC_SIZEWE:
      return XC_sb_h_double_arrow;
    case IDC_SIZENS:
      return XC_sb_v_double_arrow;
    case IDC_SIZENWSE:
      return XC_bottom_right_corner;
    case IDC_SIZENESW:
      return XC_bottom_left_corner;
    case IDC_HELP:
      return XC_question_arrow;
    case IDC_NO:
      return XC_pirate;
    default:
      return XC_left_ptr;
  }
}

void x_set_cursor(uint64_t win, uint32_t idc) {
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return;
  Cursor c;
  if (idc == 0) {
    if (!g_blank) {
      char zero = 0;
      Pixmap p = XCreateBitmapFromData(g_dpy, g_root, &zero, 1, 1);
      XColor black{};
      g_blank = XCreatePixmapCursor(g_dpy, p, p, &black, &black, 0, 0);
      XFreePixmap(g_dpy, p);
    }
    c = g_blank;
  } else {
    auto f = g_cursors.find(idc);
    if (f == g_cursors.end())
      f = g_cursors.emplace(idc, XCreateFontCursor(g_dpy, font_cursor(idc))).first;
    c = f->second;
  }
  XDefineCursor(g_dpy, it->second.xw, c);
  XFlush(g_dpy);
}

void x_set_decorations(uint64_t win, bool on) {
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return;
  long hints[5] = {2, 0, on ? 1 : 0, 0, 0};  // flags: decorations
  XChangeProperty(g_dpy, it->second.xw, A.motif_hints, A.motif_hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
  XFlush(g_dpy);
}

void moveresize(uint64_t win, long direction, int sx, int sy) {
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return;
  XUngrabPointer(g_dpy, CurrentTime);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = it->second.xw;
  e.xclient.message_type = A.net_moveresize;
  e.xclient.format = 32;
  e.xclient.data.l[0] = sx;
  e.xclient.data.l[1] = sy;
  e.xclient.data.l[2] = direction;
  e.xclient.data.l[3] = 1;
  e.xclient.data.l[4] = 1;
  XSendEvent(g_dpy, g_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(g_dpy);
}

void x_begin_move(uint64_t win, int sx, int sy) {
  moveresize(win, 8, sx, sy);
}

void x_begin_size(uint64_t win, int hit, int sx, int sy) {
  long dir;
  switch (hit) {
    case HTTOPLEFT:
      dir = 0;
      break;
    case HTTOP:
      dir = 1;
      break;
    case HTTOPRIGHT:
      dir = 2;
      break;
    case HTRIGHT:
      dir = 3;
      break;
    case HTBOTTOMRIGHT:
      dir = 4;
      break;
    case HTBOTTOM:
      dir = 5;
      break;
    case HTBOTTOMLEFT:
      dir = 6;
      break;
    default:
      dir = 7;
      break;
  }
  moveresize(win, dir, sx, sy);
}

void x_minimise(uint64_t win) {
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return;
  XIconifyWindow(g_dpy, it->second.xw, g_screen);
  XFlush(g_dpy);
}

void x_maximise(uint64_t win, bool on) {
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = it->second.xw;
  e.xclient.message_type = A.net_wm_state;
  e.xclient.format = 32;
  e.xclient.data.l[0] = on ? 1 : 0;
  e.xclient.data.l[1] = static_cast<long>(A.state_max_v);
  e.xclient.data.l[2] = static_cast<long>(A.state_max_h);
  e.xclient.data.l[3] = 1;
  XSendEvent(g_dpy, g_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(g_dpy);
}

bool x_work_area(HostRect* out) {
  std::vector<uint8_t> data;
  Atom t;
  int f = 0;
  if (read_prop(g_root, A.net_workarea, &t, &data, false, &f) && f == 32 &&
      data.size() >= 4 * sizeof(long)) {
    const auto* l = reinterpret_cast<const long*>(data.data());
    *out = HostRect{static_cast<int32_t>(l[0]), static_cast<int32_t>(l[1]),
                    static_cast<int32_t>(l[0] + l[2]), static_cast<int32_t>(l[1] + l[3])};
    return true;
  }
  *out = HostRect{0, 0, DisplayWidth(g_dpy, g_screen), DisplayHeight(g_dpy, g_screen)};
  return true;
}

int x_dpi() {
  const char* rm = XResourceManagerString(g_dpy);
  if (rm) {
    const char* p = strstr(rm, "Xft.dpi:");
    if (p) {
      int d = atoi(p + 8);
      if (d > 0) return d;
    }
  }
  return 96;
}

void x_pointer(int* x, int* y, uint32_t* mods) {
  Window r, c;
  int wx, wy;
  unsigned mask = 0;
  *x = *y = 0;
  *mods = 0;
  if (XQueryPointer(g_dpy, g_root, &r, &c, x, y, &wx, &wy, &mask)) *mods = mods_of(mask);
}

void x_set_dark(uint64_t win, bool dark) {
  auto it = g_wins.find(win);
  if (it == g_wins.end()) return;
  const char* v = dark ? "dark" : "light";
  XChangeProperty(g_dpy, it->second.xw, A.gtk_variant, A.utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(v), static_cast<int>(strlen(v)));
  XFlush(g_dpy);
}

uint64_t x_native(uint64_t win) {
  auto it = g_wins.find(win);
  return it == g_wins.end() ? 0 : static_cast<uint64_t>(it->second.xw);
}

void x_clip_claim(uint64_t) {
  XSetSelectionOwner(g_dpy, A.clipboard, g_sel, CurrentTime);
  g_own_clipboard = XGetSelectionOwner(g_dpy, A.clipboard) == g_sel;
  XFlush(g_dpy);
}

// Asks the owner for one target; true with its bytes (INCR followed).
bool convert(Atom target, Atom* type, std::vector<uint8_t>* out) {
  XDeleteProperty(g_dpy, g_sel, A.sel_prop);
  XConvertSelection(g_dpy, A.clipboard, target, A.sel_prop, g_sel, CurrentTime);
  XEvent ev;
  if (!wait_event(&ev, 300, [](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == g_sel;
      })) {
    return false;
  }
  if (ev.xselection.property == None) return false;
  if (!read_prop(g_sel, A.sel_prop, type, out, true)) return false;
  if (*type != A.incr) return true;
  out->clear();
  for (;;) {
    XEvent pe;
    if (!wait_event(&pe, 300, [](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == g_sel &&
                 e.xproperty.atom == A.sel_prop && e.xproperty.state == PropertyNewValue;
        })) {
      return false;
    }
    std::vector<uint8_t> chunk;
    Atom t;
    if (!read_prop(g_sel, A.sel_prop, &t, &chunk, true)) return false;
    if (chunk.empty()) return true;
    out->insert(out->end(), chunk.begin(), chunk.end());
  }
}

bool x_clip_foreign(std::vector<std::string>* targets) {
  targets->clear();
  Window owner = XGetSelectionOwner(g_dpy, A.clipboard);
  if (owner == None || owner == g_sel) return false;
  g_own_clipboard = false;
  std::vector<uint8_t> data;
  Atom t;
  if (!convert(A.targets, &t, &data)) return true;  // an owner that answers nothing
  const auto* l = reinterpret_cast<const long*>(data.data());
  for (size_t i = 0; i < data.size() / sizeof(long); ++i) {
    Atom a = static_cast<Atom>(l[i]);
    if (a == A.utf8 || a == A.text_plain_utf8 || a == A.text_plain || a == A.html || a == A.png) {
      char* name = XGetAtomName(g_dpy, a);
      if (name) {
        targets->push_back(name);
        XFree(name);
      }
    }
  }
  return true;
}

bool x_clip_fetch(const std::string& target, std::vector<uint8_t>* out) {
  Atom t;
  return convert(target_atom(target), &t, out);
}

const HostDriver kX11 = {
    "x11",          x_open,
    x_close,        x_event_fd,
    x_wait_cap,     x_pump,
    x_create,       x_destroy,
    x_show,         x_set_title,
    x_move_resize,  x_present,
    x_set_cursor,   x_set_decorations,
    x_begin_move,   x_begin_size,
    x_minimise,     x_maximise,
    x_work_area,    x_dpi,
    x_pointer,      x_set_dark,
    x_native,       x_clip_claim,
    x_clip_foreign, x_clip_fetch,
};

}  // namespace

const HostDriver* host_x11() {
  return &kX11;
}

}  // namespace w32x

#endif  // W32X_HAVE_X11
