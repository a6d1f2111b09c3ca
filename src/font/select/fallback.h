// Fonts the system already has on disk, read from fixed paths (Windows and
// Linux paths side by side; on one machine the others simply fail to open):
// the system faces (regular families in their bold and italic styles,
// registered once per process under family names and generic classes) and
// the script fallback fonts (emoji and symbol fonts at start-up, CJK, kana,
// Hangul, Indic and Thai fonts on demand when face choice found no face for
// a script). Both tables own the font bytes for the life of the process and
// hand them to every font set without copying. Main thread only.
#pragma once

#include <cstdint>

#include "font/select/metrics.h"

namespace fallback {

// ---- Whole-file reads ----
// Reads the file into fresh pages (12 bytes to 64 MiB); false when the file
// cannot be opened or read whole.
bool fb_read(const char* path, uint8_t** out_bytes, uint64_t* out_length);

// ---- System faces ----
void sysfaces_init();
uint64_t sysfaces_count();
void sysfaces_add_all(metrics::FontSet* set);
bool sf_try(const char* path, const char* name, uint64_t name_length, uint32_t generic,
            uint32_t weight, uint32_t italic);
bool sf_try2(const char* first, const char* second, const char* name, uint64_t name_length,
             uint32_t generic, uint32_t weight, uint32_t italic);
bool sf_exists(const char* path);

// ---- Script fallback fonts ----
// emoji_path: the --emoji-font= value, or null.
void fallback_init(const char* emoji_path);
void fallback_add_all(metrics::FontSet* set);
bool fallback_load_missing(metrics::FontSet* set);
uint64_t fallback_count();
// Bytes of all registered system faces and fallback fonts.
uint64_t fallback_bytes();
bool fallback_has_emoji();
bool fb_try(const char* path, bool emoji);
bool load_emoji(const char* emoji_path);
bool load_symbol();
bool load_cjk();
bool load_kana();
bool load_hangul();
bool load_indic();
bool load_thai();

}  // namespace fallback
