// The clipboard of the Win32 subset: a store of format -> global memory
// block, registered format names, the open/owner rules Windows has, and the
// bridge to the host's clipboard (X11 CLIPBOARD selection). When another
// program owns the host clipboard, its targets appear as the matching
// Windows formats and are fetched when asked for.
#include <cstring>

#include "lib/w32/testapi.h"
#include "lib/w32/w32_internal.h"

namespace w32x {

struct ClipItem {
  UINT format;
  HANDLE mem;
};

static std::vector<std::u16string> g_names;  // registered formats, id 0xC000 + index
static std::vector<ClipItem> g_items;
static bool g_open = false;
static HWND g_opener = nullptr;
static bool g_owner_set = false;  // EmptyClipboard ran since the last foreign change
static HWND g_owner = nullptr;
static bool g_changed = false;
static bool g_foreign = false;  // the items stand for another program's data
static std::vector<std::string> g_foreign_targets;
static int g_busy = 0;

void clip_busy(int n) {
  g_busy = n;
}

static void free_items() {
  for (ClipItem& i : g_items) GlobalFree(i.mem);
  g_items.clear();
}

void reset_clipboard() {
  free_items();
  // Registered format names stay for the session, as on Windows.
  g_open = false;
  g_opener = nullptr;
  g_owner_set = false;
  g_owner = nullptr;
  g_changed = false;
  g_foreign = false;
  g_foreign_targets.clear();
  g_busy = 0;
}

static UINT named(const char* name) {
  std::u16string w = to_utf16(name, strlen(name));
  return RegisterClipboardFormatW(w.c_str());
}

static std::string format_name(UINT f) {
  if (f >= 0xC000 && f - 0xC000 < g_names.size()) return to_utf8(g_names[f - 0xC000].c_str());
  return "";
}

static bool is_text_target(const std::string& t) {
  return t == "UTF8_STRING" || t == "text/plain;charset=utf-8" || t == "text/plain";
}

// Which Windows format a host target stands for.
static UINT format_of_target(const std::string& t) {
  if (is_text_target(t)) return CF_UNICODETEXT;
  if (t == "text/html") return named("HTML Format");
  if (t == "image/png") return named("PNG");
  return 0;
}

// Looks at the host clipboard: when another program owns it now, the store
// stands for that program's data.
static void sync_foreign() {
  const HostDriver* h = host();
  if (!h->clip_foreign) return;
  std::vector<std::string> targets;
  if (h->clip_foreign(&targets)) {
    if (!g_foreign || targets != g_foreign_targets) {
      free_items();
      g_foreign = true;
      g_owner_set = false;
      g_foreign_targets = targets;
    }
  } else if (g_foreign) {
    free_items();
    g_foreign = false;
    g_foreign_targets.clear();
  }
}

static HANDLE global_of(const uint8_t* data, size_t n) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, n);
  if (!g) return nullptr;
  if (n) {
    void* p = GlobalLock(g);
    memcpy(p, data, n);
    GlobalUnlock(g);
  }
  return g;
}

static std::string cf_html_fragment(const uint8_t* p, size_t n) {
  std::string doc(reinterpret_cast<const char*>(p), n);
  while (!doc.empty() && doc.back() == 0) doc.pop_back();
  auto value = [&](const char* key) -> long long {
    size_t at = doc.find(key);
    if (at == std::string::npos || at > 400) return -1;
    at += strlen(key);
    long long v = 0;
    bool any = false;
    while (at < doc.size() && doc[at] >= '0' && doc[at] <= '9' && v < (1LL << 40)) {
      v = v * 10 + (doc[at++] - '0');
      any = true;
    }
    return any ? v : -1;
  };
  long long sf = value("StartFragment:");
  long long ef = value("EndFragment:");
  if (sf >= 0 && ef >= sf && static_cast<size_t>(ef) <= doc.size()) return doc.substr(sf, ef - sf);
  return doc;
}

static std::string cf_html_document(const std::string& frag) {
  char head[200];
  size_t n = frag.size();
  snprintf(head, sizeof head,
           "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
           "EndFragment:%010zu\r\n<html><body>\r\n<!--StartFragment-->",
           static_cast<size_t>(105), n + 173, static_cast<size_t>(139), n + 139);
  return std::string(head) + frag + "<!--EndFragment-->\r\n</body></html>";
}

