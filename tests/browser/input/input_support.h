// Input-handler test support: the loopback site with the input pages, and
// a shell world (tab strip, editor, lists, menu, scroll state) wired into
// the shell input record around a page host. The world lives in a test's
// locals; its page context keeps its references in a registered root range.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "browser/host/site_env.h"
#include "browser/input/input.h"

namespace inputtest {

inline httptest::Child* site() {
  static httptest::Child child;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::string dir = std::string(TAVREL_SOURCE_DIR) + "/tests/browser/input/site/";
    hosttest::start_site(
        &child, {"/in/klick.html=" + dir + "klick.html", "/in/ziel.html=" + dir + "ziel.html"});
  }
  return child.port > 0 ? &child : nullptr;
}

inline std::string at(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(site()->port) + path;
}

#define NEED_INPUT_SITE()                                              \
  do {                                                                 \
    if (inputtest::site() == nullptr) GTEST_SKIP() << "needs python3"; \
    if (access(hosttest::dejavu(), R_OK) != 0)                         \
      GTEST_SKIP() << "needs DejaVu Sans (fonts-dejavu-core)";         \
  } while (0)

// The page area starts at y 74 (tab row 34, address row 40) with tabs on
// top and the UI scale 1.
struct World {
  hosttest::Host host;
  std::unique_ptr<chrome::TabStrip> strip{new chrome::TabStrip()};
  std::unique_ptr<editor::Editor> ed{new editor::Editor()};
  std::unique_ptr<chrome::SuggestList> sugg{new chrome::SuggestList()};
  std::unique_ptr<chrome::CommandList> cmds{new chrome::CommandList()};
  std::unique_ptr<store::RecordStore> marks{new store::RecordStore()};
  menue::Menu menu{};
  scroll::Scroll sc{};
  updcheck::UpdateCheck upd{};

  World() : host(800, 640) {
    tavrel_app::ShellInput& s = tavrel_app::shell_input;
    tavrel_app::shell_input_free(&s);
    tavrel_app::shell_input_new(&s);
    tavrel_app::standin_log_reset();
    chrome::strip_extra_reset();
    chrome::list_rows_reset();
    tavrel_app::actions_reset();
    chrome::ui_scale_set(100);
    tavrel_app::ctx_menu_open = 0;
    chrome::reiter_neu(strip.get());
    chrome::reiter_init(strip.get());
    editor::edit_extra = editor::EditExtra{};
    auswahl::sel = auswahl::Selection{};
    dropdown::dd = dropdown::Dropdown{};
    filewahl::fw = filewahl::Chooser{};
    editor::editor_new(ed.get());
    scroll::scroll_new(&sc);
    scroll::scroll_set_limit(&sc, 100000);
    sugg->sel = -1;
    cmds->choice = -1;
    s.page = host.pc;
    s.strip = strip.get();
    s.editor = ed.get();
    s.sugg = sugg.get();
    s.cmds = cmds.get();
    s.menu = &menu;
    s.scroll = &sc;
    s.update = &upd;
    s.bookmarks = marks.get();
    s.window_w = 800;
    s.window_h = 640;
  }
  ~World() { tavrel_app::shell_input.page = nullptr; }

  // Loads the address and makes it the address field's text.
  bool load(const std::string& address) {
    bool ok = host.load(address);
    set_adr(host.text(host.pc->final_address));
    return ok;
  }
  void set_adr(const std::string& a) {
    tavrel_app::ShellInput& s = tavrel_app::shell_input;
    s.adr_text.len = 0;
    mem::buf_push_bytes(&s.adr_text, a.data(), a.size());
  }
  std::string adr() const {
    const mem::MemBuf& b = tavrel_app::shell_input.adr_text;
    return std::string(reinterpret_cast<const char*>(b.data), b.len);
  }
  std::string shown() const { return host.text(host.pc->final_address); }
};

inline shellapi::ShellEvent event(int32_t kind, int32_t a, int32_t x = 0, int32_t y = 0,
                                  int32_t state = 0) {
  shellapi::ShellEvent e{};
  e.kind = kind, e.a = a, e.x = x, e.y = y, e.state = state;
  return e;
}

inline void press(int32_t b, int32_t x, int32_t y, int32_t state = 0) {
  shellapi::ShellEvent e = event(3, b, x, y, state);
  tavrel_app::button_press(&e);
}

inline void move(int32_t x, int32_t y, int32_t state = 0) {
  shellapi::ShellEvent e = event(7, 0, x, y, state);
  tavrel_app::pointer_move(&e);
}

inline void key(int32_t code, int32_t state = 0) {
  shellapi::ShellEvent e = event(2, code, 0, 0, state);
  tavrel_app::key_press(&e);
}

inline void chr(int32_t cp, int32_t state = 0) {
  shellapi::ShellEvent e = event(6, cp, 0, 0, state);
  tavrel_app::char_typed(&e);
}

// The address a new-tab request queued, and its foreground flag.
inline std::string tab_requested() {
  if (tavrel_app::acts.pending_action != tavrel_app::kActNewTab) return "";
  return std::string(reinterpret_cast<const char*>(tavrel_app::acts.pending_url),
                     tavrel_app::acts.pending_url_len);
}

inline std::string tail(const std::string& s, size_t n) {
  return s.size() < n ? s : s.substr(s.size() - n);
}

}  // namespace inputtest
