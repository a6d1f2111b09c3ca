// gdi32 and dwmapi halves of the Win32 subset: 32-bit DIB sections, memory
// and window device contexts, BitBlt (a copy to a window DC is a present to
// the host), text cells and the window attributes of the desktop window
// manager.
#include <sys/mman.h>

#include <cstring>
#include <map>

#include "lib/w32/testapi.h"
#include "lib/w32/w32_internal.h"

namespace w32x {

enum class ObjKind : uint8_t { Free = 0, Bitmap = 1, Font = 2 };
struct GdiObj {
  ObjKind kind;
  uint8_t* pixels;  // mapped pages
  uint64_t bytes;   // mapped size
  int32_t width;
  int32_t height;  // rows
  bool top_down;
  int32_t selected;  // number of DCs holding it
  bool stock;
};

struct Dc {
  bool used;
  bool window;  // a window's DC (GetDC)
  HWND hwnd;
  size_t bitmap;  // object index + 1; 0 = the default 1x1 bitmap
  size_t font;
  int bk_mode;
  COLORREF text;
  COLORREF bk;
};

static std::vector<GdiObj> g_objs;
static std::vector<Dc> g_dcs;
constexpr uintptr_t kObjBase = 0x200000;
constexpr uintptr_t kDcBase = 0x300000;

static size_t obj_index(HGDIOBJ h) {
  auto v = reinterpret_cast<uintptr_t>(h);
  if (v < kObjBase + 0x10 || (v - kObjBase) % 0x10) return 0;
  size_t i = (v - kObjBase) / 0x10;
  if (i > g_objs.size() || g_objs[i - 1].kind == ObjKind::Free) return 0;
  return i;
}

static HGDIOBJ obj_handle(size_t i) {
  return reinterpret_cast<HGDIOBJ>(kObjBase + i * 0x10);
}

static Dc* dc_of(HDC h) {
  auto v = reinterpret_cast<uintptr_t>(h);
  if (v < kDcBase + 0x10 || (v - kDcBase) % 0x10) return nullptr;
  size_t i = (v - kDcBase) / 0x10;
  if (i > g_dcs.size() || !g_dcs[i - 1].used) return nullptr;
  return &g_dcs[i - 1];
}

static HDC dc_new(const Dc& d) {
  size_t i = 0;
  while (i < g_dcs.size() && g_dcs[i].used) ++i;
  if (i == g_dcs.size()) g_dcs.push_back(Dc{});
  g_dcs[i] = d;
  g_dcs[i].used = true;
  return reinterpret_cast<HDC>(kDcBase + (i + 1) * 0x10);
}

static size_t obj_new(const GdiObj& o) {
  size_t i = 0;
  while (i < g_objs.size() && g_objs[i].kind != ObjKind::Free) ++i;
  if (i == g_objs.size()) g_objs.push_back(GdiObj{});
  g_objs[i] = o;
  return i + 1;
}

static size_t g_stock_fixed = 0;
static size_t g_stock_gui = 0;

// The address of pixel (x, row y from the top) of a bitmap.
static uint8_t* pixel_at(const GdiObj& b, int x, int y) {
  int row = b.top_down ? y : (b.height - 1 - y);
  return b.pixels + (static_cast<uint64_t>(row) * static_cast<uint64_t>(b.width) + x) * 4;
}

void reset_gdi() {
  for (GdiObj& o : g_objs) {
    if (o.kind == ObjKind::Bitmap && o.pixels) munmap(o.pixels, o.bytes);
  }
  g_objs.clear();
  g_dcs.clear();
  g_stock_fixed = 0;
  g_stock_gui = 0;
}

// --- DWM attributes ---

static std::map<std::pair<uint64_t, DWORD>, uint32_t> g_dwm;
static DWORD g_dwm_refused = 0;

void reset_dwm() {
  g_dwm.clear();
  g_dwm_refused = 0;
}

bool dwm_attr(HWND hwnd, DWORD attribute, uint32_t* value) {
  auto it = g_dwm.find({window_id(hwnd), attribute});
  if (it == g_dwm.end()) return false;
  if (value) *value = it->second;
  return true;
}

void dwm_refuse(DWORD attribute) {
  g_dwm_refused = attribute;
}

}  // namespace w32x

using namespace w32x;

HDC WINAPI GetDC(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  Dc d{};
  d.window = true;
  d.hwnd = hwnd;
  d.bk_mode = OPAQUE;
  d.bk = 0xFFFFFF;
  return dc_new(d);
}

