// Stand-in media, image and observer switches (see standin_media.h).
#include "browser/tuning/standin/standin_media.h"

namespace h264 {
namespace {
uint32_t threads = 0;
}
void h264_threads(uint32_t on) {
  threads = on;
}
uint32_t h264_threads_on() {
  return threads;
}
}  // namespace h264

namespace player {
namespace {
uint32_t threads = 0;
}
void pl_threads(uint32_t on) {
  threads = on;
}
uint32_t pl_threads_on() {
  return threads;
}
}  // namespace player

namespace mselimit {
namespace {
uint64_t limit = kMaxPxThreaded;
}
void maxpx_set(bool threaded) {
  limit = threaded ? kMaxPxThreaded : kMaxPxPlain;
}
uint64_t maxpx() {
  return limit;
}
}  // namespace mselimit

namespace image {
namespace {
uint32_t svg_lazy = 1;
uint32_t svg_target = 1;
uint32_t jpeg_lazy = 1;
}  // namespace
void svg_lazy_set(uint32_t on) {
  svg_lazy = on;
}
void svg_target_set(uint32_t on) {
  svg_target = on;
}
void jpeg_lazy_set(uint32_t on) {
  jpeg_lazy = on;
}
uint32_t svg_lazy_on() {
  return svg_lazy;
}
uint32_t svg_target_on() {
  return svg_target;
}
uint32_t jpeg_lazy_on() {
  return jpeg_lazy;
}
}  // namespace image

namespace imgaccept {
namespace {
bool avif = false;
}
void accept_set_avif(bool on) {
  avif = on;
}
bool accept_avif() {
  return avif;
}
}  // namespace imgaccept

namespace webjs {
namespace {
uint32_t robs = 1;
}
void robs_set(uint32_t on) {
  robs = on;
}
uint32_t robs_on() {
  return robs;
}
}  // namespace webjs
