// What a fetched body becomes: a document built and rendered, a PDF shown
// in the page area (its image kept and painted band by band), or a file
// saved in the download folder under a safe name, with the status text the
// chrome shows; and whether a body is text that may be transcoded.
#pragma once

#include <cstdint>

#include "browser/app/app_state.h"
#include "paint/canvas/canvas.h"

namespace tavrel_app {

// Outcomes of pdf_or_download and show_body.
enum BodyOutcome : uint32_t { kBodyDocument = 0, kBodyPdf = 1, kBodyDownload = 2 };

bool body_is_text(const mem::MemBuf* body, const mem::MemBuf* content_type);
void pdf_free();
// Renders a PDF at the effective zoom into the kept image; true on success.
bool pdf_show(const uint8_t* bytes, uint64_t n, uint64_t page_width, double* content_height,
              mem::MemBuf* status);
// Paints one band of the page area from the PDF image.
void pdf_band(canvas::Canvas* band, double top, double band_height);
uint32_t pdf_or_download(const mem::MemBuf* profile, const mem::MemBuf* body,
                         const mem::MemBuf* content_type, const mem::MemBuf* disposition,
                         const mem::MemBuf* url, mem::MemBuf* status, uint64_t page_width,
                         double* content_height);
// Shows the page context's body (its address names the download); sets the
// document kind. For a PDF or a download true; for a document the render's
// result.
bool show_body(PageContext& pc);

}  // namespace tavrel_app
