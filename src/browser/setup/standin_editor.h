// STAND-IN for the UI toolkit's line editor as far as the shell's start-up
// and the pending actions use it: the editor record bound to the address
// field's byte buffer, its undo store, the clipboard hooks and the binding
// of the address text (edit_take, edit_back). Caret movement, selection and
// typing belong to the UI toolkit, which replaces this file under the same
// names.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace editor {

// Clipboard hooks: read fills the buffer with the clipboard text (false
// when there is none); write puts the bytes on the clipboard.
using ClipRead = bool (*)(mem::MemBuf* out);
using ClipWrite = void (*)(const uint8_t* bytes, uint64_t n);

inline constexpr uint64_t kUndoStore = 8192;
inline constexpr uint64_t kUndoIndex = 512;

struct Editor {
  uint8_t* text;  // the bound text bytes
  uint64_t len;   // bytes in use
  uint64_t cap;   // capacity of the bound bytes
  uint64_t caret;
  uint64_t anchor;
  uint8_t* undo;         // kUndoStore bytes
  uint32_t* undo_at;     // kUndoIndex bytes
  ClipRead clip_read;    // default: reads nothing
  ClipWrite clip_write;  // default: writes nothing
  uint32_t drag;
  double scroll;
};

// Zero-initialises the editor with the default clipboard hooks.
void editor_new(Editor* e);
// Binds the editor to the text (len bytes in use) with the capacity and
// allocates its undo store and undo index; false when out of memory.
bool editor_init(Editor* e, uint8_t* text, uint64_t len, uint64_t cap);
void editor_set_clipboard(Editor* e, ClipRead read, ClipWrite write);
// Releases the undo store (the bound text is the caller's).
void editor_free(Editor* e);

// Tests: the next editor_init fails.
void editor_fail_next_init();

}  // namespace editor

namespace tavrel_app {

// Binds the editor's text to the byte buffer, growing the buffer to at
// least 2048 bytes first; the caret goes to the end of the text.
void edit_take(editor::Editor* e, mem::MemBuf* address);
// Copies the editor's text length back into the byte buffer.
void edit_back(const editor::Editor* e, mem::MemBuf* address);

}  // namespace tavrel_app
