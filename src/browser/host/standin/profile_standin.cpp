// STAND-IN profile, internal pages, passwords and Kolm pages (see
// profile_standin.h).
#include "browser/host/standin/profile_standin.h"

#include <cstring>

#include "browser/host/standin/chrome_standin.h"

namespace {

uint8_t low(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

void put(mem::MemBuf* b, const char* text) {
  mem::buf_push_bytes(b, text, std::strlen(text));
}

// Text into HTML: the markup characters as references.
void put_escaped(mem::MemBuf* b, const uint8_t* p, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    switch (p[i]) {
      case '<':
        put(b, "&lt;");
        break;
      case '>':
        put(b, "&gt;");
        break;
      case '&':
        put(b, "&amp;");
        break;
      case '"':
        put(b, "&quot;");
        break;
      default:
        mem::buf_push(b, p[i]);
    }
  }
}

// Percent-encodes everything but unreserved bytes (for a query value).
void put_query(mem::MemBuf* b, const uint8_t* p, uint64_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  for (uint64_t i = 0; i < n; ++i) {
    uint8_t c = p[i];
    bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                c == '-' || c == '_' || c == '.' || c == '~';
    if (keep) {
      mem::buf_push(b, c);
    } else {
      mem::buf_push(b, '%');
      mem::buf_push(b, static_cast<uint8_t>(kHex[c >> 4]));
      mem::buf_push(b, static_cast<uint8_t>(kHex[c & 15]));
    }
  }
}

void page_head(mem::MemBuf* b, const char* title, const intern::Farben* f) {
  put(b, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>");
  put(b, title);
  put(b, "</title></head><body");
  if (f != nullptr) {
    char style[64];
    uint32_t bg = f->c[0] & 0xFFFFFF, fg = f->c[2] & 0xFFFFFF;
    static const char kHex[] = "0123456789abcdef";
    char* s = style;
    std::memcpy(s, " style=\"background:#", 20);
    s += 20;
    for (int k = 20; k >= 0; k -= 4) *s++ = kHex[(bg >> k) & 15];
    std::memcpy(s, ";color:#", 8);
    s += 8;
    for (int k = 20; k >= 0; k -= 4) *s++ = kHex[(fg >> k) & 15];
    *s++ = '"';
    *s = 0;
    put(b, style);
  }
  put(b, ">");
}

int hexval(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Name {
  const char* text;
  uint32_t kind;
};
constexpr Name kNames[] = {
    {"einstellungen", 1}, {"settings", 1}, {"ueber", 2},     {"about", 2},        {"neu", 4},
    {"newtab", 4},        {"verlauf", 5},  {"history", 5},   {"lesezeichen", 6},  {"bookmarks", 6},
    {"downloads", 7},     {"suche", 8},    {"ausnahme", 10}, {"passwoerter", 11}, {"passwords", 11},
    {"quelltext", 12},    {"konsole", 13}, {"console", 13},  {"devtools", 13},
};

uint64_t g_exc = 0, g_history = 0, g_list = 0, g_dl = 0, g_pw = 0;

}  // namespace

namespace intern {

void farben_neu(Farben* out, const uint32_t* six) {
  for (int i = 0; i < 6; ++i) out->c[i] = six[i];
}

uint32_t ist_intern(const uint8_t* address, uint64_t n) {
  static const char kScheme[] = "tavrel://";
  if (n < 9) return 0;
  for (uint64_t i = 0; i < 9; ++i) {
    if (low(address[i]) != static_cast<uint8_t>(kScheme[i])) return 0;
  }
  uint64_t end = 9;
  while (end < n && address[end] != '?' && address[end] != '#') ++end;
  while (end > 9 && address[end - 1] == '/') --end;
  uint64_t len = end - 9;
  for (const Name& nm : kNames) {
    uint64_t k = std::strlen(nm.text);
    if (k != len) continue;
    bool same = true;
    for (uint64_t i = 0; i < k && same; ++i) same = low(address[9 + i]) == nm.text[i];
    if (same) return nm.kind;
  }
  return 0;
}

void page_build2(mem::MemBuf* body, uint32_t kind, const void*, uint8_t, const Farben* colours) {
  page_head(body, "Tavrel", colours);
  put(body, "<h1>");
  switch (kind) {
    case 1:
      put(body, "Einstellungen");
      break;
    case 2:
      put(body,
          "\xC3\x9C"
          "ber Tavrel");
      break;
    default:
      put(body, "Tavrel");
  }
  put(body, "</h1></body></html>");
}

void fehlerseite(mem::MemBuf* body, const uint8_t* address, uint64_t n, const Farben* colours) {
  page_head(body, "Seite nicht erreichbar", colours);
  put(body, "<h1>Seite nicht erreichbar</h1><p>");
  put_escaped(body, address, n);
  put(body, "</p></body></html>");
}

void zertseite(mem::MemBuf* body, const uint8_t* address, uint64_t n, int32_t code,
               const Farben* colours) {
  page_head(body, "Zertifikat ung\xC3\xBCltig", colours);
  put(body, "<h1>Zertifikat ung\xC3\xBCltig</h1><p>");
  put_escaped(body, address, n);
  put(body, "</p><p>Fehler ");
  mem::buf_push_dec(body, static_cast<uint64_t>(code < 0 ? 0 : code));
  put(body, "</p><p><a href=\"tavrel://ausnahme?u=");
  put_query(body, address, n);
  put(body, "\">Trotzdem fortfahren</a></p></body></html>");
}

}  // namespace intern

namespace tavrel_app {

Settings* settings = nullptr;
const char kDefaultSearch[29] = "https://suchen.example/?q=%s";
PwOffer pw_offer_state;

bool settings_off_address(Settings* s, const mem::MemBuf* address) {
  if (s == nullptr) return false;
  mem::MemBuf v;
  mem::buf_new(&v);
  bool found = adr_param(address, 's', &v);
  if (found) {
    s->search_len = v.len < sizeof s->search ? v.len : sizeof s->search;
    if (s->search_len != 0) std::memcpy(s->search, v.data, s->search_len);
  }
  mem::buf_free(&v);
  return found;
}

bool einst_sichern(const mem::MemBuf*, Settings* s) {
  if (s == nullptr) return false;
  ++s->saved;
  return true;
}

void settings_apply(Settings* s) {
  if (s != nullptr) ++s->applied;
}

bool adr_param(const mem::MemBuf* address, uint8_t letter, mem::MemBuf* out) {
  out->len = 0;
  const uint8_t* p = address->data;
  uint64_t n = address->len;
  uint64_t i = 0;
  while (i < n && p[i] != '?' && p[i] != '#') ++i;
  if (i >= n || p[i] != '?') return false;
  ++i;
  while (i < n && p[i] != '#') {
    uint64_t start = i;
    while (i < n && p[i] != '&' && p[i] != '#') ++i;
    uint64_t end = i;
    if (end - start >= 2 && p[start] == letter && p[start + 1] == '=') {
      for (uint64_t k = start + 2; k < end; ++k) {
        uint8_t c = p[k];
        if (c == '+') {
          mem::buf_push(out, ' ');
        } else if (c == '%' && k + 2 < end && hexval(p[k + 1]) >= 0 && hexval(p[k + 2]) >= 0) {
          mem::buf_push(out, static_cast<uint8_t>(hexval(p[k + 1]) * 16 + hexval(p[k + 2])));
          k += 2;
        } else {
          mem::buf_push(out, c);
        }
      }
      return true;
    }
    if (end - start == 1 && p[start] == letter) return true;
    if (i < n && p[i] == '&') ++i;
  }
  return false;
}

void exc_host_in(const mem::MemBuf* address, mem::MemBuf* out) {
  out->len = 0;
  const uint8_t* p = address->data;
  uint64_t n = address->len;
  uint64_t i = 0;
  while (i + 2 < n && !(p[i] == ':' && p[i + 1] == '/' && p[i + 2] == '/')) ++i;
  if (i + 2 >= n) return;
  for (i += 3; i < n; ++i) {
    uint8_t c = p[i];
    if (c == '/' || c == ':' || c == '?' || c == '#') break;
    mem::buf_push(out, low(c));
  }
}

void exc_mirror_add(const uint8_t*, uint64_t n) {
  if (n != 0 && n < 64 && g_exc < 8) ++g_exc;
}

uint64_t exc_mirror_count() {
  return g_exc;
}

void history_remember(const uint8_t*, uint64_t, const uint8_t*, uint64_t) {
  ++g_history;
}

uint64_t history_count() {
  return g_history;
}

void list_action(const mem::MemBuf*, uint32_t, const mem::MemBuf*) {
  ++g_list;
}

uint64_t list_action_count() {
  return g_list;
}

void ls_sichern(script::ScriptMachine*, uint32_t) {}
void idb_sichern(script::ScriptMachine*, uint32_t) {}

void new_page(mem::MemBuf* body, uint8_t, const intern::Farben* colours) {
  page_head(body, "Neuer Tab", colours);
  put(body, "<h1>Neuer Tab</h1></body></html>");
}

void source_page(mem::MemBuf* body, const intern::Farben* colours) {
  page_head(body, "Quelltext", colours);
  put(body, "<h1>Quelltext</h1></body></html>");
}

void devtools_page(mem::MemBuf* body, const intern::Farben* colours, const mem::MemBuf*,
                   script::ScriptMachine*) {
  page_head(body, "Konsole", colours);
  put(body, "<h1>Konsole</h1></body></html>");
}

void list_page(mem::MemBuf* body, uint32_t kind, uint8_t, const intern::Farben* colours,
               const mem::MemBuf*) {
  const char* t = kind == 5 ? "Verlauf" : kind == 6 ? "Lesezeichen" : "Downloads";
  page_head(body, t, colours);
  put(body, "<h1>");
  put(body, t);
  put(body, "</h1></body></html>");
}

void dl_remember(const mem::MemBuf*, const uint8_t*, uint64_t, const uint8_t*, uint64_t, uint64_t) {
  ++g_dl;
}

uint64_t dl_count() {
  return g_dl;
}

void pw_aktion(const mem::MemBuf*, const mem::MemBuf*) {
  ++g_pw;
}

uint64_t pw_action_count() {
  return g_pw;
}

void pw_page(mem::MemBuf* body, const intern::Farben* colours, const mem::MemBuf*) {
  page_head(body, "Passw\xC3\xB6rter", colours);
  put(body, "<h1>Passw\xC3\xB6rter</h1></body></html>");
}

void pw_aktualisieren(const mem::MemBuf*) {}

}  // namespace tavrel_app

namespace pwstore {

bool pw_origin_of(const uint8_t* a, uint64_t n, rt::RtBuf* out) {
  out->len = 0;
  uint64_t s = 0;
  while (s < n && a[s] != ':') ++s;
  if (s + 2 >= n || a[s + 1] != '/' || a[s + 2] != '/') return false;
  bool http =
      s == 4 && low(a[0]) == 'h' && low(a[1]) == 't' && low(a[2]) == 't' && low(a[3]) == 'p';
  bool https = s == 5 && low(a[0]) == 'h' && low(a[1]) == 't' && low(a[2]) == 't' &&
               low(a[3]) == 'p' && low(a[4]) == 's';
  if (!http && !https) return false;
  uint64_t start = s + 3, end = start;
  while (end < n && a[end] != '/' && a[end] != '?' && a[end] != '#') ++end;
  for (uint64_t k = start; k < end; ++k) {
    if (a[k] == '@') start = k + 1;
  }
  if (start >= end) return false;
  for (uint64_t k = 0; k < s; ++k) rt::buf_push(out, low(a[k]));
  rt::buf_push_bytes(out, "://", 3);
  for (uint64_t k = start; k < end; ++k) rt::buf_push(out, low(a[k]));
  return true;
}

}  // namespace pwstore

namespace kolmseite {

bool kolm_load(http::HttpClient*, const mem::MemBuf*, const mem::MemBuf*, const mem::MemBuf*,
               uint8_t, mem::MemBuf*) {
  return false;
}

void kolm_titel_html(mem::MemBuf* body, const mem::MemBuf* title) {
  body->len = 0;
  put(body, "<!DOCTYPE html><title>");
  put_escaped(body, title->data, title->len);
  put(body, "</title>");
}

bool kolm_takt(const mem::MemBuf*, uint64_t, uint64_t, uint8_t) {
  return false;
}

bool kolm_paint(mem::MemBuf*, uint64_t, uint64_t, uint32_t) {
  return false;
}

}  // namespace kolmseite

// ---- Profile loads and saves, password store ----
namespace tavrel_app {

ProfileLoads profile_loads;
PwStore pw_store;

namespace {

uint8_t g_folder[1024];
uint64_t g_folder_len = 0;
constexpr uint64_t kSessionMax = 1 << 20;

// "<folder>/<name>" NUL-terminated into out (at most 1200 bytes); false
// when no folder is set or the path does not fit.
bool profile_path(const char* name, char* out, uint64_t cap) {
  uint64_t nn = std::strlen(name);
  if (g_folder_len == 0 || g_folder_len + 1 + nn + 1 > cap) return false;
  std::memcpy(out, g_folder, g_folder_len);
  out[g_folder_len] = '/';
  std::memcpy(out + g_folder_len + 1, name, nn);
  out[g_folder_len + 1 + nn] = 0;
  return true;
}

// Reads a profile file: its length, -2 when it cannot be read.
int64_t read_profile(const char* name, rt::RtBuf* into) {
  char path[1200];
  if (!profile_path(name, path, sizeof path)) return -2;
  if (!rt::read_file(path, into)) return -2;
  return static_cast<int64_t>(into->len);
}

int64_t read_and_drop(const char* name) {
  rt::RtBuf b;
  rt::buf_new(&b);
  int64_t n = read_profile(name, &b);
  rt::buf_free(&b);
  return n;
}

bool file_exists(const char* name) {
  return read_and_drop(name) >= 0;
}

// A session line holds an address: 1..511 bytes, no control bytes.
bool session_line_ok(const uint8_t* p, uint64_t n) {
  if (n == 0 || n >= 512) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (p[i] < 0x20 || p[i] == 0x7F) return false;
  }
  return true;
}

}  // namespace

void profile_dir_set(const uint8_t* folder, uint64_t n) {
  while (n > 0 && folder[n - 1] == 0) --n;
  if (n >= sizeof g_folder) n = 0;
  if (n != 0) std::memcpy(g_folder, folder, n);
  g_folder_len = n;
}

void profile_loads_reset() {
  std::memset(&profile_loads, 0, sizeof profile_loads);
  profile_loads.cookies = profile_loads.downloads = -1;
  profile_loads.session = profile_loads.bar = -1;
  std::memset(&pw_store, 0, sizeof pw_store);
}

void cookies_load(const rt::ArgBlock*, http::HttpClient*) {
  if (profile_loads.private_mode != 0) return;
  profile_loads.cookies = read_and_drop("cookies");
}

void dl_load(const rt::ArgBlock*) {
  if (profile_loads.private_mode != 0) return;
  profile_loads.downloads = read_and_drop("downloads");
}

void cache_disk_an(const rt::ArgBlock*, http::HttpClient*) {
  if (profile_loads.private_mode != 0) return;
  profile_loads.disk_cache_on = 1;
}

void h2_an(const rt::ArgBlock*, http::HttpClient*) {
  profile_loads.h2_on = 1;
}

void ls_path_set(const rt::ArgBlock*) {
  if (profile_loads.private_mode != 0) return;
  profile_loads.ls_path_set = 1;
}

void idb_path_set(const rt::ArgBlock*) {
  if (profile_loads.private_mode != 0) return;
  profile_loads.idb_path_set = 1;
}

// The session file: the line "aktiv N" and then one address per line. A
// line that is not an address is skipped; a file without any address, or
// one larger than 1 MiB, is not used.
bool session_load(const rt::ArgBlock*, chrome::TabStrip* strip, mem::MemBuf* address) {
  if (profile_loads.private_mode != 0 || strip == nullptr) return false;
  rt::RtBuf b;
  rt::buf_new(&b);
  profile_loads.session = read_profile("sitzung", &b);
  if (profile_loads.session < 0 || b.len > kSessionMax) {
    rt::buf_free(&b);
    return false;
  }
  uint64_t active = 0, tabs = 0;
  uint64_t starts[chrome::kTabs], lens[chrome::kTabs];
  uint64_t pos = 0;
  bool first = true;
  while (pos < b.len) {
    uint64_t end = pos;
    while (end < b.len && b.data[end] != '\n') ++end;
    uint64_t n = end - pos;
    if (n > 0 && b.data[pos + n - 1] == '\r') --n;
    const uint8_t* line = b.data + pos;
    if (first && n > 6 && std::memcmp(line, "aktiv ", 6) == 0) {
      uint64_t v = 0;
      for (uint64_t i = 6; i < n && line[i] >= '0' && line[i] <= '9' && v < 1000; ++i) {
        v = v * 10 + (line[i] - '0');
      }
      active = v;
    } else if (session_line_ok(line, n) && tabs < chrome::kTabs) {
      starts[tabs] = pos, lens[tabs] = n, ++tabs;
    }
    first = false;
    pos = end + 1;
  }
  if (tabs == 0) {
    rt::buf_free(&b);
    return false;
  }
  strip->count = 1;
  strip->active = 0;
  for (uint64_t t = 0; t < tabs; ++t) {
    uint64_t i = t;
    strip->count = t + 1;
    strip->title_len[i] = 0;
    strip->fav_present[i] = 0;
    chrome::tab_adr_set(strip, i, b.data + starts[t], lens[t]);
    chrome::tab_title_set(strip, i, b.data + starts[t], lens[t]);
  }
  strip->active = active < strip->count ? active : 0;
  address->len = 0;
  mem::buf_push_bytes(address, strip->address[strip->active], strip->address_len[strip->active]);
  rt::buf_free(&b);
  return true;
}

void sitzung_sichern(chrome::TabStrip* strip, uint32_t) {
  ++profile_loads.session_saves;
  if (profile_loads.private_mode != 0 || profile_loads.session_off != 0 || strip == nullptr) {
    return;
  }
  char path[1200];
  if (!profile_path("sitzung", path, sizeof path)) return;
  mem::MemBuf out;
  mem::buf_new(&out);
  uint64_t active = 0, written = 0;
  for (uint64_t i = 0; i < strip->count && i < chrome::kTabs; ++i) {
    if (i == strip->active) active = written;
    if (!session_line_ok(strip->address[i], strip->address_len[i])) continue;
    ++written;
  }
  put(&out, "aktiv ");
  mem::buf_push_dec(&out, active);
  mem::buf_push(&out, '\n');
  for (uint64_t i = 0; i < strip->count && i < chrome::kTabs; ++i) {
    if (!session_line_ok(strip->address[i], strip->address_len[i])) continue;
    mem::buf_push_bytes(&out, strip->address[i], strip->address_len[i]);
    mem::buf_push(&out, '\n');
  }
  rt::write_file(path, out.data, out.len);
  mem::buf_free(&out);
}

void cookies_sichern(http::HttpClient*, uint32_t) {
  ++profile_loads.cookie_saves;
}

// The bar state file "leisten": three bytes '0' or '1' (tab strip left,
// side strip shown, bookmarks bar shown); anything else leaves the strip.
void bar_load(const rt::ArgBlock*, chrome::TabStrip* strip) {
  rt::RtBuf b;
  rt::buf_new(&b);
  profile_loads.bar = read_profile("leisten", &b);
  if (profile_loads.bar >= 3 && strip != nullptr) {
    bool ok = true;
    for (int i = 0; i < 3; ++i) ok = ok && (b.data[i] == '0' || b.data[i] == '1');
    if (ok) {
      strip->position = b.data[0] - '0';
      strip->side_shown = b.data[1] - '0';
      strip->bookmarks_shown = b.data[2] - '0';
    }
  }
  rt::buf_free(&b);
}

void pw_load(const rt::ArgBlock*) {
  pw_store.main_password = file_exists("hauptpasswort") ? 1 : 0;
  if (pw_store.main_password != 0) return;
  read_and_drop("passwoerter");
  pw_store.unlocked = 1;
  pw_store.unlocked_us = 0;
}

void pw_lock() {
  pw_store.unlocked = 0;
  ++pw_store.locks;
}

bool pw_offer_check() {
  return pw_offer_state.state == 1;
}

bool pw_bubble_show() {
  if (pw_offer_state.state != 1) return false;
  pw_offer_state.state = 2;
  pw_offer_state.bubble = 1;
  return true;
}

}  // namespace tavrel_app
