// The image fetch: the page's pending image requests become images of its
// image store, data: addresses decoded in place and every other address
// fetched with the image Accept header.
#pragma once

#include <cstdint>

namespace http {
struct HttpClient;
}
namespace images {
struct ImageStore;
}

namespace tavrel_app {

// The two image Accept values (53 and 64 bytes).
extern const char kAcceptImages[];
extern const char kAcceptImagesAvif[];

// Fetches the store's pending images; the number added to the store.
uint64_t get_images(http::HttpClient* c, const uint8_t* page_address, uint64_t an,
                    images::ImageStore* store);

}  // namespace tavrel_app
