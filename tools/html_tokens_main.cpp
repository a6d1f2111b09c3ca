// html-tokens: tokenizer test driver. Reads standard input line by line,
// each line one JSON string holding a document (\u escapes allowed, lone
// surrogates kept), tokenizes it with the token sink in JSON mode and writes
// the sink's line for it to standard output.
//
//   html-tokens [--state=N] [--last-start-tag=NAME]
//
// N is the tokenizer mode (0 Data, 1 PLAINTEXT, 2 RCDATA, 3 RAWTEXT,
// 4 script data, 5 CDATA section); NAME is put into the sink's last start
// tag before every document. Line breaks inside a document are normalised
// (CR LF and CR become LF) as the page decoder does before tokenizing. A line
// that is not a JSON string gets the sink's unsupported line; so does a line
// whose tokenizing fails, which is also reported on standard error with the
// tokenizer's result code and its meaning.
#include "std/text/mem.h"
#include "html/tokenizer/tokenizer.h"
#include "html/tokenizer/tokens.h"
#include "lib/gc/heap.h"
#include "lib/gc/rt.h"

namespace {

void say(const char* text) {
  rt::win_syscall(rt::SYS_write, 2, reinterpret_cast<uint64_t>(text), rt::c_length(text));
}

bool starts_with(const char* s, const char* prefix) {
  for (; *prefix; s++, prefix++)
    if (*s != *prefix) return false;
  return true;
}

// Decodes one UTF-8 sequence at p (n bytes left); U+FFFD for a malformed one.
uint32_t utf8_at(const uint8_t* p, uint64_t n, uint64_t* used) {
  uint8_t b = p[0];
  uint32_t extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
  if (b < 0x80 || extra == 0) {
    *used = 1;
    return b < 0x80 ? b : 0xFFFD;
  }
  uint32_t cp = b & (0x3F >> extra);
  for (uint32_t k = 1; k <= extra; k++) {
    if (k >= n || (p[k] & 0xC0) != 0x80) {
      *used = k;
      return 0xFFFD;
    }
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  *used = extra + 1;
  uint32_t min = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

int hex(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at p, or -1.
int32_t hex4(const uint8_t* p, uint64_t n) {
  if (n < 4) return -1;
  int32_t v = 0;
  for (int k = 0; k < 4; k++) {
    int d = hex(p[k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

void put(mem::CpBuf* b, uint32_t c) { tokens::cp_put(b, c); }

// Parses a line holding one JSON string into code points; false when the line
// is not exactly one string (surrounding blanks allowed).
bool parse_line(const uint8_t* p, uint64_t n, mem::CpBuf* out) {
  out->len = 0;
  uint64_t i = 0;
  while (i < n && (p[i] == ' ' || p[i] == '\t')) i++;
  if (i >= n || p[i] != '"') return false;
  i++;
  bool closed = false;
  while (i < n) {
    uint8_t c = p[i];
    if (c == '"') {
      closed = true;
      i++;
      break;
    }
    if (c != '\\') {
      uint64_t used;
      put(out, utf8_at(p + i, n - i, &used));
      i += used;
      continue;
    }
    if (i + 1 >= n) return false;
    uint8_t e = p[i + 1];
    i += 2;
    switch (e) {
      case '"': put(out, '"'); break;
      case '\\': put(out, '\\'); break;
      case '/': put(out, '/'); break;
      case 'b': put(out, 0x08); break;
      case 'f': put(out, 0x0C); break;
      case 'n': put(out, 0x0A); break;
      case 'r': put(out, 0x0D); break;
      case 't': put(out, 0x09); break;
      case 'u': {
        int32_t v = hex4(p + i, n - i);
        if (v < 0) return false;
        i += 4;
        uint32_t cp = static_cast<uint32_t>(v);
        // A high surrogate directly followed by an escaped low one is a pair.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 <= n && p[i] == '\\' && p[i + 1] == 'u') {
          int32_t lo = hex4(p + i + 2, n - i - 2);
          if (lo >= 0xDC00 && lo <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(lo) - 0xDC00);
            i += 6;
          }
        }
        put(out, cp);
        break;
      }
      default: return false;
    }
  }
  if (!closed) return false;
  while (i < n && (p[i] == ' ' || p[i] == '\t')) i++;
  return i == n;
}

// CR LF and CR become LF.
void normalise_newlines(mem::CpBuf* b) {
  uint64_t w = 0;
  for (uint64_t r = 0; r < b->len; r++) {
    uint32_t c = b->data[r];
    if (c == 0x0D) {
      if (r + 1 < b->len && b->data[r + 1] == 0x0A) r++;
      c = 0x0A;
    }
    b->data[w++] = c;
  }
  b->len = w;
}

struct Driver {
  tokens::Sink sink;
  uint32_t mode = 0;
  mem::CpBuf last = {nullptr, 0, 0};
  mem::CpBuf doc = {nullptr, 0, 0};

  uint64_t line_number = 0;

  void line(const uint8_t* p, uint64_t n) {
    ++line_number;
    if (n && p[n - 1] == '\r') n--;
    tokens::sink_set_last_start_tag_cp(&sink, &last);
    tokens::sink_begin(&sink);
    if (!parse_line(p, n, &doc)) {
      tokens::sink_abort(&sink);
      return;
    }
    normalise_newlines(&doc);
    uint64_t result = tokenizer::tokenize(&doc, mode, &sink);
    if (result == 1) {
      tokens::sink_end(&sink);
    } else {
      tokens::sink_abort(&sink);
      failed(result);
    }
  }

  // "html-tokens: line N: tokenize failed: CODE (MEANING)" on standard error.
  void failed(uint64_t result) {
    mem::MemBuf msg = {nullptr, 0, 0};
    const char* head = "html-tokens: line ";
    const char* text = ": tokenize failed: ";
    const char* why = " (a character reference could not be resolved)\n";
    mem::buf_push_bytes(&msg, head, rt::c_length(head));
    mem::buf_push_dec(&msg, line_number);
    mem::buf_push_bytes(&msg, text, rt::c_length(text));
    mem::buf_push_dec(&msg, result);
    mem::buf_push_bytes(&msg, why, rt::c_length(why));
    mem::buf_flush(&msg, 2);
    mem::buf_free(&msg);
  }
};

}  // namespace

int main(int argc, char** argv) {
  rt::gc_init();
  Driver d;
  tokens::sink_new(&d.sink);
  tokens::sink_init(&d.sink);
  for (int a = 1; a < argc; a++) {
    const char* arg = argv[a];
    if (starts_with(arg, "--state=")) {
      uint32_t v = 0;
      const char* q = arg + 8;
      if (!*q) {
        say("html-tokens: --state needs a number\n");
        return 2;
      }
      for (; *q; q++) {
        if (*q < '0' || *q > '9' || v > 100000000) {
          say("html-tokens: --state needs a number\n");
          return 2;
        }
        v = v * 10 + static_cast<uint32_t>(*q - '0');
      }
      d.mode = v;
    } else if (starts_with(arg, "--last-start-tag=")) {
      const uint8_t* q = reinterpret_cast<const uint8_t*>(arg + 17);
      uint64_t n = rt::c_length(arg + 17);
      d.last.len = 0;
      for (uint64_t i = 0; i < n;) {
        uint64_t used;
        put(&d.last, utf8_at(q + i, n - i, &used));
        i += used;
      }
    } else {
      say("usage: html-tokens [--state=N] [--last-start-tag=NAME] < lines\n");
      return 2;
    }
  }

  // Standard input in chunks; every complete line is tokenized as it comes,
  // and the output is flushed whenever the input is drained.
  mem::MemBuf in = {nullptr, 0, 0};
  uint64_t start = 0;
  for (;;) {
    if (in.cap - in.len < 65536) {
      mem::buf_grow(&in, in.len + 65536);
      if (in.cap - in.len < 65536) {
        say("html-tokens: out of memory\n");
        return 1;
      }
    }
    int64_t r = rt::win_syscall(rt::SYS_read, 0, reinterpret_cast<uint64_t>(in.data + in.len), 65536);
    if (r < 0 && r == -4) continue;  // interrupted
    if (r <= 0) break;
    uint64_t scan = in.len;
    in.len += static_cast<uint64_t>(r);
    for (uint64_t i = scan; i < in.len; i++) {
      if (in.data[i] != '\n') continue;
      d.line(in.data + start, i - start);
      start = i + 1;
    }
    // Keep only the unfinished line. Nothing moves while no line ended in
    // this chunk, so a long line costs its length once, not once per chunk.
    if (start > 0) {
      uint64_t rest = in.len - start;
      for (uint64_t i = 0; i < rest; i++) in.data[i] = in.data[start + i];
      in.len = rest;
      start = 0;
    }
    tokens::sink_flush_out(&d.sink);
  }
  if (in.len > 0) d.line(in.data, in.len);
  tokens::sink_flush_out(&d.sink);
  mem::buf_free(&in);
  mem::cp_free(&d.doc);
  mem::cp_free(&d.last);
  tokens::sink_free(&d.sink);
  return 0;
}
