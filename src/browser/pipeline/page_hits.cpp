// Small services of the page to the shell and the page host: the link under
// a point, whether it opens a new window, the widest box under a point, the
// layout width of the viewport meta tag, the slice plan of a paint, the
// title from the raw page bytes, and the animation and incremental-update
// switches.
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_update.h"
#include "lib/gc/rt.h"
#include "net/url/url.h"

namespace page {

namespace {

uint32_t g_anim_switch = 1;
uint32_t g_inc_switch = 1;

bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

bool is_ws(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool page_hit_link(mem::MemBuf* address, Node* document, Box* root, uint32_t area_atom, double x,
                   double y) {
  if (document == nullptr || root == nullptr) return false;
  url::Url* base = static_cast<url::Url*>(mem::heap_alloc(2 * sizeof(url::Url)));
  if (base == nullptr) return false;
  url::Url* out = base + 1;
  url::url_new(base);
  url::url_new(out);
  bool ok = url::url_parse_rel(nullptr, address->data, address->len, base);
  Node* n = ok ? hit::hit_node_at(document, root, x, y) : nullptr;
  while (n != nullptr && !hit::node_is_link(n, area_atom)) n = n->parent;
  mem::MemBuf scratch;
  mem::buf_new(&scratch);
  bool found = false;
  if (n != nullptr) {
    node::Chain* href = hit::elem_attr_chain(n, names::kAtomHref);
    if (href != nullptr && hit::hit_resolve(base, href, &scratch, out)) {
      rt::RtBuf text{};
      url::url_write(out, &text);
      address->len = 0;
      for (uint64_t i = 0; i < text.len; ++i) mem::buf_push(address, text.data[i]);
      rt::buf_free(&text);
      found = true;
    }
  }
  mem::buf_free(&scratch);
  mem::heap_free(base, 2 * sizeof(url::Url));
  return found;
}

bool page_hit_blank(Node* document, Box* root, uint32_t area_atom, double x, double y) {
  if (document == nullptr || root == nullptr) return false;
  return hit::hit_link_blank(document, root, area_atom, x, y);
}

bool page_hit_width(const rt::GcVec* boxes, double* left_out, double* right_out, double x, double y,
                    double limit) {
  const Box* best = nullptr;
  for (uint64_t i = 0; boxes != nullptr && i < rt::gcvec_length(boxes); ++i) {
    const Box* b = rt::gcvec_read<Box>(boxes, i);
    if (b == nullptr || !(b->w > 0) || b->w > 0.985 * limit) continue;
    if (x < b->x || x >= b->x + b->w || y < b->y || y >= b->y + b->h) continue;
    if (best == nullptr || b->w > best->w) best = b;
  }
  if (best == nullptr) return false;
  *left_out = best->x;
  *right_out = best->x + best->w;
  return true;
}

uint8_t vp_small_b(uint8_t byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + 32) : byte;
}

bool vp_fits_ab(const uint8_t* bytes, uint64_t length, uint64_t position, const char* pattern,
                uint64_t n) {
  if (position + n > length) return false;
  for (uint64_t i = 0; i < n; ++i) {
    if (vp_small_b(bytes[position + i]) != static_cast<uint8_t>(pattern[i])) return false;
  }
  return true;
}

double page_meta_viewport(const uint8_t* bytes, uint64_t length, uint32_t* not_scalable_out,
                          double width, double zoom) {
  *not_scalable_out = 0;
  for (uint64_t i = 0; i + 16 < length && i <= 65535; ++i) {
    if (vp_fits_ab(bytes, length, i, "user-scalable=", 14)) {
      uint8_t c = vp_small_b(bytes[i + 14]);
      if (c == 'n' || c == '0') *not_scalable_out = 1;
    }
  }
  uint64_t limit = length < 65536 ? length : 65536;
  uint64_t p = 0;
  while (p < limit) {
    if (!vp_fits_ab(bytes, limit, p, "viewport", 8)) {
      ++p;
      continue;
    }
    bool named = false;
    for (uint64_t d = 1; d <= 40 && d <= p && !named; ++d)
      named = vp_fits_ab(bytes, limit, p - d, "name", 4);
    if (!named) {
      ++p;
      continue;
    }
    uint64_t tag_end = p + 400 < limit ? p + 400 : limit;
    for (uint64_t k = p; k < tag_end; ++k) {
      if (bytes[k] == '>') {
        tag_end = k;
        break;
      }
    }
    uint64_t values = p;
    for (uint64_t k = p; k < tag_end; ++k) {
      if (vp_fits_ab(bytes, tag_end, k, "content=", 8)) {
        values = k + 8;
        break;
      }
    }
    for (uint64_t k = values; k < tag_end; ++k) {
      if (vp_fits_ab(bytes, tag_end, k, "width=", 6)) {
        uint64_t v = k + 6;
        if (vp_fits_ab(bytes, tag_end, v, "device-width", 12))
          return zoom > 0 ? width / zoom : width;
        uint64_t num = 0;
        while (v < tag_end && is_digit(bytes[v]) && num < 100000)
          num = num * 10 + (bytes[v++] - '0');
        if (num >= 100 && num <= 3000) return static_cast<double>(num);
      } else if (vp_fits_ab(bytes, tag_end, k, "initial-scale=", 14)) {
        uint8_t c = byte_at(bytes, tag_end, k + 14);
        if (c >= '1' && c <= '9' && zoom > 0) return width / (zoom * (c - '0'));
      }
    }
    p += 8;
  }
  return 0;
}

void page_scheiben_plan(double budget_us, uint64_t* rows_out, uint64_t* total_out, double* step_out,
                        uint64_t* count_out, double doc_height, double view_height, double scale,
                        double cost_per_row, double canvas_rows) {
  double t = doc_height * scale;
  uint64_t total = t >= 1 && t < 1e18 ? static_cast<uint64_t>(t) : 1;
  uint64_t rows;
  if (cost_per_row <= 0.000001) {
    double s2 = scale * scale > 1 ? scale * scale : 1;
    double a = view_height * 0.25 / s2 * scale;
    uint64_t ra = a > 0 && a < 1e18 ? static_cast<uint64_t>(a) : 0;
    uint64_t rc =
        canvas_rows > 0 && canvas_rows < 1e18 ? static_cast<uint64_t>(canvas_rows) / 80 : 0;
    rows = 16;
    if (ra > rows) rows = ra;
    if (rc > rows) rows = rc;
  } else {
    double m = budget_us / cost_per_row;
    if (canvas_rows < m) m = canvas_rows;
    uint64_t rm = m > 0 && m < 1e18 ? static_cast<uint64_t>(m) : 0;
    rows = rm > 8 ? rm : 8;
  }
  if (rows > total) rows = total;
  uint64_t count = (total + rows - 1) / rows;
  if (count == 0) count = 1;
  *rows_out = rows;
  *total_out = total;
  *step_out = scale <= 0 ? 1.0 : static_cast<double>(rows) / scale;
  *count_out = count;
}

uint64_t page_titel(const uint8_t* bytes, uint64_t length, uint8_t* out, uint64_t capacity) {
  uint64_t i = 0;
  for (;; ++i) {
    if (i + 7 > length) return 0;
    if (bytes[i] == '<' && vp_fits_ab(bytes, length, i + 1, "title", 5)) {
      uint8_t c = bytes[i + 6];
      if (c == '>' || is_ws(c)) break;
    }
  }
  uint64_t p = i + 6;
  while (p < length && bytes[p] != '>') ++p;
  if (p >= length) return 0;
  ++p;
  uint64_t n = 0;
  bool pending_space = false;
  while (p < length && bytes[p] != '<' && n < capacity) {
    uint8_t c = bytes[p++];
    if (is_ws(c)) {
      pending_space = n > 0;
      continue;
    }
    if (pending_space) {
      out[n++] = ' ';
      pending_space = false;
      if (n >= capacity) break;
    }
    out[n++] = c;
  }
  while (n > 0 && out[n - 1] == ' ') --n;
  return n;
}

void page_anim_switch(bool on) {
  g_anim_switch = on ? 1 : 0;
}
void page_inc_switch(bool on) {
  g_inc_switch = on ? 1 : 0;
}
bool page_inc_on() {
  return g_inc_switch != 0;
}
bool page_anim_on() {
  return g_anim_switch != 0;
}

}  // namespace page
