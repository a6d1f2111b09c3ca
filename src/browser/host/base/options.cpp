// The page host's start-up options (see options.h).
#include "browser/host/base/options.h"

#include <cstdint>
#include <cstring>

#include "browser/app/app_state.h"
#include "browser/host/base/fpz.h"
#include "css/style/containers.h"

namespace tavrel_app {

namespace {

// The value after "--name=", or null when the argument is another option.
const char* value_of(const char* arg, const char* name) {
  uint64_t n = std::strlen(name);
  if (std::strncmp(arg, "--", 2) != 0 || std::strncmp(arg + 2, name, n) != 0 || arg[2 + n] != '=')
    return nullptr;
  return arg + 3 + n;
}

// Leading decimal digits (0 without digits); *digits tells whether any.
uint64_t number(const char* v, bool* digits) {
  uint64_t n = 0;
  *digits = false;
  for (; *v >= '0' && *v <= '9'; ++v) {
    *digits = true;
    if (n < 100000000000ull) n = n * 10 + static_cast<uint64_t>(*v - '0');
  }
  return n;
}

bool is_zero(const char* v) {
  bool digits = false;
  return number(v, &digits) == 0 && digits;
}

bool starts_zero(const char* v) {
  return v[0] == '0';
}

}  // namespace

bool host_option(const char* arg) {
  if (arg == nullptr) return false;
  const char* v;
  bool digits = false;
  if ((v = value_of(arg, "laut")) != nullptr) {
    app.laut = number(v, &digits) >= 2 ? 2 : 1;
  } else if ((v = value_of(arg, "spurzeit")) != nullptr) {
    app.spurzeit = starts_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "js")) != nullptr) {
    app.js_on = is_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "jsdefer")) != nullptr) {
    app.jsdefer_on = starts_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "wasm")) != nullptr) {
    app.wasm_on = is_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "entblenden")) != nullptr) {
    app.entblenden = number(v, &digits);
  } else if ((v = value_of(arg, "jsaft")) != nullptr) {
    app.jsaft = starts_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "pruefsumme")) != nullptr) {
    app.checksum_on = starts_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "zlrow")) != nullptr) {
    app.row_checks = starts_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "freshframe")) != nullptr) {
    app.fresh_switch = starts_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "privat")) != nullptr) {
    app.private_window = (number(v, &digits) == 1 && digits) ? 1 : 0;
  } else if ((v = value_of(arg, "fssig")) != nullptr) {
    app.fssig_off = is_zero(v) ? 1 : 0;
  } else if ((v = value_of(arg, "inkrementell")) != nullptr) {
    app.incremental_on = starts_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "fastbgrx")) != nullptr) {
    app.fastbgrx = starts_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "fxgap")) != nullptr) {
    uint64_t n = number(v, &digits);
    if (n > 0) app.fxgap = static_cast<double>(n);
  } else if ((v = value_of(arg, "dmgx")) != nullptr) {
    uint64_t n = number(v, &digits);
    if (digits && n <= 3) app.damage_mode = static_cast<int32_t>(n);
  } else if ((v = value_of(arg, "zoom")) != nullptr) {
    uint64_t n = number(v, &digits);
    if (n >= 50 && n <= 400) app.forced_ratio = static_cast<double>(n) / 100.0;
  } else if ((v = value_of(arg, "sheetpipe")) != nullptr) {
    app.sheetpipe = starts_zero(v) ? 0 : 1;
  } else if ((v = value_of(arg, "avif")) != nullptr) {
    app.avif = v[0] == '1' ? 1 : 0;
  } else if ((v = value_of(arg, "cqdbg")) != nullptr) {
    container::cq_dbg_set(number(v, &digits));
  } else if ((v = value_of(arg, "kennung")) != nullptr) {
    if (std::strncmp(v, "eigen", 5) == 0) fpz::fp_ua_mode_set(1);
  } else {
    return false;
  }
  return true;
}

}  // namespace tavrel_app
