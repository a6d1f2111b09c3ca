// Fuzz target: @font-face reading. The input (UTF-8) is a stylesheet; its
// font-face rules are read into a table of eight faces, once for screen and
// once for print. Every stored face must stay within its capacities and
// refer only to text that is in the buffer.
#include <cstdint>
#include <vector>

#include "css/cascade/fontface.h"
#include "css/queries/media.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "fuzz_support.h"
#include "lib/gc/heap.h"

namespace {

mem::CpBuf g_input = {nullptr, 0, 0};
tok::Tokens g_tokens;

using fuzz::trap_unless;

void decode(const uint8_t* data, size_t size) {
  fuzz::decode_permissive(data, size, &g_input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  tok::tokens_new(&g_tokens);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  decode(data, size);
  tok::tokenize_ptr(&g_tokens, g_input.data, g_input.len);
  cv::Cursor c;
  cv::parser_new(&c, &g_tokens);
  cv::Result<cv::Cv> sheet = cv::parse_stylesheet(&c);
  if (sheet.status != 0 || sheet.value == nullptr) return 0;
  const uint64_t room = 8;
  std::vector<uint8_t> table(room * cascade::face_stride());
  for (int print = 0; print < 2; ++print) {
    mem::MemBuf text;
    mem::buf_new(&text);
    cascade::Media m;
    cascade::media_new(&m, 1280, 800);
    cascade::media_set_print(&m, print != 0);
    cascade::CountResult r =
        cascade::collect_font_faces(sheet.value, table.data(), room, &text, &m);
    if (r.status == 0) {
      trap_unless(r.count <= room);
      for (uint64_t i = 0; i < r.count; ++i) {
        const cascade::Face* f = cascade::face_at(table.data(), i);
        trap_unless(f->family >= 16 && f->source_count >= 1 && f->source_count <= 8);
        trap_unless(f->range_count <= 64 && f->style <= 2 && f->display <= 4);
        for (uint64_t s = 0; s < f->source_count; ++s) {
          trap_unless(f->source_offset[s] + f->source_length[s] <= text.len);
          trap_unless(f->source_format[s] <= 5 && f->source_local[s] <= 1);
        }
      }
    }
    mem::buf_free(&text);
  }
  return 0;
}
