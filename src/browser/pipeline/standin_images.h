// Stand-in for the page resources and image decoders as far as the page
// pipeline and the page host call them: the image store with its pending
// requests (the src addresses of img elements, collected after layout) and
// its slots (one per address added, each holding an image that did not
// decode: no decoder exists yet), the set of addresses refused for lack of
// room, data: addresses, image attachment and pending-image collection with
// their slice budget and between-callback, the media view size for srcset
// and picture, the styles-map slot, the raw link and icon scans and the attribute
// decoder, and the breath hooks of the PNG and JPEG decoders. The
// page-resource and image-decoder modules replace this file under the same
// names.
#pragma once

#include <cstdint>

#include "dom/node/names.h"
#include "layout/box/box.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"
#include "paint/image/decoded.h"
#include "std/text/mem.h"

namespace images {

using BetweenFn = void (*)();

inline constexpr uint64_t kPendingMax = 512;
inline constexpr uint64_t kSlotMax = 4096;
inline constexpr uint64_t kAddressMax = 4096;

// One image of the store: its address and the decoded image (never ok
// here).
struct ImageSlot {
  uint8_t* address;  // page heap, length bytes
  uint64_t length;
  uint32_t hash;
  uint32_t failed;  // 1 when added without bytes
  image::DecodedImage img;
};

struct ImageStore {
  uint64_t pending;  // pending image requests
  uint64_t attached;
  mem::MemBuf pending_text;  // the pending addresses, joined
  uint64_t pending_off[kPendingMax];
  uint64_t pending_len[kPendingMax];
  uint64_t slot_count;
  ImageSlot* slots;  // page heap, kSlotMax entries once the first image is added
};

extern uint64_t lazy_deferred;

extern double media_size[2];
extern gc::Global<rt::GcMap> styles_map;

void img_slice_budget(uint64_t budget_us);
void img_between_fn(BetweenFn fn);
void img_null();
uint64_t img_calls();
uint32_t attach_images(box::Box* root, ImageStore* store, names::Names* names, uint64_t* out);
uint32_t collect_pending(box::Box* root, ImageStore* store, names::Names* names, double window);

// Address text of pending request i (null past the count).
const uint8_t* pending_at(const ImageStore* store, uint64_t i, uint64_t* length);
// True when the address was refused earlier for lack of room.
bool img_overflowed(const uint8_t* address, uint64_t length);
// Decodes a data: address (base64 or percent-encoded) into out; false when
// the address is not a data: address or does not decode.
bool data_url_bytes(const uint8_t* address, uint64_t length, mem::MemBuf* out);
// The slot of the address (an existing one, or a new one into which the
// bytes are sniffed and decoded; no bytes: a failed image); negative when
// the store is full or the address too long (it is then noted as
// overflowing).
int64_t img_store_add(ImageStore* store, const uint8_t* address, uint64_t length,
                      const uint8_t* bytes, uint64_t n);
uint64_t img_width(const ImageStore* store, int64_t index);
uint64_t img_height(const ImageStore* store, int64_t index);
// Empties the store (pending list and slots).
void img_store_clear(ImageStore* store);

}  // namespace images

namespace linkscan {

// Offsets and lengths of the href values of <link rel=...stylesheet...>
// tags outside comments, in document order; returns the count.
uint64_t link_scan(const uint8_t* bytes, uint64_t length, uint64_t* offsets, uint64_t* lengths,
                   uint64_t capacity);
// The href value of the first <link> outside comments whose rel names an
// icon.
bool icon_scan(const uint8_t* bytes, uint64_t length, uint64_t* offset, uint64_t* href_length);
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
