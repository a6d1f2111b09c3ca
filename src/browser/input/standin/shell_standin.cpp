// STAND-IN for the chrome, pump, update, profile, password, store and
// console services the input handlers call (see shell_standin.h).
#include "browser/input/standin/shell_standin.h"

#include <cmath>
#include <cstring>

#include "browser/host/base/area.h"
#include "browser/input/standin/ui_standin.h"
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_update.h"
#include "dom/node/node.h"

namespace scroll {

namespace {
constexpr double kLn2 = 0.69314718055994530942;
}

void scroll_new(Scroll* s) {
  s->pos = 0, s->vel = 0, s->limit = 0, s->half_life_us = 90000;
}

void scroll_kick(Scroll* s, double distance) {
  double v = distance * kLn2 / (s->half_life_us > 0 ? s->half_life_us : 90000);
  if (std::isnan(s->vel) || (s->vel > 0) != (v > 0))
    s->vel = v;
  else
    s->vel += v;
}

void scroll_set_limit(Scroll* s, double limit) {
  s->limit = limit > 0 ? limit : 0;
  if (s->pos > s->limit) s->pos = s->limit;
}

void scroll_set_pos(Scroll* s, double pos) {
  s->pos = pos < 0 ? 0 : (pos > s->limit ? s->limit : pos);
}

void scroll_jump(Scroll* s, double distance) {
  scroll_set_pos(s, s->pos + distance);
}

bool scroll_step(Scroll* s, uint64_t elapsed_us) {
  if (s->vel == 0 || std::isnan(s->vel)) {
    s->vel = 0;
    return false;
  }
  double hl = s->half_life_us > 0 ? s->half_life_us : 90000;
  double keep = std::exp2(-static_cast<double>(elapsed_us) / hl);
  double moved = s->vel * hl / kLn2 * (1 - keep);
  s->vel *= keep;
  scroll_set_pos(s, s->pos + moved);
  // Stops when less than half a pixel of travel remains or at an edge.
  if (std::fabs(s->vel * hl / kLn2) < 0.5 || (s->pos <= 0 && s->vel < 0) ||
      (s->pos >= s->limit && s->vel > 0))
    s->vel = 0;
  return s->vel != 0;
}

}  // namespace scroll

