// CSS imports and url() absolutising (see imports.h).
#include "browser/host/fetch/imports.h"

#include <cstring>

#include "browser/host/base/helpers.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/vorrang/vorrang.h"
#include "net/http/client.h"
#include "net/http/fetch.h"
#include "net/http/resp.h"
#include "net/url/url.h"

namespace tavrel_app {

namespace {

bool alpha(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

bool quote(uint8_t c) {
  return c == '"' || c == '\'';
}

// The position after the parenthesis that closes the one at pos (at most
// limit).
uint64_t skip_balanced(const uint8_t* t, uint64_t pos, uint64_t limit) {
  uint64_t depth = 0;
  for (uint64_t i = pos; i < limit; ++i) {
    if (t[i] == '(') {
      ++depth;
    } else if (t[i] == ')') {
      if (depth <= 1) return i + 1;
      --depth;
    }
  }
  return limit;
}

// Fetches one imported sheet and appends it (with its own imports).
void import_one(http::HttpClient* c, mem::MemBuf* sheets, const uint8_t* a, uint64_t an,
                const url::Url* sheet_address, FetchedList* list, uint32_t depth) {
  url::Url u;
  url::url_new(&u);
  if (!url::url_parse_rel(sheet_address, a, an, &u)) return;
  rt::RtBuf w{};
  url::url_write(&u, &w);
  if (already_fetched(list, w.data, w.len)) {
    rt::buf_free(&w);
    return;
  }
  remember(list, w.data, w.len);
  http::HttpResp r;
  http::resp_new(&r);
  http::resp_reset(&r);
  vorrang::vorrang_atem();
  uint64_t t0 = micros();
  bool success = http::ok(http::http_get(c, w.data, w.len, &r));
  devcon::net_note_str(success ? r.status : 0, "GET", t0, success ? r.body.len : 0, "stylesheet",
                       w.data, w.len);
  if (success && r.status == 200)
    append_sheet(c, sheets, r.body.data, r.body.len, &u, list, depth + 1);
  http::resp_free(&r);
  rt::buf_free(&w);
}

}  // namespace

uint64_t css_skip_space(const uint8_t* t, uint64_t n, uint64_t pos) {
  while (pos < n) {
    if (is_whitespace(t[pos])) {
      ++pos;
    } else if (t[pos] == '/' && pos + 1 < n && t[pos + 1] == '*') {
      uint64_t j = pos + 2;
      while (j + 1 < n && !(t[j] == '*' && t[j + 1] == '/')) ++j;
      if (j + 1 >= n) return n;
      pos = j + 2;
    } else {
      return pos;
    }
  }
  return n;
}

bool css_is_url_scheme(const uint8_t* ref, uint64_t n) {
  if (n == 0 || !alpha(ref[0])) return false;
  for (uint64_t i = 1; i < n; ++i) {
    uint8_t ch = ref[i];
    if (ch == ':') return true;
    if (!alpha(ch) && !digit(ch) && ch != '+' && ch != '-' && ch != '.') return false;
  }
  return false;
}

void css_imports(http::HttpClient* c, mem::MemBuf* sheets, const uint8_t* t, uint64_t n,
                 const url::Url* sheet_address, FetchedList* list, uint32_t depth) {
  uint64_t pos = css_skip_space(t, n, 0);
  uint64_t rules = 0;
  while (pos < n && rules < kLeadingRules) {
    if (t[pos] != '@') return;
    if (word_at(t, pos, n, "@charset", 8) || word_at(t, pos, n, "@layer", 6)) {
      uint64_t j = pos;
      while (j < n && t[j] != ';' && t[j] != '{') ++j;
      if (j >= n || t[j] == '{') return;
      pos = css_skip_space(t, n, j + 1);
      ++rules;
      continue;
    }
    if (!word_at(t, pos, n, "@import", 7)) return;
    uint64_t p = css_skip_space(t, n, pos + 7);
    uint64_t as = 0, ae = 0, after = 0;
    if (word_at(t, p, n, "url(", 4)) {
      uint64_t q = css_skip_space(t, n, p + 4);
      if (q < n && quote(t[q])) {
        as = q + 1;
        ae = as;
        while (ae < n && t[ae] != t[q]) ++ae;
        after = ae < n ? ae + 1 : n;
      } else {
        as = q;
        ae = q;
        while (ae < n && t[ae] > 32 && t[ae] != ')') ++ae;
        after = ae;
      }
      after = css_skip_space(t, n, after);
      if (after < n && t[after] == ')') ++after;
    } else if (p < n && quote(t[p])) {
      as = p + 1;
      ae = as;
      while (ae < n && t[ae] != t[p]) ++ae;
      after = ae < n ? ae + 1 : n;
    } else {
      return;
    }
    // The rule ends at the first ";" outside parentheses.
    uint64_t end = after;
    uint64_t parens = 0;
    while (end < n) {
      if (t[end] == '(') {
        ++parens;
      } else if (t[end] == ')') {
        if (parens > 0) --parens;
      } else if (t[end] == ';' && parens == 0) {
        break;
      }
      ++end;
    }
    uint64_t next = end < n ? css_skip_space(t, n, end + 1) : n;
    // Conditions: layer(...) and supports(...) are skipped, not evaluated.
    uint64_t m = css_skip_space(t, end, after);
    for (int k = 0; k < 2; ++k) {
      if (word_at(t, m, end, "layer(", 6)) {
        m = css_skip_space(t, end, skip_balanced(t, m + 5, end));
      }
      if (word_at(t, m, end, "supports(", 9)) {
        m = css_skip_space(t, end, skip_balanced(t, m + 8, end));
      }
    }
    bool applies = m >= end || media_list_for_screen(t, m, end);
    if (applies && depth < kImportDepth && ae > as)
      import_one(c, sheets, t + as, ae - as, sheet_address, list, depth);
    pos = next;
    ++rules;
  }
}

void css_absolutize_urls(mem::MemBuf* sheets, const uint8_t* t, uint64_t n, const url::Url* base) {
  uint64_t mark = 0, i = 0;
  while (i < n) {
    uint8_t ch = t[i];
    if (ch == '/' && i + 1 < n && t[i + 1] == '*') {
      uint64_t j = i + 2;
      while (j + 1 < n && !(t[j] == '*' && t[j + 1] == '/')) ++j;
      i = j + 1 < n ? j + 2 : n;
      continue;
    }
    if (quote(ch)) {
      uint64_t j = i + 1;
      while (j < n && t[j] != ch) j += t[j] == '\\' ? 2 : 1;
      i = j < n ? j + 1 : n;
      continue;
    }
    if ((ch == 'u' || ch == 'U') && n - i >= 4) {
      if (i > 0 && (alpha(t[i - 1]) || digit(t[i - 1]) || t[i - 1] == '-' || t[i - 1] == '_')) {
        ++i;
        continue;
      }
      if (small_okt(t[i + 1]) != 'r' || small_okt(t[i + 2]) != 'l' || t[i + 3] != '(') {
        ++i;
        continue;
      }
      uint64_t k = i + 4;
      while (k < n && t[k] <= 32) ++k;
      bool escaped = false;
      uint64_t rs = k, re = k, after = k;
      if (k < n && quote(t[k])) {
        rs = k + 1;
        uint64_t j = rs;
        while (j < n && t[j] != t[k]) {
          if (t[j] == '\\') {
            escaped = true;
            j += 2;
          } else {
            ++j;
          }
        }
        re = j < n ? j : n;
        after = j < n ? j + 1 : n;
      } else {
        uint64_t j = k;
        while (j < n && t[j] > 32 && t[j] != ')') {
          if (t[j] == '\\' || quote(t[j]) || t[j] == '(') escaped = true;
          ++j;
        }
        re = j;
        after = j;
      }
      while (after < n && t[after] <= 32) ++after;
      bool closed = after < n && t[after] == ')';
      bool rewrite = !escaped && closed && re > rs && re - rs < kUrlRewriteMax && t[rs] != '#' &&
                     !css_is_url_scheme(t + rs, re - rs);
      url::Url u;
      rt::RtBuf w{};
      if (rewrite) {
        url::url_new(&u);
        rewrite = url::url_parse_rel(base, t + rs, re - rs, &u);
      }
      if (rewrite) {
        url::url_write(&u, &w);
        // An address that would end the quoted string is left as written.
        for (uint64_t q = 0; q < w.len && rewrite; ++q)
          rewrite = w.data[q] != '"' && w.data[q] != '\\' && w.data[q] >= 32;
      }
      if (!rewrite) {
        rt::buf_free(&w);
        i += 4;
        continue;
      }
      buf_append_bulk(sheets, t + mark, i - mark);
      lit(sheets, "url(\"");
      buf_append_bulk(sheets, w.data, w.len);
      lit(sheets, "\")");
      rt::buf_free(&w);
      mark = i = after + 1;
      continue;
    }
    ++i;
  }
  buf_append_bulk(sheets, t + mark, n - mark);
}

void append_sheet(http::HttpClient* c, mem::MemBuf* sheets, const uint8_t* text, uint64_t n,
                  const url::Url* sheet_address, FetchedList* list, uint32_t depth) {
  css_imports(c, sheets, text, n, sheet_address, list, depth);
  css_absolutize_urls(sheets, text, n, sheet_address);
  mem::buf_push(sheets, 10);
}

}  // namespace tavrel_app
