// The canvas registry: slots, dirty flags and the conversion of a canvas
// surface (premultiplied) into its image (straight alpha).
#include "paint/display/cvreg.h"

#include "lib/gc/heap.h"
#include "std/text/mem.h"

namespace cvreg {

namespace {

struct Registry {
  node::Node* keys[kSlots];  // compared by identity; a registered root range
  Canvas* canvases[kSlots];
  DecodedImage* images[kSlots];
  int32_t dirty[kSlots];
  uint64_t count;

  Registry() { rt::gc_root_register(keys, sizeof keys); }
  ~Registry() { rt::gc_root_unregister(keys); }
};

Registry g_reg;

void release_pixels(DecodedImage* img) {
  if (img->lazy != nullptr) {
    mem::heap_free(img->lazy, img->lazy[0]);
    img->lazy = nullptr;
  }
  if (img->pixels != nullptr) mem::heap_free(img->pixels, img->byte_size);
  img->pixels = nullptr;
}

// Premultiplied pixel word to straight alpha, same byte order.
uint32_t unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 255) return p;
  uint32_t out = a << 24;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    uint32_t c = (p >> shift) & 0xFF;
    uint32_t v = (c * 255 + a / 2) / a;
    out |= (v > 255 ? 255 : v) << shift;
  }
  return out;
}

}  // namespace

int64_t find_el(const node::Node* element) {
  for (uint64_t i = 0; i < g_reg.count; ++i) {
    if (g_reg.keys[i] == element) return static_cast<int64_t>(i);
  }
  return -1;
}

int64_t find_cv(const Canvas* canvas) {
  for (uint64_t i = 0; i < g_reg.count; ++i) {
    if (g_reg.canvases[i] == canvas) return static_cast<int64_t>(i);
  }
  return -1;
}

int64_t find_im(const DecodedImage* image) {
  for (uint64_t i = 0; i < g_reg.count; ++i) {
    if (g_reg.images[i] == image) return static_cast<int64_t>(i);
  }
  return -1;
}

void cvreg_register(node::Node* element, Canvas* canvas) {
  int64_t i = find_el(element);
  if (i < 0) {
    if (g_reg.count >= kSlots) return;
    i = static_cast<int64_t>(g_reg.count++);
    g_reg.keys[i] = element;
    g_reg.images[i] = nullptr;
  }
  g_reg.canvases[i] = canvas;
  g_reg.dirty[i] = 1;
}

void cvreg_dirty(const Canvas* canvas) {
  int64_t i = find_cv(canvas);
  if (i >= 0) g_reg.dirty[i] = 1;
}

SizeResult cvreg_size_of(const node::Node* element) {
  int64_t i = find_el(element);
  if (i < 0 || g_reg.canvases[i] == nullptr) return {false, 0, 0};
  return {true, g_reg.canvases[i]->width, g_reg.canvases[i]->height};
}

DecodedImage* cvreg_image_of(const node::Node* element) {
  int64_t i = find_el(element);
  if (i < 0) return nullptr;
  sync_at(static_cast<uint64_t>(i));
  return g_reg.images[i];
}

void cvreg_sync(const DecodedImage* image) {
  if (g_reg.count == 0 || image == nullptr) return;
  int64_t i = find_im(image);
  if (i >= 0 && g_reg.dirty[i] != 0) sync_at(static_cast<uint64_t>(i));
}

bool cvreg_is_canvas(const DecodedImage* image) {
  return image != nullptr && g_reg.count != 0 && find_im(image) >= 0;
}

uint64_t cvreg_count() {
  return g_reg.count;
}

void sync_at(uint64_t slot) {
  if (slot >= g_reg.count) return;
  const Canvas* cv = g_reg.canvases[slot];
  if (cv == nullptr || cv->width == 0 || cv->height == 0) return;
  DecodedImage* img = g_reg.images[slot];
  if (img == nullptr) {
    img = static_cast<DecodedImage*>(mem::heap_alloc(kImageRecord));
    if (img == nullptr) return;
    *img = DecodedImage{};
    g_reg.images[slot] = img;
  }
  if (img->width != cv->width || img->height != cv->height || img->pixels == nullptr) {
    release_pixels(img);
    // A size whose byte count does not fit in 64 bits cannot be had.
    bool fits = cv->width <= UINT64_MAX / 4 / cv->height;
    img->byte_size = fits ? cv->width * cv->height * 4 : 0;
    img->width = cv->width;
    img->height = cv->height;
    img->pixels = fits ? static_cast<uint8_t*>(mem::heap_alloc(img->byte_size)) : nullptr;
    if (img->pixels == nullptr) {
      img->ok = 0;
      return;
    }
  }
  img->ok = 1;
  uint64_t n = cv->width * cv->height;
  uint32_t* out = reinterpret_cast<uint32_t*>(img->pixels);
  if (cv->pixels != nullptr) {
    for (uint64_t i = 0; i < n; ++i) out[i] = unpremultiply(cv->pixels[i]);
  }
  g_reg.dirty[slot] = 0;
}

void cvreg_reset() {
  for (uint64_t i = 0; i < g_reg.count; ++i) {
    DecodedImage* img = g_reg.images[i];
    if (img != nullptr) {
      release_pixels(img);
      mem::heap_free(img, kImageRecord);
    }
    g_reg.keys[i] = nullptr;
    g_reg.canvases[i] = nullptr;
    g_reg.images[i] = nullptr;
    g_reg.dirty[i] = 0;
  }
  g_reg.count = 0;
}

}  // namespace cvreg
