// Stand-in file-dialog filters (see sdfilter_standin.h). Extensions become
// "*.ext"; the groups image/*, audio/*, video/* and text/* and a few common
// MIME types become their usual extensions.
#include "lib/windows/standin/sdfilter_standin.h"

#include <cstring>

namespace sdfilter {

static void add(rt::RtBuf* pats, const char* p) {
  if (pats->len) rt::buf_push(pats, ';');
  rt::buf_push_bytes(pats, p, strlen(p));
}

void accept_to_filters(const uint8_t* a, uint64_t n, rt::RtBuf* out) {
  static const struct {
    const char* mime;
    const char* pats;
  } kTypes[] = {
      {"image/*", "*.png;*.jpg;*.jpeg;*.gif;*.webp;*.bmp;*.svg;*.avif;*.ico"},
      {"audio/*", "*.mp3;*.ogg;*.wav;*.flac;*.aac;*.m4a;*.opus"},
      {"video/*", "*.mp4;*.webm;*.ogv;*.mkv"},
      {"text/*", "*.txt;*.html;*.htm;*.css;*.csv;*.md"},
      {"image/png", "*.png"},
      {"image/jpeg", "*.jpg;*.jpeg"},
      {"text/plain", "*.txt"},
      {"application/pdf", "*.pdf"},
  };
  rt::RtBuf pats;
  rt::buf_new(&pats);
  uint64_t i = 0;
  while (i < n) {
    while (i < n && (a[i] == ',' || a[i] == ' ')) ++i;
    uint64_t s = i;
    while (i < n && a[i] != ',') ++i;
    uint64_t e = i;
    while (e > s && a[e - 1] == ' ') --e;
    if (e == s) continue;
    if (a[s] == '.') {
      rt::RtBuf p;
      rt::buf_new(&p);
      rt::buf_push(&p, '*');
      for (uint64_t k = s; k < e; ++k) {
        uint8_t c = a[k];
        if (c == '|' || c == ';') continue;
        rt::buf_push(&p, (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c);
      }
      rt::buf_push(&p, 0);
      add(&pats, reinterpret_cast<const char*>(p.data));
      rt::buf_free(&p);
      continue;
    }
    for (const auto& t : kTypes) {
      if (strlen(t.mime) == e - s && memcmp(t.mime, a + s, e - s) == 0) add(&pats, t.pats);
    }
  }
  if (pats.len) {
    rt::buf_push_bytes(out, "Erlaubte Dateien|", 17);
    rt::buf_push_bytes(out, pats.data, pats.len);
    rt::buf_push(out, '|');
  }
  rt::buf_push_bytes(out, "Alle Dateien|*", 14);
  rt::buf_free(&pats);
}

}  // namespace sdfilter
