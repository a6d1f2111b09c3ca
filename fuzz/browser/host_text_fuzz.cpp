// Fuzz target of the page host's raw-byte scanners: random bytes as typed
// address text, as a stylesheet whose @import block is read and whose url()
// references are made absolute (imports deeper than followed, so nothing is
// fetched), as page bytes whose stylesheet links' media are tested, as a
// body for the unhide pass, and as a body transcoded to UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "browser/host/base/address.h"
#include "browser/host/fetch/docfetch.h"
#include "browser/host/fetch/imports.h"
#include "browser/host/fetch/sheets.h"
#include "browser/host/standin/res_standin.h"
#include "fuzz_support.h"
#include "lib/gc/heap.h"
#include "net/url/url.h"

namespace {

url::Url* base = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  base = new url::Url;
  url::url_new(base);
  static const char kBase[] = "http://h.example/css/s.css";
  url::url_parse_rel(nullptr, reinterpret_cast<const uint8_t*>(kBase), sizeof kBase - 1, base);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  mem::MemBuf b;
  mem::buf_new(&b);
  mem::buf_push_bytes(&b, data, size);
  tavrel_app::address_amend(&b);
  mem::MemBuf out;
  mem::buf_new(&out);
  tavrel_app::FetchedList list;
  mem::buf_new(&list);
  tavrel_app::css_imports(nullptr, &out, data, size, base, &list, tavrel_app::kImportDepth);
  tavrel_app::css_absolutize_urls(&out, data, size, base);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 'h') tavrel_app::sheet_for_screen(data, size, i);
  }
  tavrel_app::media_list_for_screen(data, 0, size);
  b.len = 0;
  mem::buf_push_bytes(&b, data, size);
  tavrel_app::entblenden(&b);
  mem::MemBuf type;
  mem::buf_new(&type);
  transcode::transcode_k(&b, &type);
  mem::buf_free(&b);
  mem::buf_free(&out);
  mem::buf_free(&list);
  return 0;
}
