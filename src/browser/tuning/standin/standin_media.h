// Stand-in for the switches of media decoding, image decoding, the image
// Accept header and the web platform's observers that are not built yet:
// each switch with its setter and default. The real modules replace this
// file under the same names.
#pragma once

#include <cstdint>

namespace h264 {
// Deblocking and reconstruction threads (off until set).
void h264_threads(uint32_t on);
uint32_t h264_threads_on();
}  // namespace h264

namespace player {
// The player's video decoding thread (off until set).
void pl_threads(uint32_t on);
uint32_t pl_threads_on();
}  // namespace player

namespace mselimit {
inline constexpr uint64_t kMaxPxThreaded = 27648000;
inline constexpr uint64_t kMaxPxPlain = 12297600;
// Largest video frame accepted from media sources: the threaded limit when
// true, the plain one when false.
void maxpx_set(bool threaded);
uint64_t maxpx();
}  // namespace mselimit

namespace image {
void svg_lazy_set(uint32_t on);
void svg_target_set(uint32_t on);
void jpeg_lazy_set(uint32_t on);
uint32_t svg_lazy_on();
uint32_t svg_target_on();
uint32_t jpeg_lazy_on();
}  // namespace image

namespace imgaccept {
// AVIF images decoded, announced in the Accept header and preloaded (off).
void accept_set_avif(bool on);
bool accept_avif();
}  // namespace imgaccept

namespace webjs {
void robs_set(uint32_t on);
uint32_t robs_on();
}  // namespace webjs
