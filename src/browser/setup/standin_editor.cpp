// STAND-IN line editor of the address field (see standin_editor.h).
#include "browser/setup/standin_editor.h"

#include <cstring>

namespace editor {

namespace {
bool g_fail_next = false;
bool read_nothing(mem::MemBuf*) {
  return false;
}
void write_nothing(const uint8_t*, uint64_t) {}
}  // namespace

void editor_new(Editor* e) {
  std::memset(e, 0, sizeof(Editor));
  e->clip_read = read_nothing;
  e->clip_write = write_nothing;
}

bool editor_init(Editor* e, uint8_t* text, uint64_t len, uint64_t cap) {
  if (g_fail_next) {
    g_fail_next = false;
    return false;
  }
  e->undo = static_cast<uint8_t*>(mem::heap_alloc(kUndoStore));
  e->undo_at = static_cast<uint32_t*>(mem::heap_alloc(kUndoIndex));
  if (e->undo == nullptr || e->undo_at == nullptr) {
    mem::heap_free(e->undo, kUndoStore);
    mem::heap_free(e->undo_at, kUndoIndex);
    e->undo = nullptr, e->undo_at = nullptr;
    return false;
  }
  e->text = text;
  e->cap = cap;
  e->len = len < cap ? len : cap;
  e->caret = e->anchor = e->len;
  return true;
}

void editor_set_clipboard(Editor* e, ClipRead read, ClipWrite write) {
  e->clip_read = read != nullptr ? read : read_nothing;
  e->clip_write = write != nullptr ? write : write_nothing;
}

void editor_free(Editor* e) {
  mem::heap_free(e->undo, kUndoStore);
  mem::heap_free(e->undo_at, kUndoIndex);
  e->undo = nullptr, e->undo_at = nullptr;
}

void editor_fail_next_init() {
  g_fail_next = true;
}

}  // namespace editor

namespace tavrel_app {

void edit_take(editor::Editor* e, mem::MemBuf* address) {
  if (address->cap < 2048) mem::buf_grow(address, 2048);
  e->text = address->data;
  e->cap = address->cap;
  e->len = address->len;
  e->caret = e->anchor = e->len;
}

void edit_back(const editor::Editor* e, mem::MemBuf* address) {
  if (e->text == address->data && e->len <= address->cap) address->len = e->len;
}

}  // namespace tavrel_app
