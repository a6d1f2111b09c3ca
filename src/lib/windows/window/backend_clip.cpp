// The clipboard: text, HTML and PNG images between the program (byte
// strings named by MIME type) and the Windows clipboard formats
// CF_UNICODETEXT, "HTML Format", "PNG" and the CF_DIBV5 / CF_DIB bitmaps.
#include <cstring>

#include "lib/windows/window/backend.h"
#include "window/clip/cfdib.h"
#include "window/clip/cfhtml.h"

namespace backend {

static uint32_t g_fmt_html = 0;
static uint32_t g_fmt_png = 0;

static BackendSurface* rec(window::Surface* s) {
  return reinterpret_cast<BackendSurface*>(s);
}

bool clip_oeffnen(window::Surface* s) {
  for (int i = 0; i < 8; ++i) {
    if (OpenClipboard(rec(s)->hwnd)) return true;
    Sleep(10);
  }
  return false;
}

int64_t cbw_slot(const uint8_t* mime, uint64_t n) {
  static const struct {
    const char* type;
    int64_t slot;
  } kTypes[] = {{"text/plain;charset=utf-8", 0}, {"text/plain", 0}, {"UTF8_STRING", 0},
                {"text/plain;charset=UTF-8", 0}, {"text/html", 1},  {"image/png", 2}};
  for (const auto& t : kTypes) {
    uint64_t len = strlen(t.type);
    if (len == n && memcmp(t.type, mime, n) == 0) return t.slot;
  }
  return -1;
}

uint32_t cbw_register(const uint8_t* name, uint64_t n) {
  char16_t w[32];
  memset(w, 0, sizeof w);
  for (uint64_t i = 0; i < n && i < 30; ++i) w[i] = name[i];
  return RegisterClipboardFormatW(w);
}

uint32_t cbw_fmt(uint32_t which) {
  if (which == 1) {
    if (!g_fmt_html) g_fmt_html = cbw_register(reinterpret_cast<const uint8_t*>("HTML Format"), 11);
    return g_fmt_html;
  }
  if (!g_fmt_png) g_fmt_png = cbw_register(reinterpret_cast<const uint8_t*>("PNG"), 3);
  return g_fmt_png;
}

// UTF-8 decoding as the clipboard writes text: continuation bytes are not
// checked, a cut sequence falls back to shorter ones, no replacement
// character is made. Writes the units (LF as CR LF) when out is set;
// answers their number.
static uint64_t utf16_of(const uint8_t* p, uint64_t n, char16_t* out) {
  uint64_t units = 0;
  uint64_t i = 0;
  while (i < n) {
    uint32_t b = p[i];
    uint32_t cp;
    if (b >= 0xF0 && i + 3 < n) {
      cp = ((b & 0x07) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
           (p[i + 3] & 0x3Fu);
      i += 4;
    } else if (b >= 0xE0 && i + 2 < n) {
      cp = ((b & 0x0F) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
      i += 3;
    } else if (b >= 0xC0 && i + 1 < n) {
      cp = ((b & 0x1F) << 6) | (p[i + 1] & 0x3Fu);
      i += 2;
    } else {
      cp = b;
      i += 1;
    }
    if (cp == 0x0A) {
      if (out) {
        out[units] = 0x0D;
        out[units + 1] = 0x0A;
      }
      units += 2;
    } else if (cp >= 0x10000) {
      if (out) {
        out[units] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out[units + 1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      }
      units += 2;
    } else {
      if (out) out[units] = static_cast<char16_t>(cp);
      units += 1;
    }
  }
  return units;
}

bool cbw_put_text(window::Surface* s, const uint8_t* text, uint64_t n, bool clear) {
  if (!clip_oeffnen(s)) return false;
  uint64_t units = utf16_of(text, n, nullptr);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (units + 1) * 2);
  if (!g) {
    CloseClipboard();
    return false;
  }
  auto* p = static_cast<char16_t*>(GlobalLock(g));
  if (!p) {
    GlobalFree(g);
    CloseClipboard();
    return false;
  }
  utf16_of(text, n, p);
  p[units] = 0;
  GlobalUnlock(g);
  if (clear) EmptyClipboard();
  bool ok = SetClipboardData(CF_UNICODETEXT, g) != nullptr;
  if (!ok) GlobalFree(g);
  CloseClipboard();
  return ok;
}

bool r_clip_set(window::Surface* s, const uint8_t* text, uint64_t n) {
  return cbw_put_text(s, text, n, true);
}

static void put_utf8(rt::RtBuf* out, uint32_t cp) {
  if (cp < 0x80) {
    rt::buf_push(out, static_cast<uint8_t>(cp));
  } else if (cp < 0x800) {
    rt::buf_push(out, static_cast<uint8_t>(0xC0 | (cp >> 6)));
    rt::buf_push(out, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    rt::buf_push(out, static_cast<uint8_t>(0xE0 | (cp >> 12)));
    rt::buf_push(out, static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    rt::buf_push(out, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  } else {
    rt::buf_push(out, static_cast<uint8_t>(0xF0 | (cp >> 18)));
    rt::buf_push(out, static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
    rt::buf_push(out, static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
    rt::buf_push(out, static_cast<uint8_t>(0x80 | (cp & 0x3F)));
  }
}

// Opens the clipboard and locks the block of a format; null (and the
// clipboard closed again) when any step fails. The caller unlocks the
// handle and closes the clipboard.
static const uint8_t* open_locked(window::Surface* s, uint32_t format, HANDLE* handle) {
  if (!clip_oeffnen(s)) return nullptr;
  HANDLE h = GetClipboardData(format);
  const auto* p = h ? static_cast<const uint8_t*>(GlobalLock(h)) : nullptr;
  if (!p) {
    CloseClipboard();
    return nullptr;
  }
  *handle = h;
  return p;
}

bool r_clip_get(window::Surface* s, rt::RtBuf* out) {
  out->len = 0;
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return false;
  HANDLE h = nullptr;
  const auto* p = reinterpret_cast<const char16_t*>(open_locked(s, CF_UNICODETEXT, &h));
  if (!p) return false;
  uint64_t limit = GlobalSize(h) / 2;
  if (limit > 32768) limit = 32768;
  for (uint64_t i = 0; i < limit && p[i] != 0; ++i) {
    uint32_t c = p[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < limit && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00u);
      ++i;
    }
    if (c == 13) continue;
    put_utf8(out, c);
  }
  GlobalUnlock(h);
  CloseClipboard();
  return out->len > 0;
}

static bool put_block(uint32_t format, const uint8_t* data, uint64_t n, uint64_t extra) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, n + extra);
  if (!g) return false;
  auto* p = static_cast<uint8_t*>(GlobalLock(g));
  if (!p) {
    GlobalFree(g);
    return false;
  }
  if (n) memcpy(p, data, n);
  for (uint64_t i = 0; i < extra; ++i) p[n + i] = 0;
  GlobalUnlock(g);
  if (!SetClipboardData(format, g)) {
    GlobalFree(g);
    return false;
  }
  return true;
}

bool cbw_put(uint32_t format, const uint8_t* data, uint64_t n) {
  return put_block(format, data, n, 2);
}
bool cbw_put_exact(uint32_t format, const uint8_t* data, uint64_t n) {
  return put_block(format, data, n, 0);
}

void cbw_put_dibv5(const uint8_t* png, uint64_t n) {
  rt::RtBuf b;
  rt::buf_new(&b);
  if (cfdib::cf_dibv5_from_png(png, n, &b)) put_block(CF_DIBV5, b.data, b.len, 0);
  rt::buf_free(&b);
}

bool r_clip_set_mime(window::Surface* s, const uint8_t* mime, uint64_t mn, const uint8_t* data,
                     uint64_t n) {
  int64_t slot = cbw_slot(mime, mn);
  if (slot < 0) return false;
  if (slot == 0) {
    if (cbw_put_text(s, data, n, false)) return true;
    return cbw_put_text(s, data, n, true);
  }
  if (!clip_oeffnen(s)) return false;
  uint32_t fmt = cbw_fmt(slot == 1 ? 1 : 2);
  if (!fmt) {
    CloseClipboard();
    return false;
  }
  rt::RtBuf payload;
  rt::buf_new(&payload);
  if (slot == 1) {
    cfhtml::cf_html_build(data, n, &payload);
  } else {
    rt::buf_push_bytes(&payload, data, n);
  }
  auto put = [&]() {
    return slot == 1 ? cbw_put(fmt, payload.data, payload.len)
                     : cbw_put_exact(fmt, payload.data, payload.len);
  };
  bool ok = put();
  if (!ok) {
    EmptyClipboard();
    ok = put();
  }
  if (ok && slot == 2) cbw_put_dibv5(data, n);
  CloseClipboard();
  rt::buf_free(&payload);
  return ok;
}

bool cbw_get_dib_as_png(window::Surface* s, rt::RtBuf* out) {
  uint32_t fmt;
  if (IsClipboardFormatAvailable(CF_DIBV5)) {
    fmt = CF_DIBV5;
  } else if (IsClipboardFormatAvailable(CF_DIB)) {
    fmt = CF_DIB;
  } else {
    return false;
  }
  if (!clip_oeffnen(s)) return false;
  HANDLE h = GetClipboardData(fmt);
  if (!h && fmt == CF_DIBV5 && IsClipboardFormatAvailable(CF_DIB)) h = GetClipboardData(CF_DIB);
  if (!h) {
    CloseClipboard();
    return false;
  }
  auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  if (!p) {
    CloseClipboard();
    return false;
  }
  bool ok = cfdib::cf_png_from_dib(p, GlobalSize(h), out);
  GlobalUnlock(h);
  CloseClipboard();
  if (!ok) out->len = 0;
  return ok && out->len > 0;
}

bool r_clip_get_mime(window::Surface* s, const uint8_t* mime, uint64_t mn, rt::RtBuf* out) {
  int64_t slot = cbw_slot(mime, mn);
  if (slot < 0) {
    out->len = 0;
    return false;
  }
  if (slot == 0) return r_clip_get(s, out);
  out->len = 0;
  uint32_t fmt = cbw_fmt(slot == 1 ? 1 : 2);
  if (fmt == 0 || !IsClipboardFormatAvailable(fmt)) {
    if (slot == 2) return cbw_get_dib_as_png(s, out);
    return false;
  }
  HANDLE h = nullptr;
  const uint8_t* p = open_locked(s, fmt, &h);
  if (!p) return false;
  uint64_t size = GlobalSize(h);
  bool ok;
  if (slot == 1) {
    ok = cfhtml::cf_html_extract(p, size, out);
  } else {
    uint64_t len = cfhtml::cf_png_exact_len(p, size);
    ok = len > 0;
    if (ok) rt::buf_push_bytes(out, p, len);
  }
  GlobalUnlock(h);
  CloseClipboard();
  if (!ok) out->len = 0;
  return ok && out->len > 0;
}

uint64_t r_clip_types(window::Surface*, rt::RtBuf* out) {
  uint64_t n = 0;
  auto line = [&](const char* t) {
    rt::buf_push_bytes(out, t, strlen(t));
    ++n;
  };
  if (IsClipboardFormatAvailable(CF_UNICODETEXT)) line("text/plain;charset=utf-8\n");
  uint32_t html = cbw_fmt(1);
  if (html && IsClipboardFormatAvailable(html)) line("text/html\n");
  uint32_t png = cbw_fmt(2);
  if ((png && IsClipboardFormatAvailable(png)) || IsClipboardFormatAvailable(CF_DIBV5) ||
      IsClipboardFormatAvailable(CF_DIB)) {
    line("image/png\n");
  }
  return n;
}

void r_clip_clear(window::Surface* s) {
  if (!clip_oeffnen(s)) return;
  EmptyClipboard();
  CloseClipboard();
}

}  // namespace backend
