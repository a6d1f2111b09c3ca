// The token sink: current token, character runs, parse errors with line and
// column, and the three output modes (token records, JSON lines, counting).
#include "html/tokenizer/tokens.h"

#include <bit>
#include <cstring>

#include "html/tokenizer/tokens_internal.h"
#include "lib/gc/rt.h"

static_assert(std::endian::native == std::endian::little,
              "token records copy code points as little-endian words");

namespace tokens {

namespace {

// Appends one byte to `out`; dropped when the buffer cannot grow.
inline void put_byte(Sink* s, uint8_t b) { mem::buf_push(&s->out, b); }

void put_bytes(Sink* s, const char* text) {
  for (; *text; text++) put_byte(s, static_cast<uint8_t>(*text));
}

// Makes room for n more bytes in `out`; false when it cannot grow.
bool reserve(Sink* s, uint64_t n) {
  MemBuf* o = &s->out;
  if (o->cap - o->len >= n) return true;
  mem::buf_grow(o, o->len + n);
  return o->cap - o->len >= n;
}

inline void store_u32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Writes a record header into reserved room and returns the byte after it.
inline uint8_t* store_header(uint8_t* p, uint32_t kind, uint32_t flags, uint64_t pos, uint32_t count) {
  store_u32(p, kind);
  store_u32(p + 4, flags);
  store_u32(p + 8, static_cast<uint32_t>(pos));
  store_u32(p + 12, count);
  return p + 16;
}

// Writes a chain into reserved room and returns the byte after it.
inline uint8_t* store_chain(uint8_t* p, const CpBuf* b) {
  store_u32(p, static_cast<uint32_t>(b->len));
  if (b->len) std::memcpy(p + 4, b->data, b->len * 4);
  return p + 4 + b->len * 4;
}

void empty_sink(Sink* s) { std::memset(s, 0, sizeof(Sink)); }

void reset_line_cache(Sink* s) {
  s->err_scan = 0;
  s->err_line = 1;
  s->err_line_start = 0;
  s->err_units = 0;
  s->err_bmp_only = 1;
}

// Entity table block size (owned by html/entities; released with the sink).
constexpr uint64_t kEntityBlock = 0xC000;

// Start tag bookkeeping shared by every mode.
void remember_start_tag(Sink* s) { mem::cp_copy_from(&s->last_start_tag, &s->name); }

void json_token(Sink* s);

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

Sink* sink_new(Sink* s) {
  empty_sink(s);
  s->first = 1;
  s->err_line = 1;
  s->err_bmp_only = 1;
  return s;
}

void sink_init(Sink* s) {
  uint8_t count_mode = s->count_mode, tree_mode = s->tree_mode, paused = s->paused;
  uint64_t token_count = s->token_count, out_mark = s->out_mark, pause_pos = s->pause_pos;
  sink_new(s);
  s->count_mode = count_mode, s->tree_mode = tree_mode, s->paused = paused;
  s->token_count = token_count, s->out_mark = out_mark, s->pause_pos = pause_pos;
  // heap_alloc gives zero-filled memory: every slot starts empty. Without a
  // pool every attribute is refused.
  s->attrs = static_cast<AttrSlot*>(mem::heap_alloc(kAttrSlots * sizeof(AttrSlot)));
}

void sink_free(Sink* s) {
  if (s->attrs) {
    for (uint64_t i = 0; i < kAttrSlots; i++) {
      mem::cp_free(&s->attrs[i].name);
      mem::cp_free(&s->attrs[i].value);
    }
    mem::heap_free(s->attrs, kAttrSlots * sizeof(AttrSlot));
    s->attrs = nullptr;
  }
  mem::buf_free(&s->out);
  mem::cp_free(&s->chars);
  mem::cp_free(&s->name);
  mem::cp_free(&s->comment);
  mem::cp_free(&s->pubid);
  mem::cp_free(&s->sysid);
  mem::cp_free(&s->pi);
  mem::cp_free(&s->last_start_tag);
  mem::cp_free(&s->errors);
  // The named reference table belongs to this sink alone.
  if (s->entity_table) {
    rt::heap_free(s->entity_table, kEntityBlock);
    s->entity_table = nullptr;
  }
}

void sink_begin(Sink* s) {
  s->chars.len = 0;
  s->errors.len = 0;
  reset_line_cache(s);
  s->attr_was_duplicate = 0;
  s->first = 1;
  s->kind = 0;
  s->attr_count = 0;
  s->attr_refused = 0;
  s->out_mark = s->out.len;
  s->pos = 0;
  s->aborted = 0;
  s->paused = 0;
  s->pause_pos = 0;
  if (!s->count_mode && !s->tree_mode) put_byte(s, '[');
}

void sink_end(Sink* s) {
  sink_flush_chars(s);
  if (s->count_mode || s->tree_mode) {
    s->errors.len = 0;
    return;
  }
  put_byte(s, ']');
  put_byte(s, '\t');
  out_error_list(s);
  put_byte(s, '\n');
  if (s->out.len > 65536) sink_flush_out(s);
}

void sink_abort(Sink* s) {
  if (s->out_mark <= s->out.len) s->out.len = s->out_mark;
  s->chars.len = 0;
  s->kind = 0;
  if (s->tree_mode) {
    s->aborted = 1;
  } else if (!s->count_mode) {
    put_bytes(s, "[\"NICHT-UNTERSTUETZT\"]\t[]\n");
  }
  s->errors.len = 0;
}

void sink_flush_out(Sink* s) {
  uint64_t done = 0;
  while (done < s->out.len) {
    int64_t r = rt::win_syscall(rt::SYS_write, 1, reinterpret_cast<uint64_t>(s->out.data + done),
                                s->out.len - done);
    if (r <= 0) break;
    done += static_cast<uint64_t>(r);
  }
  s->out.len = 0;
}

// ---------------------------------------------------------------------------
// The current token
// ---------------------------------------------------------------------------

void tok_start(Sink* s, uint32_t kind) {
  s->kind = kind;
  s->name.len = 0;
  s->comment.len = 0;
  s->pubid.len = 0;
  s->sysid.len = 0;
  s->pubid_set = 0, s->sysid_set = 0, s->name_set = 0;
  s->force_quirks = 0, s->self_closing = 0;
  s->attr_count = 0;
  s->attr_refused = 0;
  s->pi_open = 0, s->pi_ok = 0;
}

void tok_attr_start(Sink* s) {
  if (s->attr_count >= kAttrSlots || !s->attrs) {
    s->attr_refused = 1;
    return;
  }
  AttrSlot* a = &s->attrs[s->attr_count];
  a->name.len = 0;
  a->value.len = 0;
  a->duplicate = 0;
  s->attr_count++;
  s->attr_refused = 0;
}

void tok_attr_finish(Sink* s) {
  s->attr_was_duplicate = 0;
  if (s->attr_refused || s->attr_count < 2) return;
  AttrSlot* cur = &s->attrs[s->attr_count - 1];
  for (uint64_t i = 0; i + 1 < s->attr_count; i++) {
    AttrSlot* a = &s->attrs[i];
    if (a->duplicate) continue;
    if (mem::cp_eq_cp(&a->name, &cur->name)) {
      cur->duplicate = 1;
      s->attr_was_duplicate = 1;
      return;
    }
  }
}

AttrSlot* attr_ptr(Sink* s, uint64_t index) {
  if (index >= kAttrSlots || !s->attrs) return nullptr;
  return &s->attrs[index];
}

// ---------------------------------------------------------------------------
// Characters and emission
// ---------------------------------------------------------------------------

void sink_flush_chars(Sink* s) {
  if (s->chars.len == 0) return;
  if (s->count_mode) {
    s->token_count++;
  } else if (s->tree_mode) {
    uint64_t size = 20 + s->chars.len * 4;
    if (reserve(s, size)) {
      uint8_t* p = store_header(s->out.data + s->out.len, kCharacters, 0, s->pos, 0);
      store_chain(p, &s->chars);
      s->out.len += size;
    }
  } else {
    comma_if_needed(s);
    put_byte(s, '[');
    out_word(s, 'C', 'h', 'a', 'r', 'a', 'c', 't', 'e', 'r');
    put_byte(s, ',');
    out_json_cpbuf_text(s, &s->chars);
    put_byte(s, ']');
  }
  s->chars.len = 0;
}

void tok_emit(Sink* s) {
  sink_flush_chars(s);
  if (s->kind == 0) return;
  if (s->count_mode) {
    s->token_count++;
    if (s->kind == kStartTag) remember_start_tag(s);
    s->kind = 0;
    return;
  }
  if (s->tree_mode) {
    tb_emit(s);
    return;
  }
  comma_if_needed(s);
  json_token(s);
  if (s->kind == kStartTag) remember_start_tag(s);
  s->kind = 0;
}

// ---------------------------------------------------------------------------
// Parse errors
// ---------------------------------------------------------------------------

void sink_error_at(Sink* s, uint32_t code, const CpBuf* input, uint64_t position) {
  if (position < s->err_line_start) reset_line_cache(s);
  const uint32_t* d = input->data;
  uint64_t n = input->len;
  // The cache in locals for the forward scan.
  uint64_t scan = s->err_scan, line_start = s->err_line_start;
  uint32_t line = s->err_line, units = s->err_units;
  uint8_t bmp_only = s->err_bmp_only;
  for (; scan < position; scan++) {
    uint32_t c = scan < n ? d[scan] : 0;
    if (c == 0x0A) {
      line++;
      line_start = scan + 1;
      units = 0;
      bmp_only = 1;
    } else if (c > 0xFFFF) {
      units += 2;
      bmp_only = 0;
    } else {
      units += 1;
    }
  }
  s->err_scan = scan, s->err_line_start = line_start;
  s->err_line = line, s->err_units = units, s->err_bmp_only = bmp_only;
  uint64_t column;
  if (position == scan) {
    column = uint64_t{units} + 1;
  } else if (bmp_only) {
    column = position - line_start + 1;
  } else {
    column = 1;
    for (uint64_t i = line_start; i < position; i++) column += (i < n && d[i] > 0xFFFF) ? 2 : 1;
  }
  sink_error(s, code, line, static_cast<uint32_t>(column));
}

void sink_error(Sink* s, uint32_t code, uint32_t line, uint32_t column) {
  cp_put(&s->errors, code);
  cp_put(&s->errors, line);
  cp_put(&s->errors, column);
}

// ---------------------------------------------------------------------------
// Pausing names
// ---------------------------------------------------------------------------

bool name_is(const CpBuf* b, const char* bytes, uint64_t n) {
  if (b->len != n) return false;
  for (uint64_t i = 0; i < n; i++)
    if (b->data[i] != static_cast<uint8_t>(bytes[i])) return false;
  return true;
}

bool pause_name(const CpBuf* name) {
  if (name->len < 3 || name->len > 9) return false;
  struct Word {
    const char* text;
    uint64_t n;
  };
  static const Word kNames[] = {{"script", 6},  {"style", 5},    {"textarea", 8}, {"title", 5},
                                {"xmp", 3},     {"iframe", 6},   {"noembed", 7},  {"noframes", 8},
                                {"plaintext", 9}, {"noscript", 8}};
  for (const Word& w : kNames)
    if (w.n == name->len && name_is(name, w.text, w.n)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Token records
// ---------------------------------------------------------------------------

void tb_u32(Sink* s, uint32_t v) {
  for (int i = 0; i < 4; i++) put_byte(s, static_cast<uint8_t>(v >> (8 * i)));
}

void tb_chain(Sink* s, const CpBuf* b) {
  tb_u32(s, static_cast<uint32_t>(b->len));
  for (uint64_t i = 0; i < b->len; i++) tb_u32(s, b->data[i]);
}

void tb_header(Sink* s, uint32_t kind, uint32_t flags, uint32_t count) {
  tb_u32(s, kind);
  tb_u32(s, flags);
  tb_u32(s, static_cast<uint32_t>(s->pos));
  tb_u32(s, count);
}

// Appends the current token as one record. The record is written whole or,
// when `out` cannot grow, not at all, so a reader never meets half a record.
void tb_emit(Sink* s) {
  uint32_t kind = s->kind, flags = 0, count = 0;
  uint64_t size = 16;
  const CpBuf* chain0 = &s->name;
  switch (kind) {
    case kStartTag:
      flags = s->self_closing ? 1 : 0;
      size += 4 + s->name.len * 4;
      for (uint64_t i = 0; i < s->attr_count; i++) {
        const AttrSlot* a = &s->attrs[i];
        if (a->duplicate) continue;
        count++;
        size += 8 + (a->name.len + a->value.len) * 4;
      }
      break;
    case kEndTag:
      size += 4 + s->name.len * 4;
      break;
    case kComment:
      if (s->pi_open && s->pi_ok) {
        flags = 32;
        chain0 = &s->pi;
      } else {
        chain0 = &s->comment;
      }
      size += 4 + chain0->len * 4;
      break;
    default:
      kind = kDoctype;
      flags = (s->force_quirks ? 2 : 0) | (s->name_set ? 4 : 0) | (s->pubid_set ? 8 : 0) |
              (s->sysid_set ? 16 : 0);
      size += 12 + (s->name.len + s->pubid.len + s->sysid.len) * 4;
      break;
  }
  if (reserve(s, size)) {
    uint8_t* p = store_header(s->out.data + s->out.len, kind, flags, s->pos, count);
    p = store_chain(p, chain0);
    if (kind == kStartTag) {
      for (uint64_t i = 0; i < s->attr_count; i++) {
        const AttrSlot* a = &s->attrs[i];
        if (a->duplicate) continue;
        p = store_chain(p, &a->name);
        p = store_chain(p, &a->value);
      }
    } else if (kind == kDoctype) {
      p = store_chain(p, &s->pubid);
      p = store_chain(p, &s->sysid);
    }
    s->out.len += size;
  }
  if (kind == kStartTag) {
    remember_start_tag(s);
    if (pause_name(&s->name)) {
      s->paused = 1;
      s->pause_pos = s->pos;
    }
  }
  s->kind = 0;
}

// ---------------------------------------------------------------------------
// JSON text
// ---------------------------------------------------------------------------

uint8_t hex_digit(uint32_t v) { return static_cast<uint8_t>(v < 10 ? '0' + v : 'a' + (v - 10)); }

void out_ascii(Sink* s, uint32_t c) { put_byte(s, static_cast<uint8_t>(c)); }

void out_u16_escape(Sink* s, uint32_t v) {
  put_byte(s, '\\');
  put_byte(s, 'u');
  for (int shift = 12; shift >= 0; shift -= 4) put_byte(s, hex_digit((v >> shift) & 0xF));
}

void out_json_cp(Sink* s, uint32_t c) {
  if (c == 0x22 || c == 0x5C) {
    put_byte(s, '\\');
    put_byte(s, static_cast<uint8_t>(c));
  } else if (c >= 0x20 && c <= 0x7E) {
    put_byte(s, static_cast<uint8_t>(c));
  } else if (c <= 0xFFFF) {
    out_u16_escape(s, c);
  } else {
    out_u16_escape(s, 0xD800 + ((c - 0x10000) >> 10));
    out_u16_escape(s, 0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

void out_json_cpbuf(Sink* s, const CpBuf* b) {
  put_byte(s, '"');
  for (uint64_t i = 0; i < b->len; i++) out_json_cp(s, b->data[i]);
  put_byte(s, '"');
}

uint32_t xml_cp(uint32_t c) {
  if (c == 0x0C) return 0x20;
  if (c < 0x20 && c != 0x09 && c != 0x0A) return 0xFFFD;
  if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;
  if ((c & 0xFFFF) == 0xFFFE || (c & 0xFFFF) == 0xFFFF) return 0xFFFD;
  return c;
}

void out_json_cpbuf_text(Sink* s, const CpBuf* b) {
  if (!s->xml_mode) {
    out_json_cpbuf(s, b);
    return;
  }
  put_byte(s, '"');
  for (uint64_t i = 0; i < b->len; i++) out_json_cp(s, xml_cp(b->data[i]));
  put_byte(s, '"');
}

void out_json_comment(Sink* s, const CpBuf* b) {
  if (!s->xml_mode) {
    out_json_cpbuf(s, b);
    return;
  }
  put_byte(s, '"');
  uint32_t prev = 0;
  for (uint64_t i = 0; i < b->len; i++) {
    uint32_t c = xml_cp(b->data[i]);
    if (c == '-' && prev == '-') put_byte(s, ' ');
    out_json_cp(s, c);
    prev = c;
  }
  if (prev == '-') put_byte(s, ' ');
  put_byte(s, '"');
}

void out_word(Sink* s, uint8_t l1, uint8_t l2, uint8_t l3, uint8_t l4, uint8_t l5, uint8_t l6,
              uint8_t l7, uint8_t l8, uint8_t l9) {
  const uint8_t letters[9] = {l1, l2, l3, l4, l5, l6, l7, l8, l9};
  put_byte(s, '"');
  for (uint8_t l : letters)
    if (l) put_byte(s, l);
  put_byte(s, '"');
}

void out_null(Sink* s) { put_bytes(s, "null"); }

void out_bool(Sink* s, uint8_t f) { put_bytes(s, f ? "true" : "false"); }

void out_error_name(Sink* s, uint32_t code) {
  put_byte(s, '"');
  for (uint32_t i = 0; i < 8; i++) {
    uint64_t chunk = error_codes::name_chunk(code, i);
    if (chunk == 0) break;
    for (int b = 0; b < 8; b++) {
      uint8_t byte = static_cast<uint8_t>(chunk >> (8 * b));
      if (byte == 0) break;
      put_byte(s, byte);
    }
  }
  put_byte(s, '"');
}

void out_error_list(Sink* s) {
  put_byte(s, '[');
  uint64_t groups = s->errors.len / 3;
  for (uint64_t g = 0; g < groups; g++) {
    const uint32_t* e = s->errors.data + 3 * g;
    if (g) put_byte(s, ',');
    put_byte(s, '{');
    out_word(s, 'c', 'o', 'd', 'e');
    put_byte(s, ':');
    out_error_name(s, e[0]);
    put_byte(s, ',');
    out_word(s, 'l', 'i', 'n', 'e');
    put_byte(s, ':');
    mem::buf_push_dec(&s->out, e[1]);
    put_byte(s, ',');
    out_word(s, 'c', 'o', 'l');
    put_byte(s, ':');
    mem::buf_push_dec(&s->out, e[2]);
    put_byte(s, '}');
  }
  put_byte(s, ']');
}

void comma_if_needed(Sink* s) {
  if (s->first)
    s->first = 0;
  else
    put_byte(s, ',');
}

namespace {

// The current token as one JSON array (the comma before it is written by
// the caller).
void json_token(Sink* s) {
  put_byte(s, '[');
  switch (s->kind) {
    case kStartTag:
      out_word(s, 'S', 't', 'a', 'r', 't', 'T', 'a', 'g');
      put_byte(s, ',');
      out_json_cpbuf(s, &s->name);
      put_byte(s, ',');
      put_byte(s, '{');
      {
        bool any = false;
        for (uint64_t i = 0; i < s->attr_count; i++) {
          const AttrSlot* a = &s->attrs[i];
          if (a->duplicate) continue;
          if (any) put_byte(s, ',');
          any = true;
          out_json_cpbuf(s, &a->name);
          put_byte(s, ':');
          out_json_cpbuf_text(s, &a->value);
        }
      }
      put_byte(s, '}');
      if (s->self_closing) {
        put_byte(s, ',');
        out_bool(s, 1);
      }
      break;
    case kEndTag:
      out_word(s, 'E', 'n', 'd', 'T', 'a', 'g');
      put_byte(s, ',');
      out_json_cpbuf(s, &s->name);
      break;
    case kComment:
      out_word(s, 'C', 'o', 'm', 'm', 'e', 'n', 't');
      put_byte(s, ',');
      out_json_comment(s, &s->comment);
      break;
    default:
      out_word(s, 'D', 'O', 'C', 'T', 'Y', 'P', 'E');
      put_byte(s, ',');
      if (s->name_set) out_json_cpbuf(s, &s->name); else out_null(s);
      put_byte(s, ',');
      if (s->pubid_set) out_json_cpbuf(s, &s->pubid); else out_null(s);
      put_byte(s, ',');
      if (s->sysid_set) out_json_cpbuf(s, &s->sysid); else out_null(s);
      put_byte(s, ',');
      out_bool(s, s->force_quirks ? 0 : 1);
      break;
  }
  put_byte(s, ']');
}

}  // namespace

}  // namespace tokens

// ---------------------------------------------------------------------------
// Parse-error names
// ---------------------------------------------------------------------------

namespace error_codes {

namespace {

const char* const kErrorNames[49] = {
    nullptr,
    "abrupt-closing-of-empty-comment",
    "abrupt-doctype-public-identifier",
    "abrupt-doctype-system-identifier",
    "absence-of-digits-in-numeric-character-reference",
    "cdata-in-html-content",
    "character-reference-outside-unicode-range",
    "control-character-in-input-stream",
    "control-character-reference",
    "duplicate-attribute",
    "end-tag-with-attributes",
    "end-tag-with-trailing-solidus",
    "eof-before-tag-name",
    "eof-in-cdata",
    "eof-in-comment",
    "eof-in-doctype",
    "eof-in-script-html-comment-like-text",
    "eof-in-tag",
    "incorrectly-closed-comment",
    "incorrectly-opened-comment",
    "invalid-character-sequence-after-doctype-name",
    "invalid-first-character-of-tag-name",
    "missing-attribute-value",
    "missing-doctype-name",
    "missing-doctype-public-identifier",
    "missing-doctype-system-identifier",
    "missing-end-tag-name",
    "missing-quote-before-doctype-public-identifier",
    "missing-quote-before-doctype-system-identifier",
    "missing-semicolon-after-character-reference",
    "missing-whitespace-after-doctype-public-keyword",
    "missing-whitespace-after-doctype-system-keyword",
    "missing-whitespace-before-doctype-name",
    "missing-whitespace-between-attributes",
    "missing-whitespace-between-doctype-public-and-system-identifiers",
    "nested-comment",
    "noncharacter-character-reference",
    "noncharacter-in-input-stream",
    "null-character-reference",
    "surrogate-character-reference",
    "surrogate-in-input-stream",
    "unexpected-character-after-doctype-system-identifier",
    "unexpected-character-in-attribute-name",
    "unexpected-character-in-unquoted-attribute-value",
    "unexpected-equals-sign-before-attribute-name",
    "unexpected-null-character",
    "unexpected-question-mark-instead-of-tag-name",
    "unexpected-solidus-in-tag",
    "unknown-named-character-reference",
};

}  // namespace

uint64_t name_chunk(uint32_t code, uint32_t i) {
  if (code == 0 || code > 48 || i >= 8) return 0;
  const char* name = kErrorNames[code];
  uint64_t n = std::strlen(name);
  uint64_t start = uint64_t{i} * 8;
  if (start >= n) return 0;
  uint64_t chunk = 0;
  for (uint64_t b = 0; b < 8 && start + b < n; b++)
    chunk |= uint64_t{static_cast<uint8_t>(name[start + b])} << (8 * b);
  return chunk;
}

}  // namespace error_codes