namespace chrome {

StripExtra strip_extra = {1, 0, {}, 0, 0, 0, 0, 0};

void strip_extra_reset() {
  strip_extra = StripExtra{};
  strip_extra.count = 1;
}

int64_t ul(int64_t device) {
  return static_cast<int64_t>(std::llround(static_cast<double>(device) / ui_scale()));
}

int64_t ud(int64_t units) {
  return static_cast<int64_t>(static_cast<double>(units) * ui_scale() + 0.5);
}

int64_t tab_line_h(const TabStrip* s) {
  int64_t pc = s == nullptr ? 100 : s->zoom_percent;
  return (pc > 0 && pc != 100) ? 34 * pc / 100 : 34;
}

int64_t header_address_y(const TabStrip* s) {
  if (s == nullptr) return 34;
  if (s->full_screen != 0) return -1000;
  return s->position == 1 ? 0 : tab_line_h(s);
}

int64_t lz_bar_h(const TabStrip* s) {
  return s != nullptr && s->bookmarks_shown != 0 && s->full_screen == 0 ? 28 : 0;
}

namespace {
// Right end of the address field.
int64_t field_end(int64_t w) {
  return w - 48 - (strip_extra.dl_shown != 0 ? 36 : 0) - (strip_extra.pill != 0 ? 80 : 0);
}
}  // namespace

uint32_t chrome_hit(int64_t w, int64_t x, int64_t y, int64_t) {
  if (y < 0 || y >= 40) return 0;
  for (int64_t i = 0; i < 3; ++i)
    if (x >= 6 + 36 * i && x < 38 + 36 * i) return static_cast<uint32_t>(1 + i);
  int64_t fe = field_end(w);
  if (x >= w - 44 && x < w - 8) return 5;
  if (strip_extra.dl_shown != 0 && x >= w - 80 && x < w - 44) return 9;
  if (strip_extra.pill != 0 && x >= fe + 4 && x < fe + 76) return 6;
  if (x >= fe - 30 && x < fe - 2) return 7;
  if (tavrel_app::zoom_percent() != 100 && x >= fe - 70 && x < fe - 34) return 8;
  if (x >= field_x() && x < fe) return 4;
  return 0;
}

bool lock_hit(int64_t, uint32_t lock, int64_t x, int64_t y) {
  return lock != 0 && x >= 118 && x < 146 && y >= 6 && y < 34;
}

int64_t field_x() {
  return 118;
}

int64_t field_text_x_s(int64_t, uint32_t lock) {
  return lock != 0 ? 146 : 130;
}

double field_text_width_s(int64_t w, uint32_t lock) {
  int64_t v = field_end(w) - field_text_x_s(w, lock) - 24 - 30;
  return v > 0 ? static_cast<double>(v) : 0.0;
}

int64_t dl_x(int64_t w) {
  return strip_extra.dl_shown != 0 ? w - 80 : 0;
}

bool upd_pill_set(uint32_t pill) {
  if (pill == strip_extra.pill) return false;
  strip_extra.pill = pill;
  return true;
}

uint64_t reiter_auf(TabStrip* s) {
  if (strip_extra.count >= kTabs) return kTabs;
  uint64_t i = strip_extra.count++;
  s->title_len[i] = 0;
  s->address_len[i] = 0;
  s->fav_present[i] = 0;
  strip_extra.pinned[i] = 0;
  s->active = i;
  return i;
}

void tab_set_active(TabStrip* s, uint64_t i) {
  if (i < strip_extra.count) s->active = i;
}

uint32_t tab_toggle(TabStrip* s) {
  s->position = s->position == 1 ? 0 : 1;
  return static_cast<uint32_t>(s->position);
}

void tab_set_open(TabStrip* s, bool open) {
  s->side_shown = open ? 1 : 0;
}

bool tab_pinned(const TabStrip*, uint64_t i) {
  return i < kTabs && strip_extra.pinned[i] != 0;
}

namespace {
uint64_t pinned_count() {
  uint64_t p = 0;
  for (uint64_t i = 0; i < strip_extra.count && i < kTabs; ++i) p += strip_extra.pinned[i];
  return p;
}
}  // namespace

uint64_t tab_move_target(const TabStrip*, uint64_t from, uint64_t slot) {
  uint64_t n = strip_extra.count, p = pinned_count();
  if (from >= n || n == 0) return from;
  uint64_t lo = strip_extra.pinned[from] != 0 ? 0 : p;
  uint64_t hi = strip_extra.pinned[from] != 0 ? (p > 0 ? p - 1 : 0) : n - 1;
  return slot < lo ? lo : (slot > hi ? hi : slot);
}

uint64_t tab_pin_toggle_target(TabStrip*, uint64_t i) {
  if (i >= strip_extra.count) return i;
  if (strip_extra.pinned[i] != 0) {
    strip_extra.pinned[i] = 0;
    return pinned_count();
  }
  uint64_t p = pinned_count();
  strip_extra.pinned[i] = 1;
  return p;
}

uint64_t reiter_adr_n(const TabStrip* s, uint64_t i) {
  return i < strip_extra.count ? s->address_len[i] : 0;
}

void lzbar_set(TabStrip* s, bool shown) {
  s->bookmarks_shown = shown ? 1 : 0;
}

bool vor_an(const SuggestList* l) {
  return l != nullptr && l->open != 0 && l->n > 0;
}

int64_t before_hit(const SuggestList* l, int64_t w, int64_t, int64_t header_y, int64_t x,
                   int64_t y) {
  if (!vor_an(l)) return -1;
  int64_t top = header_y + 40;
  if (x < field_x() || x >= field_end(w) || y < top) return -1;
  int64_t row = (y - top) / 32;
  return row < static_cast<int64_t>(l->n) ? row : -1;
}

void vor_runter(SuggestList* l) {
  if (l->n == 0) return;
  l->sel = l->sel + 1 < static_cast<int64_t>(l->n) ? l->sel + 1 : static_cast<int64_t>(l->n) - 1;
}

void before_high(SuggestList* l) {
  if (l->n == 0) return;
  l->sel = l->sel < 0 ? static_cast<int64_t>(l->n) - 1 : (l->sel > 0 ? l->sel - 1 : 0);
}

const uint8_t* vor_adr_p(const SuggestList* l, const CommandList*, int64_t row) {
  return row >= 0 && row < static_cast<int64_t>(l->n) && row < 8 ? l->adr[row] : nullptr;
}

uint64_t vor_adr_n(const SuggestList* l, const CommandList*, int64_t row) {
  return row >= 0 && row < static_cast<int64_t>(l->n) && row < 8 ? l->adr_n[row] : 0;
}

void bef_filtern(CommandList* c, const uint8_t* text, uint64_t n) {
  c->n = 0;
  for (uint64_t i = 0; i < c->src_n && i < 8; ++i) {
    bool hit = n == 0;
    for (uint64_t k = 0; !hit && k + n <= c->src_len[i]; ++k)
      hit = std::memcmp(c->src[i] + k, text, n) == 0;
    if (hit) c->rows[c->n++] = i;
  }
  c->choice = c->n > 0 ? 0 : -1;
}

void insn_high(CommandList* c) {
  if (c->n == 0) return;
  c->choice = c->choice > 0 ? c->choice - 1 : static_cast<int64_t>(c->n) - 1;
}

void bef_runter(CommandList* c) {
  if (c->n == 0) return;
  c->choice = c->choice + 1 < static_cast<int64_t>(c->n) ? c->choice + 1 : 0;
}

void insn_set_choice(CommandList* c, int64_t row) {
  if (row >= 0 && row < static_cast<int64_t>(c->n)) c->choice = row;
}

const uint8_t* insn_hit_adr_p(const CommandList* c, int64_t row) {
  return row >= 0 && row < static_cast<int64_t>(c->n) ? c->src[c->rows[row]] : nullptr;
}

uint64_t insn_hit_adr_n(const CommandList* c, int64_t row) {
  return row >= 0 && row < static_cast<int64_t>(c->n) ? c->src_len[c->rows[row]] : 0;
}

int64_t insn_height(const CommandList* c) {
  return 34 * static_cast<int64_t>(c->n) + 44;
}

void cmdbar_rect(int64_t w, int64_t, int64_t* x, int64_t* y, int64_t* pw) {
  *pw = w - 32 < 640 ? w - 32 : 640;
  if (*pw < 0) *pw = 0;
  *x = (w - *pw) / 2;
  *y = 60;
}

}  // namespace chrome

