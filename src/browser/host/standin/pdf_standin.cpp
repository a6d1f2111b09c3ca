// STAND-IN PDF rendering, media types and downloads (see pdf_standin.h).
#include "browser/host/standin/pdf_standin.h"

#include <cstdlib>
#include <cstring>

#include "lib/gc/rt.h"

namespace {

uint8_t low(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

bool eq(const uint8_t* a, uint64_t n, const char* w) {
  uint64_t k = std::strlen(w);
  return n == k && std::memcmp(a, w, k) == 0;
}

bool space(uint8_t c) {
  return c == ' ' || c == '\t';
}

// Linux system calls used here.
constexpr uint64_t kSysOpen = 2, kSysWrite = 1, kSysClose = 3, kSysStat = 4, kSysMkdir = 83;

bool exists(const char* path) {
  uint8_t st[256];
  return rt::win_syscall(kSysStat, reinterpret_cast<uint64_t>(path),
                         reinterpret_cast<uint64_t>(st)) == 0;
}

}  // namespace

namespace mime {

void media_parse(const uint8_t* v, uint64_t n, MediaType* out) {
  std::memset(out, 0, sizeof(MediaType));
  uint64_t i = 0;
  while (i < n && space(v[i])) ++i;
  while (i < n && v[i] != ';' && !space(v[i]) && out->type_len < sizeof out->type)
    out->type[out->type_len++] = low(v[i++]);
  out->found = out->type_len != 0;
  while (i < n) {
    while (i < n && v[i] != ';') ++i;
    if (i < n) ++i;
    while (i < n && space(v[i])) ++i;
    if (n - i >= 8 && low(v[i]) == 'c' && low(v[i + 1]) == 'h' && low(v[i + 2]) == 'a' &&
        low(v[i + 3]) == 'r' && low(v[i + 4]) == 's' && low(v[i + 5]) == 'e' &&
        low(v[i + 6]) == 't' && v[i + 7] == '=') {
      i += 8;
      if (i < n && v[i] == '"') ++i;
      out->charset_len = 0;
      while (i < n && v[i] != ';' && v[i] != '"' && !space(v[i]) &&
             out->charset_len < sizeof out->charset)
        out->charset[out->charset_len++] = low(v[i++]);
    }
  }
}

uint32_t media_kind(const MediaType* t) {
  if (t == nullptr || t->type_len == 0) return 4;
  if (eq(t->type, t->type_len, "text/html") || eq(t->type, t->type_len, "application/xhtml+xml"))
    return 0;
  if (eq(t->type, t->type_len, "text/plain")) return 1;
  if (t->type_len > 6 && std::memcmp(t->type, "image/", 6) == 0) return 2;
  if (eq(t->type, t->type_len, "application/pdf") || eq(t->type, t->type_len, "application/x-pdf"))
    return 3;
  return 4;
}

void dispo_parse(const uint8_t* v, uint64_t n, Disposition* out) {
  std::memset(out, 0, sizeof(Disposition));
  uint64_t i = 0;
  while (i < n && space(v[i])) ++i;
  if (n - i >= 10) {
    static const char kAtt[] = "attachment";
    bool att = true;
    for (int k = 0; k < 10 && att; ++k) att = low(v[i + k]) == kAtt[k];
    if (att) out->kind = 2;
  }
  for (; i + 9 <= n; ++i) {
    static const char kName[] = "filename=";
    bool hit = true;
    for (int k = 0; k < 9 && hit; ++k) hit = low(v[i + k]) == kName[k];
    if (!hit || (i > 0 && v[i - 1] != ';' && !space(v[i - 1]))) continue;
    uint64_t j = i + 9;
    bool quoted = j < n && v[j] == '"';
    if (quoted) ++j;
    while (j < n && out->name_len < sizeof out->name) {
      uint8_t c = v[j];
      if (quoted ? c == '"' : (c == ';' || space(c))) break;
      if (quoted && c == '\\' && j + 1 < n) c = v[++j];
      out->name[out->name_len++] = c;
      ++j;
    }
    break;
  }
}

uint64_t safe_name(const uint8_t* raw, uint64_t n, const MediaType*, uint8_t* out, uint64_t cap,
                   bool* defused) {
  *defused = false;
  if (cap < 16) return 0;
  // Keep the last path part only.
  uint64_t start = 0;
  for (uint64_t i = 0; i < n; ++i) {
    if (raw[i] == '/' || raw[i] == '\\') start = i + 1;
  }
  uint64_t len = 0;
  uint64_t room = cap - 10;  // leave room for ".download"
  for (uint64_t i = start; i < n && len < room; ++i) {
    uint8_t c = raw[i];
    if (c < 32 || c == 127 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      c = '_';
    if (len == 0 && (c == '.' || c == ' ')) continue;
    out[len++] = c;
  }
  while (len > 0 && (out[len - 1] == '.' || out[len - 1] == ' ')) --len;
  if (len == 0) {
    std::memcpy(out, "download", 8);
    len = 8;
  }
  static const char* const kRisky[] = {".exe", ".com", ".bat", ".cmd", ".scr", ".pif", ".msi",
                                       ".ps1", ".vbs", ".vbe", ".js",  ".jse", ".wsf", ".hta",
                                       ".lnk", ".reg", ".jar", ".dll", ".cpl", ".sh",  ".desktop"};
  for (const char* ext : kRisky) {
    uint64_t k = std::strlen(ext);
    if (len < k) continue;
    bool hit = true;
    for (uint64_t i = 0; i < k && hit; ++i)
      hit = low(out[len - k + i]) == static_cast<uint8_t>(ext[i]);
    if (hit) {
      std::memcpy(out + len, ".download", 9);
      len += 9;
      *defused = true;
      break;
    }
  }
  return len;
}

}  // namespace mime

namespace down {

uint64_t dl_default_dir(const mem::MemBuf*, uint8_t* out, uint64_t cap) {
  const char* path = nullptr;
  char home[4096];
  if (exists("/sdcard/Download")) {
    path = "/sdcard/Download";
  } else if (const char* h = std::getenv("HOME");
             h != nullptr && h[0] != 0 && std::strlen(h) + 11 < sizeof home) {
    std::strcpy(home, h);
    std::strcat(home, "/Downloads");
    path = home;
  } else {
    path = "./downloads";
  }
  uint64_t n = std::strlen(path);
  if (n >= cap) return 0;
  std::memcpy(out, path, n);
  return n;
}

uint64_t numbered(const uint8_t* name, uint64_t n, uint32_t k, uint8_t* out, uint64_t cap) {
  uint64_t dot = n;
  for (uint64_t i = n; i > 1; --i) {
    if (name[i - 1] == '.') {
      dot = i - 1;
      break;
    }
  }
  if (n - dot > 17) dot = n;  // extensions of at most 16 characters
  char num[16];
  int nl = 0;
  for (uint32_t v = k; v != 0; v /= 10) num[nl++] = static_cast<char>('0' + v % 10);
  uint64_t need = dot + 3 + static_cast<uint64_t>(nl) + (n - dot);
  if (need > cap) return 0;
  uint64_t len = 0;
  std::memcpy(out, name, dot);
  len = dot;
  out[len++] = ' ';
  out[len++] = '(';
  while (nl > 0) out[len++] = static_cast<uint8_t>(num[--nl]);
  out[len++] = ')';
  std::memcpy(out + len, name + dot, n - dot);
  return len + (n - dot);
}

bool dl_save(const uint8_t* folder, uint64_t fn, const uint8_t* name, uint64_t nn,
             const uint8_t* bytes, uint64_t len, uint8_t* out_path, uint64_t cap,
             uint64_t* out_len) {
  *out_len = 0;
  char path[4096];
  if (fn == 0 || fn + 2 + nn + 16 >= sizeof path || cap < sizeof path) return false;
  std::memcpy(path, folder, fn);
  // Create missing folders one level at a time.
  for (uint64_t i = 1; i <= fn; ++i) {
    if (i == fn || path[i] == '/') {
      char keep = path[i];
      path[i] = 0;
      rt::win_syscall(kSysMkdir, reinterpret_cast<uint64_t>(path), 0755);
      path[i] = keep;
    }
  }
  path[fn] = '/';
  uint8_t variant[600];
  for (uint32_t k = 1; k <= 999; ++k) {
    const uint8_t* nm = name;
    uint64_t nl = nn;
    if (k > 1) {
      nl = numbered(name, nn, k, variant, sizeof variant);
      if (nl == 0) return false;
      nm = variant;
    }
    if (fn + 1 + nl >= sizeof path) return false;
    std::memcpy(path + fn + 1, nm, nl);
    path[fn + 1 + nl] = 0;
    // O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC
    int64_t fd = rt::win_syscall(kSysOpen, reinterpret_cast<uint64_t>(path),
                                 0x1 | 0x40 | 0x80 | 0x80000, 0644);
    if (fd == -17) continue;  // EEXIST
    if (fd < 0) return false;
    uint64_t off = 0;
    while (off < len) {
      int64_t w = rt::win_syscall(kSysWrite, static_cast<uint64_t>(fd),
                                  reinterpret_cast<uint64_t>(bytes + off), len - off);
      if (w <= 0) break;
      off += static_cast<uint64_t>(w);
    }
    rt::win_syscall(kSysClose, static_cast<uint64_t>(fd));
    if (off != len) return false;
    uint64_t pl = fn + 1 + nl;
    std::memcpy(out_path, path, pl);
    *out_len = pl;
    return true;
  }
  return false;
}

void dl_report(mem::MemBuf* status, const uint8_t* name, uint64_t nn, const uint8_t* path,
               uint64_t pn, uint64_t size, bool defused) {
  mem::buf_push_bytes(status, "Datei ", 6);
  mem::buf_push_bytes(status, name, nn);
  mem::buf_push_bytes(status, " gespeichert unter ", 19);
  mem::buf_push_bytes(status, path, pn);
  mem::buf_push_bytes(status, ", ", 2);
  mem::buf_push_dec(status, size);
  mem::buf_push_bytes(status, " Oktett\n", 8);
  if (defused) {
    static const char kNote[] =
        "Hinweis: die Endung war ausfuehrbar und wurde entschaerft (.download)\n";
    mem::buf_push_bytes(status, kNote, sizeof kNote - 1);
  }
}

}  // namespace down

namespace pdfshow {

bool show_pdf(const uint8_t*, uint64_t, uint32_t** out_pixels, uint64_t* out_w, uint64_t* out_h,
              uint64_t, double, double* content_height, mem::MemBuf* status) {
  *out_pixels = nullptr;
  *out_w = 0;
  *out_h = 0;
  *content_height = 0;
  static const char kText[] = "PDF kann nicht angezeigt werden: keine PDF-Darstellung vorhanden";
  status->len = 0;
  mem::buf_push_bytes(status, kText, sizeof kText - 1);
  return false;
}

}  // namespace pdfshow
