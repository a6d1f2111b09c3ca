// The backend's window record, the window class, creating and showing the
// window, the 32-bit top-down drawing surface beside it, its drawing
// operations, presenting, the work area, the poison fill and the PPM dump.
#include <cstring>

#include "lib/windows/window/backend.h"

namespace backend {

static const char16_t kClass[] = u"KolmFenst";
static const char16_t kInitialTitle[] = u"Window";

BackendSurface* surface_new(BackendSurface* s) {
  memset(s, 0, sizeof *s);
  fiber::fiber_new(&s->mod_fiber);
  s->dpi = 96;
  return s;
}

bool r_open(BackendSurface* s) {
  mod_safe_init();
  timer_resolution_init();
  SetProcessDpiAwarenessContext(reinterpret_cast<DPI_AWARENESS_CONTEXT>(static_cast<intptr_t>(-4)));
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  wc.lpfnWndProc = wndproc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClass;
  if (!RegisterClassW(&wc)) return false;
  s->open = 1;
  read_theme(s);
  return true;
}

bool r_is_open(BackendSurface* s) {
  return s->open != 0;
}

bool r_make(BackendSurface* s, uint64_t w, uint64_t h) {
  if (!s->open) return false;
  RECT r{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND hwnd =
      CreateWindowExW(0, kClass, kInitialTitle, WS_OVERLAPPEDWINDOW, 100, 100, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return false;
  s->hwnd = hwnd;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  bar_apply(s);
  UINT dpi = GetDpiForWindow(hwnd);
  if (static_cast<int32_t>(dpi) > 0) s->dpi = dpi;
  return dib_make(s, w, h);
}

bool r_show(BackendSurface* s) {
  ShowWindow(s->hwnd, SW_SHOW);
  UpdateWindow(s->hwnd);
  return true;
}

bool r_screen(BackendSurface*, int64_t* w, int64_t* h) {
  RECT r{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return false;
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return false;
  *w = r.right - r.left;
  *h = r.bottom - r.top;
  return true;
}

bool r_centre(BackendSurface* s) {
  if (!s->hwnd) return false;
  RECT work{}, win{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return false;
  if (!GetWindowRect(s->hwnd, &win)) return false;
  int64_t x =
      work.left + (static_cast<int64_t>(work.right - work.left) - (win.right - win.left)) / 2;
  int64_t y =
      work.top + (static_cast<int64_t>(work.bottom - work.top) - (win.bottom - win.top)) / 2;
  return SetWindowPos(s->hwnd, nullptr, static_cast<int>(x), static_cast<int>(y), 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

bool r_title(BackendSurface* s, const uint8_t* p, uint64_t n) {
  char16_t buf[512];
  memset(buf, 0, sizeof buf);
  uint64_t i = 0;
  uint64_t units = 0;
  while (i < n && units < 510) {
    uint32_t b = p[i];
    uint32_t c;
    if (b < 0x80) {
      c = b;
      i += 1;
    } else if (b >= 0xF0 && i + 4 <= n) {
      c = ((b & 0x07) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
          (p[i + 3] & 0x3Fu);
      i += 4;
    } else if (b >= 0xE0 && i + 3 <= n) {
      c = ((b & 0x0F) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
      i += 3;
    } else if (b >= 0xC0 && i + 2 <= n) {
      c = ((b & 0x1F) << 6) | (p[i + 1] & 0x3Fu);
      i += 2;
    } else {
      c = 0xFFFD;
      i += 1;
    }
    if (c >= 0x10000) {
      buf[units++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      buf[units++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      buf[units++] = static_cast<char16_t>(c);
    }
  }
  buf[units] = 0;
  return SetWindowTextW(s->hwnd, buf) != 0;
}

bool dib_make(BackendSurface* s, uint64_t w, uint64_t h) {
  HDC wdc = GetDC(s->hwnd);
  if (!wdc) return false;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = static_cast<LONG>(w);
  bi.bmiHeader.biHeight = static_cast<LONG>(static_cast<uint32_t>(0) - static_cast<uint32_t>(h));
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(wdc);
  ReleaseDC(s->hwnd, wdc);
  if (!dib || !mem || !bits) {
    // Nothing of a half-made surface is kept: the record stays as it was.
    if (dib) DeleteObject(dib);
    if (mem) DeleteDC(mem);
    return false;
  }
  s->dib = dib;
  s->mem_dc = mem;
  s->old_bitmap = SelectObject(mem, dib);
  s->pixels = static_cast<uint8_t*>(bits);
  s->width = w;
  s->height = h;
  s->stride = w * 4;
  SetBkMode(mem, OPAQUE);
  poison_fill(s);
  return true;
}

void dib_free(BackendSurface* s) {
  if (s->mem_dc) {
    SelectObject(s->mem_dc, s->old_bitmap);
    DeleteDC(s->mem_dc);
    s->mem_dc = nullptr;
  }
  if (s->dib) {
    DeleteObject(s->dib);
    s->dib = nullptr;
  }
  s->pixels = nullptr;
}

bool r_maximise(BackendSurface* s, uint64_t w, uint64_t h) {
  if (!s->open || !s->hwnd || w == 0 || h == 0) return false;
  if (w == s->width && h == s->height) return true;
  uint8_t* old_pixels = s->pixels;
  uint64_t ow = s->width, oh = s->height, ostride = s->stride;
  HDC old_dc = s->mem_dc;
  HBITMAP old_dib = s->dib;
  HGDIOBJ old_sel = s->old_bitmap;
  s->mem_dc = nullptr;
  s->dib = nullptr;
  if (!dib_make(s, w, h)) {
    s->pixels = old_pixels;
    s->width = ow;
    s->height = oh;
    s->stride = ostride;
    s->mem_dc = old_dc;
    s->dib = old_dib;
    s->old_bitmap = old_sel;
    return false;
  }
  if (old_pixels && s->pixels) {
    uint64_t rows = h < oh ? h : oh;
    uint64_t cols = w < ow ? w : ow;
    for (uint64_t r = 0; r < rows; ++r) {
      memcpy(s->pixels + r * s->stride, old_pixels + r * ostride, cols * 4);
    }
  }
  if (old_dc) {
    SelectObject(old_dc, old_sel);
    DeleteDC(old_dc);
  }
  if (old_dib) DeleteObject(old_dib);
  return true;
}

bool r_image(BackendSurface* s, const uint8_t* src, uint64_t w, uint64_t h, uint64_t x,
             uint64_t y) {
  if (!s->pixels) return false;
  GdiFlush();
  for (uint64_t r = 0; r < h; ++r) {
    if (y + r >= s->height) break;
    uint64_t n = x + w <= s->width ? w : (x < s->width ? s->width - x : 0);
    if (n) memcpy(s->pixels + (y + r) * s->stride + x * 4, src + r * w * 4, n * 4);
  }
  return true;
}

bool r_fill(BackendSurface* s, uint32_t c, uint64_t x, uint64_t y, uint64_t w, uint64_t h) {
  if (!s->pixels) return false;
  GdiFlush();
  uint8_t px[4] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                   static_cast<uint8_t>(c >> 16), 0};
  for (uint64_t i = 0; i < h && y + i < s->height; ++i) {
    uint8_t* row = s->pixels + (y + i) * s->stride;
    for (uint64_t j = 0; j < w && x + j < s->width; ++j) memcpy(row + (x + j) * 4, px, 4);
  }
  return true;
}

bool r_font(BackendSurface* s) {
  if (!s->mem_dc) return false;
  HGDIOBJ f = GetStockObject(SYSTEM_FIXED_FONT);
  if (f) SelectObject(s->mem_dc, f);
  return true;
}

uint64_t cref(uint64_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
uint32_t cref_u32(uint32_t rgb) {
  return static_cast<uint32_t>(cref(rgb));
}

bool r_text(BackendSurface* s, uint32_t fg, uint32_t bg, int64_t x, int64_t y, const uint8_t* text,
            uint64_t n) {
  if (!s->mem_dc) return false;
  SetTextColor(s->mem_dc, static_cast<COLORREF>(cref(fg)));
  SetBkColor(s->mem_dc, static_cast<COLORREF>(cref(bg)));
  int64_t ty = y - 12 > 0 ? y - 12 : 0;
  return TextOutA(s->mem_dc, static_cast<int>(x), static_cast<int>(ty),
                  reinterpret_cast<const char*>(text), static_cast<int>(n)) != 0;
}

bool r_present(BackendSurface* s) {
  if (!s->hwnd || !s->mem_dc) return false;
  HDC wdc = GetDC(s->hwnd);
  if (!wdc) return false;
  BOOL ok = BitBlt(wdc, 0, 0, static_cast<int>(s->width), static_cast<int>(s->height), s->mem_dc, 0,
                   0, SRCCOPY);
  ReleaseDC(s->hwnd, wdc);
  return ok != 0;
}

void r_poison(BackendSurface* s, bool on) {
  s->poison = on ? 1 : 0;
}

void poison_fill(BackendSurface* s) {
  if (!s->poison || !s->pixels) return;
  static const uint8_t kMagenta[4] = {0xFF, 0x00, 0xFF, 0x00};
  uint64_t n = s->width * s->height;
  for (uint64_t i = 0; i < n; ++i) memcpy(s->pixels + i * 4, kMagenta, 4);
}

bool r_ppm(BackendSurface* s, const char* path) {
  if (!s->pixels) return false;
  GdiFlush();
  rt::RtBuf b;
  rt::buf_new(&b);
  rt::buf_push_bytes(&b, "P6\n", 3);
  rt::buf_push_dec_u64(&b, s->width);
  rt::buf_push(&b, ' ');
  rt::buf_push_dec_u64(&b, s->height);
  rt::buf_push_bytes(&b, "\n255\n", 5);
  uint64_t need = b.len + s->width * s->height * 3;
  rt::buf_grow(&b, need);
  bool complete = b.cap >= need;
  if (complete) {
    for (uint64_t y = 0; y < s->height; ++y) {
      const uint8_t* row = s->pixels + y * s->stride;
      for (uint64_t x = 0; x < s->width; ++x) {
        b.data[b.len++] = row[x * 4 + 2];
        b.data[b.len++] = row[x * 4 + 1];
        b.data[b.len++] = row[x * 4];
      }
    }
  }
  bool ok = false;
  int64_t fd = rt::win_syscall(rt::SYS_open, reinterpret_cast<uint64_t>(path), 0x241, 0755);
  if (fd >= 0) {
    uint64_t done = 0;
    ok = complete;
    while (ok && done < b.len) {
      int64_t w = rt::win_syscall(rt::SYS_write, static_cast<uint64_t>(fd),
                                  reinterpret_cast<uint64_t>(b.data + done), b.len - done);
      if (w <= 0) {
        ok = false;
        break;
      }
      done += static_cast<uint64_t>(w);
    }
    rt::win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
  }
  rt::buf_free(&b);
  return ok;
}

uint64_t r_width(BackendSurface* s) {
  return s->width;
}
uint64_t r_height(BackendSurface* s) {
  return s->height;
}

int64_t r_dpi(BackendSurface* s) {
  if (s->hwnd) {
    UINT d = GetDpiForWindow(s->hwnd);
    if (static_cast<int32_t>(d) > 0) s->dpi = d;
  }
  return s->dpi;
}

void r_close(BackendSurface* s) {
  dib_free(s);
  if (s->hwnd && IsWindow(s->hwnd)) DestroyWindow(s->hwnd);
  s->hwnd = nullptr;
  s->open = 0;
}

}  // namespace backend
