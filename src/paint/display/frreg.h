// The child-frame image registry: each of the 16 frame slots of the page
// script host gets a decoded image that stands for the frame's picture in
// the box tree and in display lists; the latest picture that the frame
// child exported into its shared frame region is copied into that image
// when the image is about to be painted, and the wanted device size is
// written back for the child. Optional "FRAME p " debug lines go to
// standard error. Module state, used only on the browser's main thread.
#pragma once

#include <cstdint>

#include "paint/image/decoded.h"

namespace frreg {

using image::DecodedImage;

inline constexpr uint64_t kSlots = 16;
inline constexpr uint64_t kImageRecord = 128;
inline constexpr uint64_t kMaxWidth = 2560;
inline constexpr uint64_t kMaxHeight = 1600;

// Byte offsets of the frame-region words the registry uses.
inline constexpr uint64_t kOffWantW = 16;
inline constexpr uint64_t kOffWantH = 24;
inline constexpr uint64_t kOffStamp = 32;
inline constexpr uint64_t kOffPicW = 40;
inline constexpr uint64_t kOffPicH = 48;
inline constexpr uint64_t kOffPicture = 0x401000;

DecodedImage* frreg_image(uint64_t slot);
void frreg_sync(DecodedImage* image, uint64_t width, uint64_t height);
bool frreg_is_frame(const DecodedImage* image);
int64_t find_im(const DecodedImage* image);
uint8_t* frreg_hdr(uint64_t slot);
void frreg_bind(uint64_t slot, uint8_t* region);
void frreg_reset();
void frreg_log(uint8_t letter, uint64_t a, uint64_t b, uint64_t c);
void frreg_set_dbg(int32_t flag);
uint64_t frreg_count();
uint64_t frreg_syncs();
uint64_t ld(const uint8_t* address);
void st(uint8_t* address, uint64_t value);

}  // namespace frreg