namespace tabhist {

namespace {
uint64_t g_base[chrome::kTabs];
}

void th_reset(uint64_t tab) {
  if (tab < chrome::kTabs) g_base[tab] = th_count(tab);
}

bool th_can_back(uint64_t tab) {
  return tab < chrome::kTabs && th_count(tab) > g_base[tab] + 1;
}

bool th_can_fwd(uint64_t) {
  return false;
}

}  // namespace tabhist

namespace auswahl {

Selection sel;

bool sel_active() {
  return sel.active != 0 && (sel.all != 0 || sel.word != 0 || sel.ax != sel.fx || sel.ay != sel.fy);
}

void sel_all(node::Document*) {
  sel = Selection{1, 0, 0, 0, 0, 1, 0, sel.finds, sel.find_dir};
}

void sel_set3(node::Document*, double x, double y) {
  sel = Selection{1, x, y, x, y, 0, 0, sel.finds, sel.find_dir};
}

void sel_dehne(node::Document*, double x, double y) {
  if (sel.active == 0) return;
  sel.fx = x, sel.fy = y;
}

void sel_word(node::Document*, double x, double y) {
  sel = Selection{1, x, y, x, y, 0, 1, sel.finds, sel.find_dir};
}

void find_next(int32_t dir) {
  ++sel.finds;
  sel.find_dir = dir;
}

}  // namespace auswahl

namespace updcheck {
uint32_t upd_menu(UpdateCheck* u) {
  return u == nullptr ? 0 : u->menu_action;
}
uint32_t upd_click(UpdateCheck* u) {
  return u == nullptr ? 0 : u->click_action;
}
uint32_t upd_pill(UpdateCheck* u) {
  return u == nullptr ? 0 : u->pill;
}
}  // namespace updcheck

