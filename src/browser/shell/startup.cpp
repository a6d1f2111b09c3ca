// The first stretch of run2: the process clock, the settings block, the
// staged update, the start address, trust path and loop limit, the HTTP
// client with its user agent, resolver and trust anchors, and the parse
// drivers.
#include <cstring>
#include <ctime>

#include "browser/app/options.h"
#include "browser/host/base/fpz.h"
#include "browser/host/base/helpers.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/shell/shell.h"
#include "dom/parser/driver.h"
#include "net/dns/dnsconf.h"
#include "net/http/client.h"
#include "std/text/mem.h"
#include "window/window.h"

namespace tavrel_app {

namespace {

http::HttpClient g_client;
driver::ParseRun g_page_run;
driver::ParseRun g_fragment_run;

// The address opened when neither an argument nor a home page names one.
constexpr char kDefaultStart[] = "https://start.tavrel.org/";

// The first byte of an option's value, or 0 when the option is absent.
uint8_t first_byte(const rt::ArgBlock* args, const char* prefix) {
  rt::RtBuf v{};
  uint8_t b = 0;
  if (flag(args, prefix, std::strlen(prefix), &v) && v.len > 0) b = v.data[0];
  rt::buf_free(&v);
  return b;
}

// The staged update: the updater's apply verb, waited for at most
// 600 x 25 ms. True when a new instance was started after an update.
bool apply_staged_update() {
  shell.start_update_tried = 1;
  if (!window::update_run(nullptr, 3)) return false;
  int64_t state = -1;
  for (int polls = 0; state == -1 && polls < 600; polls++) {
    struct timespec ts = {0, 25000000};
    nanosleep(&ts, nullptr);
    state = window::update_poll(nullptr);
  }
  return state == 0 && window::restart_self(nullptr);
}

}  // namespace

int64_t startup(const rt::ArgBlock* args, const dnsconf::DnsConf* dns, uint64_t ns_count) {
  // 1. The process clock.
  app.start_us = micros();
  shell.process_start_us = app.start_us;
  // 2-5. Profiler, frame-child link, language and account stores: their
  // subsystems are not part of this build; a process is never a frame child.
  app.is_frame_child = 0;

  // 6. Settings: a page-heap block that lives as long as the process.
  void* block = mem::heap_alloc(2048);
  if (block == nullptr) return kRunSettings;
  settings = static_cast<Settings*>(block);
  int32_t updates_on = 1;  // the settings' updates-on switch (default)

  // 7. Update check and staged update.
  bool on = updates_on != 0;
  uint8_t u = first_byte(args, "--update=");
  if (u == 'a') on = false;
  if (u == 's') on = true;
  if (on && apply_staged_update()) return kRunOk;

  // 8. Start address.
  mem::buf_new(&app.start_address);
  if (const char* first = stellung(args, 1); first != nullptr) {
    mem::buf_push_bytes(&app.start_address, first, std::strlen(first));
  } else {
    mem::buf_push_bytes(&app.start_address, kDefaultStart, sizeof(kDefaultStart) - 1);
  }

  // 9. Trust path.
  app.trust_path.len = 0;
  if (const char* trust = stellung(args, 2); trust != nullptr) {
    rt::buf_push_bytes(&app.trust_path, trust, std::strlen(trust));
    rt::buf_push(&app.trust_path, 0);
  } else {
    neben_exe(args, "trust.pem", 9, &app.trust_path);
  }

  // 10. Loop limit.
  const char* limit = stellung(args, 3);
  app.loop_limit = limit != nullptr ? static_cast<uint64_t>(number_from(limit)) : 0;

  // 11. HTTP client.
  http::client_new(&g_client);
  if (!http::client_init(&g_client)) return kRunClient;
  app.client = &g_client;

  // 12-13. User agent.
  {
    rt::RtBuf v{};
    if (flag_text(args, "--kennung=", &v) && v.len >= 6 && std::memcmp(v.data, "eigen", 5) == 0)
      fpz::fp_ua_mode_set(1);
    rt::buf_free(&v);
    uint8_t ua[192];
    std::memset(ua, 0, sizeof ua);
    uint64_t n = fpz::fp_user_agent(ua);
    http::client_set_ua(&g_client, ua, n > sizeof ua ? sizeof ua : n);
  }

  // 14. Resolver: the entry's name servers when the client found none.
  if (dns != nullptr && ns_count > 0 && http::client_resolver(&g_client)->conf.ns_count == 0)
    http::client_resolver(&g_client)->conf = *dns;

  // 15. Trust anchors, else the built-in bundle.
  if (http::client_load_trust(&g_client, reinterpret_cast<const char*>(app.trust_path.data)) == 0)
    http::client_load_trust_mem(&g_client, http::trust_bundle_ptr(), http::trust_bundle_len());

  // 16. The public suffix list belongs to the address field's security
  // display, which this build does not have.

  // 17. Parse drivers.
  driver::run_new(&g_page_run);
  if (!driver::run_init(&g_page_run)) return kRunPageRun;
  driver::run_new(&g_fragment_run);
  if (!driver::run_init(&g_fragment_run)) return kRunFragmentRun;
  driver::run_scripting_set(&g_fragment_run, true);
  app.page_run = &g_page_run;
  app.fragment_run = &g_fragment_run;
  // The DOM host, the bindings, the JavaScript options and the script
  // machine (steps 17.3 to 19) come with the script engine.
  return kRunGoOn;
}

}  // namespace tavrel_app