int WINAPI ReleaseDC(HWND, HDC dc) {
  Dc* d = dc_of(dc);
  if (!d || !d->window) return 0;
  *d = Dc{};
  return 1;
}

HDC WINAPI CreateCompatibleDC(HDC dc) {
  if (dc && !dc_of(dc)) return nullptr;
  Dc d{};
  d.bk_mode = OPAQUE;
  d.bk = 0xFFFFFF;
  return dc_new(d);
}

BOOL WINAPI DeleteDC(HDC dc) {
  Dc* d = dc_of(dc);
  if (!d || d->window) return FALSE;
  if (d->bitmap) --g_objs[d->bitmap - 1].selected;
  if (d->font) --g_objs[d->font - 1].selected;
  *d = Dc{};
  return TRUE;
}

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE,
                                DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || (dc && !dc_of(dc))) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < 40 || h.biPlanes != 1 || h.biBitCount != 32 || h.biCompression != BI_RGB ||
      h.biWidth <= 0 || h.biHeight == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int64_t rows = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  uint64_t bytes = static_cast<uint64_t>(h.biWidth) * static_cast<uint64_t>(rows) * 4;
  if (rows > 0x7FFFFFFF || bytes > (uint64_t{1} << 36)) return nullptr;
  uint64_t mapped = (bytes + 4095) & ~uint64_t{4095};
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  GdiObj o{};
  o.kind = ObjKind::Bitmap;
  o.pixels = static_cast<uint8_t*>(p);
  o.bytes = mapped;
  o.width = h.biWidth;
  o.height = static_cast<int32_t>(rows);
  o.top_down = h.biHeight < 0;
  if (bits) *bits = p;
  return obj_handle(obj_new(o));
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ obj) {
  Dc* d = dc_of(dc);
  size_t i = obj_index(obj);
  if (!d || !i) return nullptr;
  GdiObj& o = g_objs[i - 1];
  size_t* slot = o.kind == ObjKind::Bitmap ? &d->bitmap : &d->font;
  if (o.kind == ObjKind::Bitmap && (d->window || (o.selected > 0 && d->bitmap != i)))
    return nullptr;
  size_t old = *slot;
  if (old == i) return obj;
  if (old) --g_objs[old - 1].selected;
  *slot = i;
  ++o.selected;
  if (old) return obj_handle(old);
  // A fresh memory DC holds a 1x1 default bitmap and the system font;
  // a stock object stands for them.
  if (o.kind == ObjKind::Font) return GetStockObject(SYSTEM_FIXED_FONT);
  static size_t default_bitmap = 0;
  if (!default_bitmap || default_bitmap > g_objs.size() ||
      g_objs[default_bitmap - 1].kind == ObjKind::Free) {
    GdiObj b{};
    b.kind = ObjKind::Bitmap;
    b.stock = true;
    default_bitmap = obj_new(b);
  }
  return obj_handle(default_bitmap);
}

BOOL WINAPI DeleteObject(HGDIOBJ obj) {
  size_t i = obj_index(obj);
  if (!i) return FALSE;
  GdiObj& o = g_objs[i - 1];
  if (o.stock) return TRUE;
  if (o.selected > 0) return FALSE;
  if (o.kind == ObjKind::Bitmap && o.pixels) munmap(o.pixels, o.bytes);
  o = GdiObj{};
  return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int index) {
  size_t* slot = index == SYSTEM_FIXED_FONT  ? &g_stock_fixed
                 : index == DEFAULT_GUI_FONT ? &g_stock_gui
                                             : nullptr;
  if (!slot) return nullptr;
  if (!*slot) {
    GdiObj f{};
    f.kind = ObjKind::Font;
    f.stock = true;
    *slot = obj_new(f);
  }
  return obj_handle(*slot);
}