namespace store {
uint64_t record_urln(const RecordStore* s, uint64_t k) {
  return s != nullptr && k < s->n && k < 16 ? s->url_n[k] : 0;
}
const uint8_t* record_urlp(const RecordStore* s, uint64_t k) {
  return s != nullptr && k < s->n && k < 16 ? s->url[k] : nullptr;
}
}  // namespace store

namespace anker {
namespace {
uint64_t g_acks;
}
void anchor_ack() {
  ++g_acks;
}
uint64_t anchor_acks() {
  return g_acks;
}
}  // namespace anker

namespace hit {
int32_t hit_cursor_box(node::Document* d, box::Box* root, uint32_t link_atom, uint32_t, uint32_t,
                       double x, double y) {
  if (d == nullptr || root == nullptr) return 0;
  for (node::Node* n = hit_node_at(d, root, x, y); n != nullptr; n = n->parent)
    if (node_is_link(n, link_atom)) return 1;
  return 0;
}
}  // namespace hit

namespace page {
void page_set_hover(driver::ParseRun*, node::Document*, box::Box*, bool inside, double x,
                    double y) {
  ++tavrel_app::standin_log.hovers;
  tavrel_app::standin_log.hover_inside = inside;
  tavrel_app::standin_log.hover_x = x;
  tavrel_app::standin_log.hover_y = y;
}
}  // namespace page

namespace devcon {
void pay_clear() {
  tavrel_app::standin_log.payload_n = 0;
}
}  // namespace devcon

namespace domjs {
void fc_reset() {
  ++tavrel_app::standin_log.fc_resets;
}
}  // namespace domjs

