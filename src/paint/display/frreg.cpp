// The child-frame image registry: slots, size requests, the copy of an
// exported picture (blue-green-red-alpha words) into its image (red first)
// and the debug lines.
#include "paint/display/frreg.h"

#include "std/text/mem.h"

namespace frreg {

namespace {

struct Registry {
  uint8_t* regions[kSlots];
  DecodedImage* images[kSlots];
  uint64_t stamps[kSlots];
  uint64_t count;
  int32_t dbg;
  uint64_t syncs;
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

}  // namespace

// The region is written by another process: every word is read once,
// through a volatile access, so the compiler neither repeats nor merges
// the reads.
uint64_t ld(const uint8_t* address) {
  return *reinterpret_cast<const volatile uint64_t*>(address);
}

void st(uint8_t* address, uint64_t value) {
  *reinterpret_cast<volatile uint64_t*>(address) = value;
}

int64_t find_im(const DecodedImage* image) {
  if (image == nullptr) return -1;
  for (uint64_t i = 0; i < kSlots; ++i) {
    if (g_reg.images[i] == image) return static_cast<int64_t>(i);
  }
  return -1;
}

DecodedImage* frreg_image(uint64_t slot) {
  if (slot >= kSlots) return nullptr;
  if (g_reg.images[slot] != nullptr) return g_reg.images[slot];
  DecodedImage* img = static_cast<DecodedImage*>(mem::heap_alloc(kImageRecord));
  if (img == nullptr) return nullptr;
  *img = DecodedImage{};
  g_reg.images[slot] = img;
  if (g_reg.count < slot + 1) g_reg.count = slot + 1;
  return img;
}

bool frreg_is_frame(const DecodedImage* image) {
  if (g_reg.count == 0 || image == nullptr) return false;
  return find_im(image) >= 0;
}

uint8_t* frreg_hdr(uint64_t slot) {
  return slot < kSlots ? g_reg.regions[slot] : nullptr;
}

void frreg_bind(uint64_t slot, uint8_t* region) {
  if (slot >= kSlots) return;
  g_reg.regions[slot] = region;
  g_reg.stamps[slot] = 0;
}

void frreg_sync(DecodedImage* image, uint64_t width, uint64_t height) {
  if (g_reg.count == 0) return;
  int64_t i = find_im(image);
  if (i < 0) return;
  uint8_t* region = g_reg.regions[i];
  if (region == nullptr) return;
  ++g_reg.syncs;
  if (width > 0 && height > 0 && width <= kMaxWidth && height <= kMaxHeight &&
      (ld(region + kOffWantW) != width || ld(region + kOffWantH) != height)) {
    st(region + kOffWantW, width);
    st(region + kOffWantH, height);
  }
  uint64_t stamp = ld(region + kOffStamp);
  if (stamp == 0 || stamp == g_reg.stamps[i]) return;
  uint64_t fw = ld(region + kOffPicW);
  uint64_t fh = ld(region + kOffPicH);
  if (fw == 0 || fh == 0 || fw > kMaxWidth || fh > kMaxHeight) return;
  DecodedImage* img = image;
  if (img->width != fw || img->height != fh || img->pixels == nullptr) {
    release_pixels(img);
    img->byte_size = fw * fh * 4;
    img->pixels = static_cast<uint8_t*>(mem::heap_alloc(img->byte_size));
    if (img->pixels == nullptr) {
      img->ok = 0;
      img->width = 0;
      img->height = 0;
      return;
    }
    img->width = fw;
    img->height = fh;
  }
  img->ok = 1;
  const volatile uint32_t* src = reinterpret_cast<const volatile uint32_t*>(region + kOffPicture);
  uint32_t* dst = reinterpret_cast<uint32_t*>(img->pixels);
  uint64_t n = fw * fh;
  for (uint64_t k = 0; k < n; ++k) {
    uint32_t p = src[k];
    dst[k] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
  // The child may have replaced the picture while it was copied: then the
  // stamp has moved, the slot keeps its old stamp and the next sync copies
  // the new picture whole.
  if (ld(region + kOffStamp) != stamp) return;
  g_reg.stamps[i] = stamp;
  frreg_log('c', stamp, g_reg.syncs, fw * 10000 + fh);
}

void frreg_reset() {
  for (uint64_t i = 0; i < kSlots; ++i) {
    DecodedImage* img = g_reg.images[i];
    if (img != nullptr) {
      release_pixels(img);
      mem::heap_free(img, kImageRecord);
    }
    g_reg.regions[i] = nullptr;
    g_reg.images[i] = nullptr;
    g_reg.stamps[i] = 0;
  }
  g_reg.count = 0;
}

void frreg_log(uint8_t letter, uint64_t a, uint64_t b, uint64_t c) {
  if (g_reg.dbg == 0) return;
  mem::MemBuf buf;
  mem::buf_new(&buf);
  static const char kHead[] = "FRAME p ";
  mem::buf_push_bytes(&buf, kHead, sizeof kHead - 1);
  mem::buf_push(&buf, letter);
  mem::buf_push(&buf, ' ');
  mem::buf_push_dec(&buf, a);
  mem::buf_push(&buf, ' ');
  mem::buf_push_dec(&buf, b);
  mem::buf_push(&buf, ' ');
  mem::buf_push_dec(&buf, c);
  mem::buf_push(&buf, '\n');
  mem::buf_flush(&buf, 2);
  mem::buf_free(&buf);
}

void frreg_set_dbg(int32_t flag) {
  g_reg.dbg = flag;
}
uint64_t frreg_count() {
  return g_reg.count;
}
uint64_t frreg_syncs() {
  return g_reg.syncs;
}

}  // namespace frreg
