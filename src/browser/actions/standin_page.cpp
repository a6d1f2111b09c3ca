// STAND-IN page request slots, dropdown, theme sets and page answers (see
// standin_page.h).
#include "browser/actions/standin_page.h"

#include <cstring>

#include "browser/area/area.h"

namespace domjs {

Requests requests;

namespace {
void take(mem::MemBuf* from, mem::MemBuf* to) {
  to->len = 0;
  mem::buf_push_bytes(to, from->data, from->len);
  from->len = 0;
}
}  // namespace

void requests_reset() {
  mem::MemBuf* bufs[] = {&requests.open_url, &requests.dd_texts,  &requests.file_accept,
                         &requests.post_url, &requests.post_type, &requests.post_body,
                         &requests.nav_url,  &requests.hist_url};
  for (mem::MemBuf* b : bufs) mem::buf_free(b);
  std::memset(static_cast<void*>(&requests), 0, sizeof requests);
}

bool open_wunsch(mem::MemBuf* url) {
  if (requests.open_set == 0) return false;
  requests.open_set = 0;
  take(&requests.open_url, url);
  return true;
}

bool dd_wunsch(mem::MemBuf* texts) {
  if (requests.dd_set == 0) return false;
  requests.dd_set = 0;
  take(&requests.dd_texts, texts);
  return true;
}

double dd_value(uint32_t i) {
  return i < 5 ? requests.dd_values[i] : 0.0;
}

bool filewahl_wunsch(uint32_t* multiple, mem::MemBuf* accept) {
  if (requests.file_set == 0) return false;
  requests.file_set = 0;
  *multiple = requests.file_multiple;
  take(&requests.file_accept, accept);
  return true;
}

bool cliprq_wunsch() {
  if (requests.clip_read_set == 0) return false;
  requests.clip_read_set = 0;
  return true;
}

bool colorpick_wunsch(uint32_t* colour) {
  if (requests.colour_set == 0) return false;
  requests.colour_set = 0;
  *colour = requests.colour;
  return true;
}

bool post_wunsch(mem::MemBuf* url, mem::MemBuf* type, mem::MemBuf* body) {
  if (requests.post_set == 0) return false;
  requests.post_set = 0;
  take(&requests.post_url, url);
  take(&requests.post_type, type);
  if (type->len > 256) type->len = 256;
  take(&requests.post_body, body);
  return true;
}

bool nav_wunsch(mem::MemBuf* url) {
  if (requests.nav_set == 0) return false;
  requests.nav_set = 0;
  if (requests.nav_url.len > 8192) {
    requests.nav_url.len = 0;
    return false;
  }
  take(&requests.nav_url, url);
  return true;
}

}  // namespace domjs

namespace dropdown {

Open dd_state;

void dd_open(int64_t left, int64_t top, int64_t width, int64_t height, const mem::MemBuf* texts,
             int64_t selected) {
  dd_state.left = left, dd_state.top = top, dd_state.width = width, dd_state.height = height;
  uint64_t lines = 0;
  for (uint64_t i = 0; i < texts->len; ++i) lines += texts->data[i] == '\n' ? 1 : 0;
  if (texts->len != 0 && texts->data[texts->len - 1] != '\n') ++lines;
  dd_state.options = lines;
  dd_state.selected = selected;
  dd_state.open = 1;
}

}  // namespace dropdown

namespace chrome {

namespace {
constexpr uint32_t kLightPage = 0xFFFFFF, kDarkPage = 0x202124;
constexpr uint32_t kLightBar = 0xF1F3F4, kDarkBar = 0x35363A;
uint32_t g_accent = 0;
}  // namespace

void theme_light(tavrel_app::Theme* t) {
  if (t != nullptr) t->page = kLightPage;
}
void theme_dark(tavrel_app::Theme* t) {
  if (t != nullptr) t->page = kDarkPage;
}
uint32_t th_bar(const tavrel_app::Theme* t) {
  return t != nullptr && t->page == kDarkPage ? kDarkBar : kLightBar;
}
void theme_set_accent2(tavrel_app::Theme*, uint32_t rgb) {
  g_accent = rgb & 0xFFFFFF;
}
uint32_t theme_accent() {
  return g_accent;
}

}  // namespace chrome

namespace tavrel_app {

PageAnswers answers;

void dd_antwort(script::ScriptMachine*, int64_t index) {
  answers.dd_answer = index;
  ++answers.dd_answers;
}
void sd_finished(script::ScriptMachine*, int64_t state) {
  ++answers.sd_finished_n;
  answers.sd_state = state;
}
void color_js(script::ScriptMachine*, uint32_t ok, uint32_t rgb) {
  ++answers.colour_answers;
  answers.colour_ok = ok;
  answers.colour_rgb = rgb;
}
void clip_page_read(script::ScriptMachine*) {
  ++answers.clip_reads;
}
void clip_page_write(script::ScriptMachine*) {
  ++answers.clip_writes;
}
bool sd_files_start(uint32_t) {
  if (answers.sd_files_refuse != 0) return false;
  ++answers.sd_files_started;
  return true;
}
bool fw_oeffnen(uint32_t, const mem::MemBuf*) {
  if (answers.fw_refuse != 0) return false;
  ++answers.fw_opened;
  return true;
}

}  // namespace tavrel_app
