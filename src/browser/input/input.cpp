// Input routing: the state record and the entry points (see input.h).
#include "browser/input/input.h"

#include <cstring>

namespace tavrel_app {

ShellInput shell_input;

void shell_input_new(ShellInput* s) {
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  s->running = true;
  s->dirty = true;
  s->page_scale = 1.0;
  s->ui_scale = 1.0;
  s->window_w = 1280;
  s->window_h = 800;
  s->drag_tab = kNoDrag;
  s->sugg_hover = kNoSuggRow;
  s->lz_hover = kNoSlot;
  s->chooser_last_line = kNoChooserLine;
  s->echo_described_mark = ~uint64_t{0};
  s->wheel_blit_opt = true;
  s->input_priority = true;
  mem::buf_new(&s->adr_text);
  mem::buf_new(&s->status_text);
  mem::buf_new(&s->cmd_text);
}

void edit_bind(ShellInput& s) {
  // The editor keeps its caret and anchor when it already holds the text.
  if (s.editor != nullptr) edit_take(s.editor, &s.adr_text);
}

void shell_input_free(ShellInput* s) {
  mem::buf_free(&s->adr_text);
  mem::buf_free(&s->status_text);
  mem::buf_free(&s->cmd_text);
}

}  // namespace tavrel_app
