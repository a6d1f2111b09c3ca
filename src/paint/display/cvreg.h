// The canvas registry: joins a page's canvas elements, whose pixel surfaces
// scripts draw into (premultiplied RGBA), to the decoded images that the
// box tree and the painters know (straight alpha). Up to 32 canvases; each
// keeps one image record of the page heap that is converted from the
// surface lazily, when it is about to be used and the canvas has changed.
// Module state, used only on the page's main thread.
#pragma once

#include <cstdint>

#include "dom/node/node.h"
#include "paint/canvas/canvas.h"
#include "paint/image/decoded.h"

namespace cvreg {

using canvas::Canvas;
using image::DecodedImage;

inline constexpr uint64_t kSlots = 32;
inline constexpr uint64_t kImageRecord = 128;  // bytes of page heap per image record

struct SizeResult {
  bool found;
  uint64_t width;
  uint64_t height;
};

void cvreg_register(node::Node* element, Canvas* canvas);
void cvreg_dirty(const Canvas* canvas);
SizeResult cvreg_size_of(const node::Node* element);
DecodedImage* cvreg_image_of(const node::Node* element);
void cvreg_sync(const DecodedImage* image);
bool cvreg_is_canvas(const DecodedImage* image);
void cvreg_reset();
uint64_t cvreg_count();
int64_t find_el(const node::Node* element);
int64_t find_cv(const Canvas* canvas);
int64_t find_im(const DecodedImage* image);
void sync_at(uint64_t slot);

}  // namespace cvreg
