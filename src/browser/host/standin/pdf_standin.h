// STAND-IN for the PDF rendering subsystem's parts that the page host
// calls: media types and dispositions, safe download names, the download
// folder and the saving of downloads (create-exclusive, numbered variants),
// the download report text, and the PDF view (which renders nothing here
// and says so in the status text). The PDF rendering subsystem replaces
// this file under the same names.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace mime {

struct MediaType {
  uint8_t type[128];  // lower-cased "type/subtype"
  uint64_t type_len;
  uint8_t charset[64];
  uint64_t charset_len;
  bool found;
};
struct Disposition {
  uint32_t kind;  // 2 = attachment
  uint8_t name[512];
  uint64_t name_len;
};

void media_parse(const uint8_t* value, uint64_t n, MediaType* out);
// 0 HTML, 1 text/plain, 2 image, 3 PDF, 4 other or none.
uint32_t media_kind(const MediaType* t);
void dispo_parse(const uint8_t* value, uint64_t n, Disposition* out);
// A file name without path parts, control bytes or leading dots (at most
// `cap` bytes); "download" when nothing is left; a risky extension gets
// ".download" appended and *defused set.
uint64_t safe_name(const uint8_t* raw, uint64_t n, const MediaType* t, uint8_t* out, uint64_t cap,
                   bool* defused);

}  // namespace mime

namespace down {

uint64_t dl_default_dir(const mem::MemBuf* profile, uint8_t* out, uint64_t cap);
// "name (k).ext" for k = 2 .. 999.
uint64_t numbered(const uint8_t* name, uint64_t n, uint32_t k, uint8_t* out, uint64_t cap);
bool dl_save(const uint8_t* folder, uint64_t fn, const uint8_t* name, uint64_t nn,
             const uint8_t* bytes, uint64_t len, uint8_t* out_path, uint64_t cap,
             uint64_t* out_len);
void dl_report(mem::MemBuf* status, const uint8_t* name, uint64_t nn, const uint8_t* path,
               uint64_t pn, uint64_t size, bool defused);

}  // namespace down

namespace pdfshow {

// Renders the document into one tall image for the page area; writes the
// status text either way and sets the content height (0 on failure).
bool show_pdf(const uint8_t* bytes, uint64_t n, uint32_t** out_pixels, uint64_t* out_w,
              uint64_t* out_h, uint64_t page_width, double zoom, double* content_height,
              mem::MemBuf* status);

}  // namespace pdfshow
