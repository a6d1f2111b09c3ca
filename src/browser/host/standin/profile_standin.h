// STAND-IN for the profile and internal pages, the password manager and
// the Kolm page runtime as far as the page host calls them: the internal
// page kinds (exactly as the profile subsystem names them), the settings
// record with its search template, query parameters, certificate
// exceptions, the internal page writers (small HTML pages that say what
// they are), the history, downloads and list actions (counted), the
// password origin of an address, and Kolm pages (never taken). The
// profile, password and WebAssembly subsystems replace this file under the
// same names.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "std/text/mem.h"

namespace http {
struct HttpClient;
}
namespace rt {
struct ArgBlock;
}
namespace chrome {
struct TabStrip;
}
namespace script {
struct ScriptMachine;
}

namespace intern {

// Internal page kinds.
enum Kind : uint32_t {
  kNone = 0,
  kSettings = 1,
  kAbout = 2,
  kNewTab = 4,
  kHistory = 5,
  kBookmarks = 6,
  kDownloads = 7,
  kSearch = 8,
  kException = 10,
  kPasswords = 11,
  kSource = 12,
  kConsole = 13,
};

struct Farben {
  uint32_t c[6];
};
void farben_neu(Farben* out, const uint32_t* six);
// The kind of an address beginning with "tavrel://" (scheme in any case;
// the name ends at "?" or "#"; trailing "/" dropped); 0 otherwise.
uint32_t ist_intern(const uint8_t* address, uint64_t n);
void page_build2(mem::MemBuf* body, uint32_t kind, const void* settings, uint8_t dark,
                 const Farben* colours);
// The load error page.
void fehlerseite(mem::MemBuf* body, const uint8_t* address, uint64_t n, const Farben* colours);
// The certificate error page with the exception link "tavrel://ausnahme?u=".
void zertseite(mem::MemBuf* body, const uint8_t* address, uint64_t n, int32_t code,
               const Farben* colours);

}  // namespace intern

