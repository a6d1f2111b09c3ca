// PDF view or download (see body.h).
#include "browser/host/render/body.h"

#include <cstring>

#include "browser/host/base/area.h"
#include "browser/host/base/helpers.h"
#include "browser/host/render/render.h"
#include "browser/host/standin/pdf_standin.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/host/standin/pump_standin.h"
#include "browser/vorrang/vorrang.h"
#include "lib/gc/rt.h"

namespace tavrel_app {

namespace {

constexpr uint32_t kPdfBackground = 0xff6e6e74u;

bool starts_pdf(const mem::MemBuf* body) {
  return body->len >= 6 && std::memcmp(body->data, "%PDF", 4) == 0;
}

// The last path segment of an address: after the last "/" before the first
// "?" or "#", up to it; at most 512 bytes.
uint64_t last_segment(const mem::MemBuf* url, uint8_t* out) {
  uint64_t end = 0;
  while (end < url->len && url->data[end] != '?' && url->data[end] != '#') ++end;
  uint64_t start = 0;
  for (uint64_t i = 0; i < end; ++i) {
    if (url->data[i] == '/') start = i + 1;
  }
  uint64_t n = end - start;
  if (n > 512) n = 512;
  std::memcpy(out, url->data + start, n);
  return n;
}

}  // namespace

bool body_is_text(const mem::MemBuf* body, const mem::MemBuf* content_type) {
  mime::MediaType t;
  mime::media_parse(content_type->data, content_type->len, &t);
  uint32_t kind = mime::media_kind(&t);
  if (kind == 0 || kind == 1) return true;
  if (kind == 4) return content_type->len == 0 && !starts_pdf(body);
  return false;
}

void pdf_free() {
  if (app.pdf_pixels != nullptr) rt::heap_free(app.pdf_pixels, app.pdf_width * app.pdf_height * 4);
  app.pdf_pixels = nullptr;
  app.pdf_width = app.pdf_height = 0;
  app.pdf_shown = 0;
}

bool pdf_show(const uint8_t* bytes, uint64_t n, uint64_t page_width, double* content_height,
              mem::MemBuf* status) {
  pdf_free();
  uint32_t* px = nullptr;
  uint64_t w = 0, h = 0;
  if (!pdfshow::show_pdf(bytes, n, &px, &w, &h, page_width, eff_zoom(), content_height, status))
    return false;
  app.pdf_pixels = px;
  app.pdf_width = w;
  app.pdf_height = h;
  app.pdf_shown = 1;
  return true;
}

void pdf_band(canvas::Canvas* band, double top, double) {
  canvas::canvas_clear(band, kPdfBackground);
  if (app.pdf_pixels == nullptr || band->pixels == nullptr) return;
  uint64_t first = top > 0 ? static_cast<uint64_t>(top) : 0;
  uint64_t n = band->width < app.pdf_width ? band->width : app.pdf_width;
  for (uint64_t r = 0; r < band->height && first + r < app.pdf_height; ++r) {
    std::memcpy(band->pixels + r * band->width, app.pdf_pixels + (first + r) * app.pdf_width,
                n * 4);
  }
}

uint32_t pdf_or_download(const mem::MemBuf* profile, const mem::MemBuf* body,
                         const mem::MemBuf* content_type, const mem::MemBuf* disposition,
                         const mem::MemBuf* url, mem::MemBuf* status, uint64_t page_width,
                         double* content_height) {
  mime::MediaType t;
  mime::media_parse(content_type->data, content_type->len, &t);
  mime::Disposition d;
  mime::dispo_parse(disposition->data, disposition->len, &d);
  bool attachment = d.kind == 2;
  uint32_t kind = mime::media_kind(&t);
  if (kind == 4 && starts_pdf(body)) kind = 3;
  if (kind == 3 && !attachment) {
    status->len = 0;
    pdf_free();
    pdf_show(body->data, body->len, page_width, content_height, status);
    return kBodyPdf;
  }
  if (kind <= 2 && !attachment) return kBodyDocument;
  uint8_t raw[512];
  uint64_t rn = 0;
  if (d.name_len != 0) {
    rn = d.name_len < sizeof raw ? d.name_len : sizeof raw;
    std::memcpy(raw, d.name, rn);
  } else {
    rn = last_segment(url, raw);
  }
  uint8_t name[512];
  bool defused = false;
  uint64_t nn = mime::safe_name(raw, rn, &t, name, sizeof name, &defused);
  uint8_t folder[4096];
  uint64_t fn = down::dl_default_dir(profile, folder, sizeof folder);
  status->len = 0;
  uint8_t path[4096];
  uint64_t pn = 0;
  if (!down::dl_save(folder, fn, name, nn, body->data, body->len, path, sizeof path, &pn)) {
    lit(status, "Speichern fehlgeschlagen");
  } else {
    down::dl_report(status, name, nn, path, pn, body->len, defused);
    dl_remember(profile, name, nn, path, pn, body->len);
  }
  *content_height = 0;
  return kBodyDownload;
}

bool show_body(PageContext& pc) {
  uint32_t outcome = pdf_or_download(&pc.profile, &pc.body, &pc.content_type, &pc.disposition,
                                     &pc.address, &pc.status, view_w(pc.width), &pc.page_height);
  if (outcome != kBodyPdf) pdf_free();
  pc.doc_kind = outcome;
  if (outcome != kBodyDocument) {
    pc.document = nullptr;
    pc.root = nullptr;
    pc.paint_context = nullptr;
    pc.area_atom = 0;
    return true;
  }
  pc.document = dom_build(pc.driver, pc.body.data, pc.body.len);
  RenderArgs a = render_args(pc, view_css_w(pc), view_css_h(pc));
  vorrang::vorrang_sub_set(33);
  bool ok = render_page_w6(a);
  interp::gc_tune();
  vorrang::vorrang_sub_set(0);
  return ok;
}

}  // namespace tavrel_app
