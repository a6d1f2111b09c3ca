// Stand-in for the page resources and image decoders as far as the page
// pipeline calls them: the image store with its pending count, image
// attachment and pending-image collection with their slice budget and
// between-callback, the media view size for srcset and picture, the
// styles-map slot, the raw link scan and the attribute decoder, and the
// breath hooks of the PNG and JPEG decoders. Attachment and collection
// only keep their bookkeeping (no image is decoded); the page-resource and
// image-decoder modules replace this file under the same names.
#pragma once

#include <cstdint>

#include "dom/node/names.h"
#include "layout/box/box.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"

namespace images {

using BetweenFn = void (*)();

struct ImageStore {
  uint64_t pending;  // pending image requests
  uint64_t attached;
};

extern double media_size[2];
extern gc::Global<rt::GcMap> styles_map;

void img_slice_budget(uint64_t budget_us);
void img_between_fn(BetweenFn fn);
void img_null();
uint64_t img_calls();
uint32_t attach_images(box::Box* root, ImageStore* store, names::Names* names, uint64_t* out);
uint32_t collect_pending(box::Box* root, ImageStore* store, names::Names* names, double window);

}  // namespace images

namespace linkscan {

// Offsets and lengths of the href values of <link rel=...stylesheet...>
// tags outside comments, in document order; returns the count.
uint64_t link_scan(const uint8_t* bytes, uint64_t length, uint64_t* offsets, uint64_t* lengths,
                   uint64_t capacity);
// Copies the value (character references are left as written).
uint64_t ent_entschaerfen(const uint8_t* bytes, uint64_t length, uint8_t* out, uint64_t capacity,
                          uint64_t* count);

}  // namespace linkscan

namespace png {
extern void (*breath_hook)();
}
namespace jpeg {
extern void (*breath_hook)();
}