int WINAPI SetBkMode(HDC dc, int mode) {
  Dc* d = dc_of(dc);
  if (!d || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int old = d->bk_mode;
  d->bk_mode = mode;
  return old;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
  Dc* d = dc_of(dc);
  if (!d) return 0xFFFFFFFF;
  COLORREF old = d->text;
  d->text = colour & 0xFFFFFF;
  return old;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
  Dc* d = dc_of(dc);
  if (!d) return 0xFFFFFFFF;
  COLORREF old = d->bk;
  d->bk = colour & 0xFFFFFF;
  return old;
}

// Text is drawn in cells of 8 x 16 pixels: the background of each cell in
// the background colour (opaque mode), and for every visible character a
// block in the text colour. There are no glyph shapes.
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int n) {
  Dc* d = dc_of(dc);
  if (!d || d->window || !d->bitmap || n < 0 || (!text && n > 0)) return FALSE;
  GdiObj& b = g_objs[d->bitmap - 1];
  if (!b.pixels) return FALSE;
  auto put = [&](int px, int py, COLORREF c) {
    if (px < 0 || py < 0 || px >= b.width || py >= b.height) return;
    uint8_t* p = pixel_at(b, px, py);
    p[0] = static_cast<uint8_t>(c >> 16);
    p[1] = static_cast<uint8_t>(c >> 8);
    p[2] = static_cast<uint8_t>(c);
    p[3] = 0;
  };
  for (int i = 0; i < n; ++i) {
    int cx = x + i * 8;
    bool ink = static_cast<uint8_t>(text[i]) > 0x20;
    for (int row = 0; row < 16; ++row) {
      for (int col = 0; col < 8; ++col) {
        if (ink && row >= 3 && row < 13 && col >= 1 && col < 7) {
          put(cx + col, y + row, d->text);
        } else if (d->bk_mode == OPAQUE) {
          put(cx + col, y + row, d->bk);
        }
      }
    }
  }
  return TRUE;
}

BOOL WINAPI BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  Dc* dd = dc_of(dst);
  Dc* sd = dc_of(src);
  if (!dd || !sd || rop != SRCCOPY || !sd->bitmap || w <= 0 || h <= 0) return FALSE;
  GdiObj& s = g_objs[sd->bitmap - 1];
  if (!s.pixels) return FALSE;
  // Clip the source rectangle to the bitmap.
  if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) return FALSE;
  if (w > s.width - sx) w = s.width - sx;
  if (h > s.height - sy) h = s.height - sy;
  if (dd->window) {
    if (x != 0 || y != 0) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    if (s.top_down) {
      return present_window(dd->hwnd, s.pixels + (static_cast<uint64_t>(sy) * s.width + sx) * 4, w,
                            h, static_cast<uint64_t>(s.width) * 4)
                 ? TRUE
                 : FALSE;
    }
    std::vector<uint8_t> tmp(static_cast<size_t>(w) * h * 4);
    for (int r = 0; r < h; ++r)
      memcpy(&tmp[static_cast<size_t>(r) * w * 4], pixel_at(s, sx, sy + r),
             static_cast<size_t>(w) * 4);
    return present_window(dd->hwnd, tmp.data(), w, h, static_cast<uint64_t>(w) * 4) ? TRUE : FALSE;
  }
  if (!dd->bitmap) return FALSE;
  GdiObj& t = g_objs[dd->bitmap - 1];
  if (!t.pixels) return FALSE;
  for (int r = 0; r < h; ++r) {
    int ty = y + r;
    if (ty < 0 || ty >= t.height) continue;
    int x0 = x < 0 ? -x : 0;
    int x1 = w;
    if (x + x1 > t.width) x1 = t.width - x;
    if (x1 <= x0) continue;
    memmove(pixel_at(t, x + x0, ty), pixel_at(s, sx + x0, sy + r),
            static_cast<size_t>(x1 - x0) * 4);
  }
  return TRUE;
}

BOOL WINAPI GdiFlush() {
  return TRUE;
}

HRESULT WINAPI DwmSetWindowAttribute(HWND hwnd, DWORD attribute, const void* value, DWORD size) {
  constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057);
  if (!IsWindow(hwnd)) return static_cast<HRESULT>(0x80070006);  // E_HANDLE
  if (!value || size != 4 || attribute == g_dwm_refused) return kInvalidArg;
  uint32_t v;
  memcpy(&v, value, 4);
  g_dwm[{window_id(hwnd), attribute}] = v;
  if ((attribute == 19 || attribute == 20) && host()->set_dark)
    host()->set_dark(window_id(hwnd), v != 0);
  return 0;
}

namespace w32x {
bool present_window(HWND hwnd, const uint8_t* bgrx, int w, int h, uint64_t stride) {
  uint64_t id = window_id(hwnd);
  if (!id) return false;
  return host()->present(id, bgrx, w, h, stride);
}
}  // namespace w32x
