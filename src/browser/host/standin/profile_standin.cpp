// STAND-IN profile, internal pages, passwords and Kolm pages (see
// profile_standin.h).
#include "browser/host/standin/profile_standin.h"

#include <cstring>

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