namespace tavrel_app {

StandinLog standin_log;

void standin_log_reset() {
  mem::buf_free(&standin_log.find_text);
  standin_log = StandinLog{};
  standin_log.page_click_answer = -1;
  standin_log.update_result = 1;
  mem::buf_new(&standin_log.find_text);
}

namespace {
void keep(uint8_t* dst, uint64_t cap, uint64_t* dst_n, const void* src, uint64_t n) {
  *dst_n = n < cap ? n : cap;
  if (*dst_n != 0) std::memcpy(dst, src, *dst_n);
}
}  // namespace

uint32_t ctrl_letter(uint32_t cp, int32_t state) {
  if (cp >= 1 && cp <= 26) return cp + 'a' - 1;
  if ((state & 4) != 0) {
    if (cp >= 'a' && cp <= 'z') return cp;
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
  }
  return 0;
}

int32_t page_click(script::ScriptMachine*, double, double) {
  ++standin_log.page_clicks;
  return standin_log.page_click_answer;
}

void page_taste(domjs::PageHost*, const uint8_t* name, uint64_t n, uint32_t cp, uint32_t mods) {
  ++standin_log.page_tastes;
  keep(standin_log.taste_name, sizeof standin_log.taste_name, &standin_log.taste_name_n, name, n);
  standin_log.taste_cp = cp;
  standin_log.taste_mods = mods;
}

void page_ctrl(domjs::PageHost*, uint8_t letter, uint32_t) {
  ++standin_log.page_ctrls;
  standin_log.page_ctrl_last = letter;
}

uint32_t in_mods(int32_t state) {
  return ((state & 1) != 0 ? 1u : 0u) | ((state & 4) != 0 ? 2u : 0u) | ((state & 8) != 0 ? 4u : 0u);
}

uint64_t in_taste_name(int32_t key, uint8_t out[16]) {
  const char* n = nullptr;
  switch (key) {
    case 22:
      n = "Backspace";
      break;
    case 119:
      n = "Delete";
      break;
    case 36:
      n = "Enter";
      break;
    case 23:
      n = "Tab";
      break;
    case 9:
      n = "Escape";
      break;
    case 113:
      n = "ArrowLeft";
      break;
    case 114:
      n = "ArrowRight";
      break;
    case 110:
      n = "Home";
      break;
    case 115:
      n = "End";
      break;
    default:
      return 0;
  }
  uint64_t len = std::strlen(n);
  std::memcpy(out, n, len);
  return len;
}

void in_number(mem::MemBuf* b, int64_t v) {
  if (v < 0) {
    mem::buf_push(b, '-');
    mem::buf_push_dec(b, static_cast<uint64_t>(-(v + 1)) + 1);
  } else {
    mem::buf_push_dec(b, static_cast<uint64_t>(v));
  }
}

void in_push(mem::MemBuf* b, const char* text, uint64_t n) {
  mem::buf_push_bytes(b, text, n);
}

void post_flush_now() {
  ++standin_log.post_flushes;
}

void echo_arm_click() {
  ++standin_log.echo_arms;
}

void echo_describe() {
  ++standin_log.echo_describes;
}

bool devtools_eval(script::ScriptMachine* m, uint32_t, const uint8_t*, uint64_t) {
  ++standin_log.devtools_evals;
  return m != nullptr;
}

uint8_t rt_ld8_pay(uint64_t i) {
  return i < standin_log.payload_n ? standin_log.payload[i] : 0;
}

uint64_t pay_len() {
  return standin_log.payload_n;
}

void context_build(int64_t x, int64_t y, bool on_link, bool sel, bool back, bool fwd, bool field) {
  kontext::menu_begin(x, y);
  if (field) {
    kontext::menu_add(12, "Ausschneiden", true);
    kontext::menu_add(13, "Kopieren", true);
    kontext::menu_add(14, "Einfügen", true);
    kontext::menu_sep();
  }
  if (on_link) {
    kontext::menu_add(4, "Link in neuem Tab öffnen", true);
    kontext::menu_add(5, "Link-Adresse kopieren", true);
    kontext::menu_sep();
  }
  if (sel) {
    kontext::menu_add(6, "Kopieren", true);
    kontext::menu_sep();
  }
  kontext::menu_add(1, "Zurück", back);
  kontext::menu_add(2, "Vorwärts", fwd);
  kontext::menu_add(3, "Neu laden", true);
  kontext::menu_sep();
  kontext::menu_add(7, "Alles auswählen", true);
  kontext::menu_add(8, "Auf der Seite suchen", true);
  kontext::menu_sep();
  kontext::menu_add(9, "Quelltext anzeigen", true);
  kontext::menu_add(10, "Drucken…", true);
  kontext::menu_sep();
  kontext::menu_add(11, "Element untersuchen", true);
  kontext::ctx_menu_open = 1;
}

void tab_context_build(int64_t x, int64_t y, bool pinned, bool more) {
  kontext::menu_begin(x, y);
  kontext::menu_add(20, "Neu laden", true);
  kontext::menu_add(21, "Duplizieren", true);
  kontext::menu_add(22, pinned ? "Lösen" : "Anheften", true);
  kontext::menu_sep();
  kontext::menu_add(23, "Andere Tabs schließen", more);
  kontext::menu_add(24, "Tab schließen", more);
  kontext::ctx_menu_open = 1;
}

void dd_antwort(domjs::PageHost*, int64_t option) {
  ++standin_log.dd_answers;
  standin_log.dd_answer = option;
}

void fw_done(domjs::PageHost*) {
  ++standin_log.fw_dones;
}

void fw_abort(script::ScriptMachine*) {
  ++standin_log.fw_aborts;
}

void find_back() {
  mem::MemBuf* t = &standin_log.find_text;
  while (t->len > 0 && (t->data[t->len - 1] & 0xC0) == 0x80) --t->len;
  if (t->len > 0) --t->len;
  ++standin_log.find_backs;
}

void find_char(uint32_t cp) {
  mem::MemBuf* t = &standin_log.find_text;
  if (cp < 0x80) {
    mem::buf_push(t, static_cast<uint8_t>(cp));
  } else if (cp < 0x800) {
    mem::buf_push(t, static_cast<uint8_t>(0xC0 | (cp >> 6)));
    mem::buf_push(t, static_cast<uint8_t>(0x80 | (cp & 63)));
  } else if (cp < 0x10000) {
    mem::buf_push(t, static_cast<uint8_t>(0xE0 | (cp >> 12)));
    mem::buf_push(t, static_cast<uint8_t>(0x80 | ((cp >> 6) & 63)));
    mem::buf_push(t, static_cast<uint8_t>(0x80 | (cp & 63)));
  } else if (cp < 0x110000) {
    mem::buf_push(t, static_cast<uint8_t>(0xF0 | (cp >> 18)));
    mem::buf_push(t, static_cast<uint8_t>(0x80 | ((cp >> 12) & 63)));
    mem::buf_push(t, static_cast<uint8_t>(0x80 | ((cp >> 6) & 63)));
    mem::buf_push(t, static_cast<uint8_t>(0x80 | (cp & 63)));
  }
}

void find_close() {
  ++standin_log.find_closes;
}

void find_neu(node::Document*, scroll::Scroll*, uint64_t, uint64_t) {
  ++standin_log.find_neus;
}

void find_show(node::Document*, scroll::Scroll*, uint64_t) {
  ++standin_log.find_shows;
}

void find_table(int64_t) {
  ++standin_log.find_tables;
}

void clip_copy_page(domjs::PageHost*, node::Document*) {
  ++standin_log.page_copies;
}

void clip_paste_page(script::ScriptMachine*) {
  ++standin_log.page_pastes;
}

void clip_write(const uint8_t* p, uint64_t n) {
  ++standin_log.clip_n;
  keep(standin_log.clip_last, sizeof standin_log.clip_last, &standin_log.clip_last_n, p, n);
}

void selection_copy(node::Document*) {
  ++standin_log.sel_copies;
}

void insn_fill(chrome::CommandList*) {
  ++standin_log.insn_fills;
}

void proposal_refresh(chrome::SuggestList*, chrome::CommandList*, const mem::MemBuf*) {
  ++standin_log.proposal_refreshes;
}

void intern_tab(mem::MemBuf*, const char* internal, uint64_t n) {
  ++standin_log.intern_n;
  keep(standin_log.intern_last, sizeof standin_log.intern_last, &standin_log.intern_last_n,
       internal, n);
}

void tab_request(const uint8_t* address, uint64_t n, uint32_t foreground) {
  if (n == 0 || n >= 4096) return;
  ++standin_log.tab_req_n;
  keep(standin_log.tab_req_last, sizeof standin_log.tab_req_last, &standin_log.tab_req_last_n,
       address, n);
  standin_log.tab_req_fg = foreground;
}

void tab_load(chrome::TabStrip* s, mem::MemBuf* address, editor::Editor* e) {
  ++standin_log.tab_loads;
  address->len = 0;
  uint64_t i = s->active;
  if (i < chrome::kTabs) mem::buf_push_bytes(address, s->address[i], s->address_len[i]);
  if (e != nullptr) edit_take(e, address);
}

namespace {
// Tab width in UI units on the top strip.
int64_t tab_w(int64_t uw) {
  int64_t avail = uw - (chrome::strip_extra.in_frame != 0 ? 138 : 0) - 40;
  int64_t n = static_cast<int64_t>(chrome::strip_extra.count > 0 ? chrome::strip_extra.count : 1);
  int64_t w = avail / n;
  return w < 56 ? 56 : (w > 240 ? 240 : w);
}
constexpr int64_t kSideTop = 74;  // first tab row of the side strip (below its toggle)
}  // namespace

uint64_t tab_click(const chrome::TabStrip* s, uint64_t w, uint64_t, int64_t x, int64_t y) {
  int64_t uw = chrome::ul(static_cast<int64_t>(w)), ux = chrome::ul(x), uy = chrome::ul(y);
  int64_t n = static_cast<int64_t>(chrome::strip_extra.count);
  if (s == nullptr || s->full_screen != 0) return 0;
  if (s->position == 1) {
    int64_t sw = s->side_shown != 0 ? 240 : 36;
    if (ux < 0 || ux >= sw || uy < 40) return 0;
    if (uy < kSideTop) return 301;
    int64_t row = (uy - kSideTop) / 34;
    if (row < n) {
      int64_t ry = kSideTop + row * 34;
      if (s->side_shown != 0 && ux >= sw - 24 && ux < sw - 8 && uy >= ry + 9 && uy < ry + 25)
        return 200 + static_cast<uint64_t>(row);
      return 100 + static_cast<uint64_t>(row);
    }
    return row == n ? 300 : 0;
  }
  int64_t th = chrome::tab_line_h(s);
  if (uy < 0 || uy >= th) return 0;
  if (chrome::strip_extra.in_frame != 0) {
    if (ux >= uw - 138 && ux < uw) return ux < uw - 92 ? 310 : (ux < uw - 46 ? 311 : 312);
  }
  int64_t tw = tab_w(uw);
  if (ux >= 0 && ux < n * tw) {
    int64_t i = ux / tw, right = (i + 1) * tw;
    if (ux >= right - 24 && ux < right - 8 && uy >= (th - 16) / 2 && uy < (th + 16) / 2)
      return 200 + static_cast<uint64_t>(i);
    return 100 + static_cast<uint64_t>(i);
  }
  if (ux >= n * tw + 4 && ux < n * tw + 36) return 300;
  return chrome::strip_extra.in_frame != 0 ? 313 : 0;
}

uint64_t tab_drag_slot(const chrome::TabStrip* s, uint64_t w, uint64_t, int64_t x, int64_t y) {
  int64_t v;
  if (s != nullptr && s->position == 1)
    v = (chrome::ul(y) - kSideTop) / 34;
  else
    v = chrome::ul(x) / tab_w(chrome::ul(static_cast<int64_t>(w)));
  return v < 0 ? 0 : static_cast<uint64_t>(v);
}

namespace {
template <typename T>
void swap_bytes(T& a, T& b) {
  T t;
  std::memcpy(&t, &a, sizeof t);
  std::memcpy(&a, &b, sizeof t);
  std::memcpy(&b, &t, sizeof t);
}
void swap_tabs(chrome::TabStrip* s, uint64_t i, uint64_t j) {
  swap_bytes(s->title[i], s->title[j]);
  swap_bytes(s->title_len[i], s->title_len[j]);
  swap_bytes(s->address[i], s->address[j]);
  swap_bytes(s->address_len[i], s->address_len[j]);
  swap_bytes(s->fav_present[i], s->fav_present[j]);
  swap_bytes(s->fav_side[i], s->fav_side[j]);
  swap_bytes(chrome::strip_extra.pinned[i], chrome::strip_extra.pinned[j]);
  if (s->active == i)
    s->active = j;
  else if (s->active == j)
    s->active = i;
}
}  // namespace

void tabs_move_raw(chrome::TabStrip* s, uint64_t from, uint64_t to) {
  uint64_t n = chrome::strip_extra.count;
  if (from >= n || to >= n) return;
  while (from < to) swap_tabs(s, from, from + 1), ++from;
  while (from > to) swap_tabs(s, from, from - 1), --from;
}

namespace {
constexpr int64_t kSlot = 120;
uint64_t slots_fit(int64_t w) {
  int64_t f = (w - 8 - 40) / kSlot;
  return f > 0 ? static_cast<uint64_t>(f) : 0;
}
}  // namespace

int64_t lz_hit(int64_t w, int64_t x) {
  uint64_t n = chrome::strip_extra.bookmarks_n, fit = slots_fit(w);
  if (n > fit && x >= w - 40 && x < w - 8) return -2;
  if (x < 8) return -1;
  uint64_t k = static_cast<uint64_t>((x - 8) / kSlot);
  return k < n && k < fit ? static_cast<int64_t>(k) : -1;
}

uint64_t lz_hit_slot(int64_t w, int64_t x) {
  int64_t k = lz_hit(w, x);
  if (k == -2) return slots_fit(w);
  return k >= 0 ? static_cast<uint64_t>(k) : 9999;
}

void stern_toggle() {
  ++standin_log.stern_n;
}

void table_info(http::HttpClient*, int64_t) {
  ++standin_log.table_infos;
}

void table_dl(int64_t) {
  ++standin_log.table_dls;
}

void bar_save(const chrome::TabStrip*) {
  ++standin_log.bar_saves;
}

uint32_t update_ausfuehren(updcheck::UpdateCheck*, uint32_t action) {
  ++standin_log.update_runs;
  standin_log.update_last = action;
  return standin_log.update_result;
}

void pw_blase_taste(uint64_t button) {
  ++standin_log.pw_buttons;
  standin_log.pw_last = static_cast<int64_t>(button);
}

}  // namespace tavrel_app
