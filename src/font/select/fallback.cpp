// System faces and script fallback fonts: whole-file reads into fresh
// pages, the process-wide table of system faces filled from the fixed rows
// of paths, the list of fallback fonts (emoji and symbol at start-up, the
// script groups on demand), and the adds into font sets.
#include "font/select/fallback.h"

#include <initializer_list>

#include "lib/gc/rt.h"

namespace fallback {

namespace {

constexpr uint64_t kMinFile = 12;
constexpr uint64_t kMaxFile = 67108864;   // 64 MiB
constexpr uint64_t kReadPiece = 4194304;  // 4 MiB
constexpr uint64_t kSysCap = 28;
constexpr uint64_t kFallbackCap = 10;

struct SysFaces {
  const uint8_t* bytes[kSysCap];
  uint64_t lengths[kSysCap];
  uint32_t families[kSysCap];
  uint32_t generics[kSysCap];
  uint32_t weights[kSysCap];
  uint32_t italics[kSysCap];
  uint64_t count;
  uint32_t default_family;
  uint32_t initialised;
};
SysFaces sys = {};

struct Fallbacks {
  const uint8_t* bytes[kFallbackCap];
  uint64_t lengths[kFallbackCap];
  uint64_t count;
  uint64_t loaded_groups;
  uint32_t has_emoji;
};
Fallbacks fbs = {};

uint64_t font_byte_total = 0;

uint64_t text_length(const char* s) {
  return rt::c_length(s);
}

void release(uint8_t* bytes, uint64_t length) {
  rt::win_syscall(rt::SYS_munmap, reinterpret_cast<uint64_t>(bytes), rt::round_pages(length));
}

// Reads the file and checks that it opens as a font (the first member of a
// collection); with `colour` the font must also carry colour glyphs.
bool read_font(const char* path, bool colour, uint8_t** out, uint64_t* length) {
  if (!fb_read(path, out, length)) return false;
  ttf::Font f;
  ttf::font_new(&f);
  if (!ttf::font_init(&f, *out, *length) || (colour && !ttf::font_is_color(&f))) {
    release(*out, *length);
    return false;
  }
  return true;
}

// One row of the system-face table: family, class, weight, italic, path and
// the second path of the rows that have one.
struct Row {
  const char* family;
  uint32_t generic;
  uint32_t weight;
  uint32_t italic;
  const char* path;
  const char* second;
};

constexpr Row kSegoeRows[] = {
    {"segoe ui", 1, 700, 0, "C:/Windows/Fonts/segoeuib.ttf", nullptr},
    {"segoe ui", 1, 400, 1, "C:/Windows/Fonts/segoeuii.ttf", nullptr},
    {"segoe ui", 1, 700, 1, "C:/Windows/Fonts/segoeuiz.ttf", nullptr},
    {"segoe ui", 1, 600, 0, "C:/Windows/Fonts/seguisb.ttf", nullptr},
};

constexpr Row kWindowsRows[] = {
    {"arial", 1, 400, 0, "C:/Windows/Fonts/arial.ttf", nullptr},
    {"arial", 1, 700, 0, "C:/Windows/Fonts/arialbd.ttf", nullptr},
    {"times new roman", 0, 400, 0, "C:/Windows/Fonts/times.ttf", nullptr},
    {"times new roman", 0, 700, 0, "C:/Windows/Fonts/timesbd.ttf", nullptr},
    {"times new roman", 0, 400, 1, "C:/Windows/Fonts/timesi.ttf", nullptr},
    {"consolas", 2, 400, 0, "C:/Windows/Fonts/consola.ttf", nullptr},
    {"consolas", 2, 700, 0, "C:/Windows/Fonts/consolab.ttf", nullptr},
    {"courier new", 2, 400, 0, "C:/Windows/Fonts/cour.ttf", nullptr},
};

constexpr Row kDejaVuSansRows[] = {
    {"dejavu sans", 1, 700, 0, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", nullptr},
    {"dejavu sans", 1, 400, 1, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", nullptr},
    {"dejavu sans", 1, 700, 1, "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
     nullptr},
};

#define LIB2 "/usr/share/fonts/truetype/liberation2/"
#define LIB1 "/usr/share/fonts/truetype/liberation/"
constexpr Row kLinuxRows[] = {
    {"noto sans mono", 2, 400, 0, "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf",
     nullptr},
    {"noto sans mono", 2, 700, 0, "/usr/share/fonts/truetype/noto/NotoSansMono-Bold.ttf", nullptr},
    {"arial", 1, 400, 0, LIB2 "LiberationSans-Regular.ttf", LIB1 "LiberationSans-Regular.ttf"},
    {"arial", 1, 700, 0, LIB2 "LiberationSans-Bold.ttf", LIB1 "LiberationSans-Bold.ttf"},
    {"arial", 1, 400, 1, LIB2 "LiberationSans-Italic.ttf", LIB1 "LiberationSans-Italic.ttf"},
    {"arial", 1, 700, 1, LIB2 "LiberationSans-BoldItalic.ttf",
     LIB1 "LiberationSans-BoldItalic.ttf"},
    {"times new roman", 0, 400, 0, LIB2 "LiberationSerif-Regular.ttf",
     LIB1 "LiberationSerif-Regular.ttf"},
    {"times new roman", 0, 700, 0, LIB2 "LiberationSerif-Bold.ttf",
     LIB1 "LiberationSerif-Bold.ttf"},
    {"times new roman", 0, 400, 1, LIB2 "LiberationSerif-Italic.ttf",
     LIB1 "LiberationSerif-Italic.ttf"},
    {"times new roman", 0, 700, 1, LIB2 "LiberationSerif-BoldItalic.ttf",
     LIB1 "LiberationSerif-BoldItalic.ttf"},
    {"courier new", 2, 400, 0, LIB2 "LiberationMono-Regular.ttf",
     LIB1 "LiberationMono-Regular.ttf"},
    {"courier new", 2, 700, 0, LIB2 "LiberationMono-Bold.ttf", LIB1 "LiberationMono-Bold.ttf"},
    {"courier new", 2, 400, 1, LIB2 "LiberationMono-Italic.ttf", LIB1 "LiberationMono-Italic.ttf"},
    {"courier new", 2, 700, 1, LIB2 "LiberationMono-BoldItalic.ttf",
     LIB1 "LiberationMono-BoldItalic.ttf"},
    {"dejavu serif", 0, 400, 0, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", nullptr},
    {"dejavu serif", 0, 700, 0, "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", nullptr},
    {"dejavu serif", 0, 400, 1, "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", nullptr},
    {"dejavu sans mono", 2, 400, 0, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", nullptr},
    {"dejavu sans mono", 2, 700, 0, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
     nullptr},
};
#undef LIB1
#undef LIB2

template <uint64_t N>
void register_rows(const Row (&rows)[N]) {
  for (const Row& r : rows) {
    uint64_t n = text_length(r.family);
    if (r.second != nullptr) {
      sf_try2(r.path, r.second, r.family, n, r.generic, r.weight, r.italic);
    } else {
      sf_try(r.path, r.family, n, r.generic, r.weight, r.italic);
    }
  }
}

uint32_t hash_of(const char* name) {
  return metrics::family_hash_ascii(name, text_length(name));
}

void add_fallback_entry(metrics::FontSet* set, uint64_t i) {
  metrics::fontset_add(set, fbs.bytes[i], fbs.lengths[i], 0, metrics::kGenFallback, 400, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Whole-file reads
// ---------------------------------------------------------------------------

bool fb_read(const char* path, uint8_t** out_bytes, uint64_t* out_length) {
  int64_t fd = rt::win_syscall(rt::SYS_open, reinterpret_cast<uint64_t>(path), 0, 0);
  if (fd < 0) return false;
  uint64_t d = static_cast<uint64_t>(fd);
  int64_t size = rt::win_syscall(rt::SYS_lseek, d, 0, 2);
  if (size < static_cast<int64_t>(kMinFile) || size > static_cast<int64_t>(kMaxFile)) {
    rt::win_syscall(rt::SYS_close, d);
    return false;
  }
  if (rt::win_syscall(rt::SYS_lseek, d, 0, 0) != 0) {
    rt::win_syscall(rt::SYS_close, d);
    return false;
  }
  uint64_t n = static_cast<uint64_t>(size);
  uint8_t* buf = static_cast<uint8_t*>(rt::heap_alloc(n));
  if (buf == nullptr) {
    rt::win_syscall(rt::SYS_close, d);
    return false;
  }
  uint64_t p = 0;
  while (p < n) {
    uint64_t want = n - p < kReadPiece ? n - p : kReadPiece;
    int64_t got = rt::win_syscall(rt::SYS_read, d, reinterpret_cast<uint64_t>(buf + p), want);
    if (got <= 0) break;
    p += static_cast<uint64_t>(got);
  }
  rt::win_syscall(rt::SYS_close, d);
  if (p != n) {
    release(buf, n);
    return false;
  }
  *out_bytes = buf;
  *out_length = n;
  return true;
}

// ---------------------------------------------------------------------------
// System faces
// ---------------------------------------------------------------------------

bool sf_exists(const char* path) {
  int64_t fd = rt::win_syscall(rt::SYS_open, reinterpret_cast<uint64_t>(path), 0, 0);
  if (fd < 0) return false;
  rt::win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
  return true;
}

bool sf_try(const char* path, const char* name, uint64_t name_length, uint32_t generic,
            uint32_t weight, uint32_t italic) {
  if (sys.count >= kSysCap) return false;
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  if (!read_font(path, false, &bytes, &length)) return false;
  uint64_t i = sys.count;
  sys.bytes[i] = bytes;
  sys.lengths[i] = length;
  sys.families[i] = metrics::family_hash_ascii(name, name_length);
  sys.generics[i] = generic;
  sys.weights[i] = weight;
  sys.italics[i] = italic;
  sys.count = i + 1;
  font_byte_total += length;
  return true;
}

bool sf_try2(const char* first, const char* second, const char* name, uint64_t name_length,
             uint32_t generic, uint32_t weight, uint32_t italic) {
  if (sf_exists(first)) return sf_try(first, name, name_length, generic, weight, italic);
  return sf_try(second, name, name_length, generic, weight, italic);
}

void sysfaces_init() {
  if (sys.initialised != 0) return;
  sys.initialised = 1;
  if (sf_exists("C:/Windows/Fonts/segoeui.ttf")) {
    sys.default_family = hash_of("segoe ui");
    register_rows(kSegoeRows);
  }
  register_rows(kWindowsRows);
  if (sys.default_family == 0 && sf_exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
    sys.default_family = hash_of("dejavu sans");
    register_rows(kDejaVuSansRows);
  }
  register_rows(kLinuxRows);
}

uint64_t sysfaces_count() {
  return sys.count;
}

void sysfaces_add_all(metrics::FontSet* set) {
  if (sys.default_family != 0 && set->count > 0) {
    set->faces[0].family = sys.default_family;
    metrics::pk_clear();
  }
  for (uint64_t i = 0; i < sys.count; ++i) {
    metrics::fontset_add(set, sys.bytes[i], sys.lengths[i], sys.families[i],
                         static_cast<int32_t>(sys.generics[i]), sys.weights[i],
                         static_cast<int32_t>(sys.italics[i]));
  }
}

// ---------------------------------------------------------------------------
// Script fallback fonts
// ---------------------------------------------------------------------------

bool fb_try(const char* path, bool emoji) {
  if (fbs.count >= kFallbackCap) return false;
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  if (!read_font(path, emoji, &bytes, &length)) return false;
  fbs.bytes[fbs.count] = bytes;
  fbs.lengths[fbs.count] = length;
  fbs.count += 1;
  font_byte_total += length;
  if (emoji) fbs.has_emoji = 1;
  return true;
}

namespace {

bool try_paths(std::initializer_list<const char*> paths, bool emoji) {
  for (const char* p : paths) {
    if (fb_try(p, emoji)) return true;
  }
  return false;
}

}  // namespace

bool load_emoji(const char* emoji_path) {
  if (emoji_path != nullptr && fb_try(emoji_path, true)) return true;
  return try_paths(
      {"C:/Windows/Fonts/seguiemj.ttf", "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
       "/usr/share/fonts/noto/NotoColorEmoji.ttf", "/system/fonts/NotoColorEmojiLegacy.ttf",
       "/system/fonts/NotoColorEmoji.ttf"},
      true);
}

bool load_symbol() {
  return try_paths({"C:/Windows/Fonts/seguisym.ttf",
                    "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"},
                   false);
}

bool load_cjk() {
  return try_paths(
      {"C:/Windows/Fonts/msyh.ttc", "C:/Windows/Fonts/simsun.ttc",
       "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
       "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "/system/fonts/NotoSansCJK-Regular.ttc"},
      false);
}

bool load_kana() {
  if (try_paths({"C:/Windows/Fonts/YuGothM.ttc", "C:/Windows/Fonts/meiryo.ttc"}, false))
    return true;
  return load_cjk();
}

bool load_hangul() {
  if (fb_try("C:/Windows/Fonts/malgun.ttf", false)) return true;
  return load_cjk();
}

bool load_indic() {
  return try_paths({"C:/Windows/Fonts/Nirmala.ttc", "C:/Windows/Fonts/Nirmala.ttf",
                    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"},
                   false);
}

bool load_thai() {
  return try_paths(
      {"C:/Windows/Fonts/LeelawUI.ttf", "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"},
      false);
}

void fallback_init(const char* emoji_path) {
  fbs.loaded_groups |= 1;
  load_emoji(emoji_path);
  load_symbol();
}

void fallback_add_all(metrics::FontSet* set) {
  for (uint64_t i = 0; i < fbs.count; ++i) add_fallback_entry(set, i);
}

bool fallback_load_missing(metrics::FontSet* set) {
  uint64_t mask = metrics::fm_missing_groups();
  metrics::fm_missing_reset();
  uint64_t wanted = mask & ~fbs.loaded_groups & 0xFFFFFFFFull;
  if (wanted == 0) return false;
  uint64_t before = fbs.count;
  struct Loader {
    uint64_t bit;
    bool (*load)();
  };
  const Loader loaders[] = {
      {2, load_cjk}, {8, load_kana}, {4, load_hangul}, {16, load_indic}, {32, load_thai}};
  for (const Loader& l : loaders) {
    if ((wanted & l.bit) == 0) continue;
    fbs.loaded_groups |= l.bit;
    l.load();
  }
  fbs.loaded_groups |= wanted;
  if (fbs.count == before) return false;
  for (uint64_t i = before; i < fbs.count; ++i) add_fallback_entry(set, i);
  return true;
}

uint64_t fallback_count() {
  return fbs.count;
}

uint64_t fallback_bytes() {
  return font_byte_total;
}

bool fallback_has_emoji() {
  return fbs.has_emoji != 0;
}

}  // namespace fallback