namespace tavrel_app {

struct Settings {
  uint8_t search[512];  // the value of suche=
  uint64_t search_len;
  uint8_t start_page[512];  // the start page address
  uint64_t start_page_len;
  uint32_t tab_pos;  // 1: tab strip on the left
  uint64_t applied;  // how often settings_apply ran
  uint64_t saved;    // how often the file was written
};
// Null before the settings are loaded.
extern Settings* settings;
// The settings' default search template (28 bytes).
extern const char kDefaultSearch[29];

bool settings_off_address(Settings* s, const mem::MemBuf* address);
bool einst_sichern(const mem::MemBuf* profile, Settings* s);
void settings_apply(Settings* s);
// The value of query parameter `letter` percent-decoded into out; false
// when the query has no such parameter.
bool adr_param(const mem::MemBuf* address, uint8_t letter, mem::MemBuf* out);
// The host after "://" up to "/", ":", "?" or "#", lower-cased.
void exc_host_in(const mem::MemBuf* address, mem::MemBuf* out);
void exc_mirror_add(const uint8_t* host, uint64_t n);
uint64_t exc_mirror_count();
void history_remember(const uint8_t* address, uint64_t n, const uint8_t* title, uint64_t tn);
uint64_t history_count();
void list_action(const mem::MemBuf* profile, uint32_t kind, const mem::MemBuf* address);
uint64_t list_action_count();
void ls_sichern(script::ScriptMachine* m, uint32_t flag);
void idb_sichern(script::ScriptMachine* m, uint32_t flag);
void new_page(mem::MemBuf* body, uint8_t dark, const intern::Farben* colours);
void source_page(mem::MemBuf* body, const intern::Farben* colours);
void devtools_page(mem::MemBuf* body, const intern::Farben* colours, const mem::MemBuf* address,
                   script::ScriptMachine* m);
void list_page(mem::MemBuf* body, uint32_t kind, uint8_t dark, const intern::Farben* colours,
               const mem::MemBuf* address);
void dl_remember(const mem::MemBuf* profile, const uint8_t* name, uint64_t nn, const uint8_t* path,
                 uint64_t pn, uint64_t size);
uint64_t dl_count();

// ---- Passwords ----
void pw_aktion(const mem::MemBuf* profile, const mem::MemBuf* address);
uint64_t pw_action_count();
void pw_page(mem::MemBuf* body, const intern::Farben* colours, const mem::MemBuf* address);
void pw_aktualisieren(const mem::MemBuf* profile);
struct PwOffer {
  uint32_t state;  // 2 = offer shown
  uint32_t bubble;
};
extern PwOffer pw_offer_state;

// ---- Profile loads and saves ----
// The profile folder the loaders and savers use (the shell sets it from its
// page context before the loads); files are "<folder>/<name>".
void profile_dir_set(const uint8_t* folder, uint64_t n);
// What the loaders did, for readers: bytes read from each file (-1 when it
// was not looked at, -2 when it could not be read).
struct ProfileLoads {
  int64_t cookies, downloads, session, bar;
  uint32_t disk_cache_on;  // the disk cache folder was set
  uint32_t h2_on;
  uint32_t ls_path_set, idb_path_set;
  uint64_t cookie_saves, ls_saves, idb_saves, session_saves;
  uint32_t private_mode;  // private browsing: loads and saves leave the profile alone
  uint32_t session_off;   // the session is neither restored nor saved
};
extern ProfileLoads profile_loads;
void profile_loads_reset();
// Each receives the argument block (the profile folder is the one set above).
void cookies_load(const rt::ArgBlock* args, http::HttpClient* client);
void dl_load(const rt::ArgBlock* args);
void cache_disk_an(const rt::ArgBlock* args, http::HttpClient* client);
void h2_an(const rt::ArgBlock* args, http::HttpClient* client);
void ls_path_set(const rt::ArgBlock* args);
void idb_path_set(const rt::ArgBlock* args);
// Restores the tabs of the session file "sitzung" into the strip and puts
// the active tab's address into `address`; false (nothing changed) when
// there is no usable session file.
bool session_load(const rt::ArgBlock* args, chrome::TabStrip* strip, mem::MemBuf* address);
// Writes the strip's tabs to "sitzung" (nothing in private mode); `final`
// marks the save at shutdown.
void sitzung_sichern(chrome::TabStrip* strip, uint32_t final);
void cookies_sichern(http::HttpClient* client, uint32_t final);
// The saved bar state (tab strip left, side strip shown, bookmarks bar
// shown) from the profile file "leisten" into the strip.
void bar_load(const rt::ArgBlock* args, chrome::TabStrip* strip);

// ---- Password store ----
struct PwStore {
  uint32_t unlocked;
  uint32_t busy;         // second state flag: a dialog holds the store open
  uint64_t unlocked_us;  // when it was unlocked
  uint32_t main_password;
  uint64_t locks;
};
extern PwStore pw_store;
// Opens "passwoerter", or leaves the store locked when a main password is
// set (the marker file "hauptpasswort" exists).
void pw_load(const rt::ArgBlock* args);
void pw_lock();
bool pw_offer_check();
bool pw_bubble_show();

}  // namespace tavrel_app

namespace pwstore {
// The origin in lower case: scheme, "://", host and ":" port when the
// address names one (http and https only).
bool pw_origin_of(const uint8_t* address, uint64_t n, rt::RtBuf* out);
}  // namespace pwstore

namespace kolmseite {
bool kolm_load(http::HttpClient* c, const mem::MemBuf* final_address, const mem::MemBuf* address,
               const mem::MemBuf* body, uint8_t dark, mem::MemBuf* title);
void kolm_titel_html(mem::MemBuf* body, const mem::MemBuf* title);
bool kolm_takt(const mem::MemBuf* address, uint64_t w, uint64_t h, uint8_t dark);
bool kolm_paint(mem::MemBuf* window_buffer, uint64_t w, uint64_t h, uint32_t background);
}  // namespace kolmseite