// Fetches one foreign format from the host into a global block.
static HANDLE fetch_foreign(UINT format) {
  const HostDriver* h = host();
  if (!h->clip_fetch) return nullptr;
  for (const std::string& t : g_foreign_targets) {
    if (format_of_target(t) != format) continue;
    std::vector<uint8_t> bytes;
    if (!h->clip_fetch(t, &bytes)) continue;
    if (format == CF_UNICODETEXT) {
      std::u16string w;
      std::u16string u = to_utf16(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      for (char16_t c : u) {
        if (c == u'\n' && (w.empty() || w.back() != u'\r')) w.push_back(u'\r');
        w.push_back(c);
      }
      w.push_back(0);
      return global_of(reinterpret_cast<const uint8_t*>(w.data()), w.size() * 2);
    }
    if (format_name(format) == "HTML Format") {
      std::string doc = cf_html_document(std::string(bytes.begin(), bytes.end()));
      doc.push_back(0);
      doc.push_back(0);
      return global_of(reinterpret_cast<const uint8_t*>(doc.data()), doc.size());
    }
    return global_of(bytes.data(), bytes.size());
  }
  return nullptr;
}

void clip_offer(std::vector<std::string>* targets) {
  targets->clear();
  if (g_foreign) return;
  for (const ClipItem& i : g_items) {
    if (i.format == CF_UNICODETEXT) {
      targets->push_back("UTF8_STRING");
      targets->push_back("text/plain;charset=utf-8");
      targets->push_back("text/plain");
    } else if (format_name(i.format) == "HTML Format") {
      targets->push_back("text/html");
    } else if (format_name(i.format) == "PNG") {
      targets->push_back("image/png");
    }
  }
}

bool clip_serve(const std::string& target, std::vector<uint8_t>* out) {
  if (g_foreign) return false;
  UINT want = format_of_target(target);
  for (const ClipItem& i : g_items) {
    if (i.format != want || !want) continue;
    size_t n = GlobalSize(i.mem);
    auto* p = static_cast<const uint8_t*>(GlobalLock(i.mem));
    if (!p && n) return false;
    if (want == CF_UNICODETEXT) {
      const auto* w = reinterpret_cast<const char16_t*>(p);
      size_t units = 0;
      while (units < n / 2 && w[units]) ++units;
      std::u16string lf;
      for (size_t k = 0; k < units; ++k) {
        if (w[k] == u'\r' && k + 1 < units && w[k + 1] == u'\n') continue;
        lf.push_back(w[k]);
      }
      std::string s = to_utf8(lf.data(), lf.size());
      out->assign(s.begin(), s.end());
    } else if (target == "text/html") {
      std::string f = cf_html_fragment(p, n);
      out->assign(f.begin(), f.end());
    } else {
      out->assign(p, p + n);
    }
    GlobalUnlock(i.mem);
    return true;
  }
  return false;
}

}  // namespace w32x

using namespace w32x;

BOOL WINAPI OpenClipboard(HWND owner) {
  if (g_busy > 0) {
    --g_busy;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (g_open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  sync_foreign();
  g_open = true;
  g_opener = owner;
  g_changed = false;
  return TRUE;
}

BOOL WINAPI CloseClipboard() {
  if (!g_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  g_open = false;
  if (g_changed && !g_foreign) {
    const HostDriver* h = host();
    if (h->clip_claim) h->clip_claim(window_id(g_owner ? g_owner : top_window()));
  }
  g_changed = false;
  return TRUE;
}

BOOL WINAPI EmptyClipboard() {
  if (!g_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  free_items();
  g_foreign = false;
  g_foreign_targets.clear();
  g_owner_set = true;
  g_owner = g_opener;
  g_changed = true;
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE mem) {
  // Only the owner (the window that emptied the clipboard) may put data.
  if (!g_open || !g_owner_set || g_owner != g_opener || g_foreign || !mem || !format) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  for (ClipItem& i : g_items) {
    if (i.format == format) {
      if (i.mem != mem) GlobalFree(i.mem);
      i.mem = mem;
      g_changed = true;
      return mem;
    }
  }
  g_items.push_back(ClipItem{format, mem});
  g_changed = true;
  return mem;
}

HANDLE WINAPI GetClipboardData(UINT format) {
  if (!g_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  for (const ClipItem& i : g_items) {
    if (i.format == format) return i.mem;
  }
  if (g_foreign) {
    HANDLE h = fetch_foreign(format);
    if (h) {
      g_items.push_back(ClipItem{format, h});
      return h;
    }
  }
  return nullptr;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  if (!g_open) sync_foreign();
  if (g_foreign) {
    for (const std::string& t : g_foreign_targets) {
      if (format_of_target(t) == format && format) return TRUE;
    }
    return FALSE;
  }
  for (const ClipItem& i : g_items) {
    if (i.format == format) return TRUE;
  }
  return FALSE;
}

UINT WINAPI RegisterClipboardFormatW(LPCWSTR name) {
  if (!name || !name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string want = to_utf8(name);
  for (size_t i = 0; i < g_names.size(); ++i) {
    if (wequal_ci(g_names[i].c_str(), want.c_str())) return static_cast<UINT>(0xC000 + i);
  }
  g_names.push_back(std::u16string(name, wlen(name)));
  return static_cast<UINT>(0xC000 + g_names.size() - 1);
}
