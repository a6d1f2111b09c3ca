// @font-face rules: the font-face blocks of a parsed stylesheet (also inside
// matching @media and any @supports blocks) read into fixed-size face
// records of a caller-owned table, with source texts appended as UTF-8 to a
// caller-owned page-heap buffer. Main thread only.
#pragma once

#include <cstdint>

#include "css/queries/media.h"
#include "css/syntax/parser.h"
#include "dom/node/node.h"
#include "std/text/mem.h"

namespace cascade {

// One face; slots of the table are face_stride() bytes apart.
struct Face {
  uint32_t family;  // family hash, 0 for none
  uint32_t weight_min;
  uint32_t weight_max;
  uint32_t stretch_min;  // per mille of normal width
  uint32_t stretch_max;
  uint32_t style;    // 0 normal, 1 italic, 2 oblique
  uint32_t display;  // 0 auto, 1 block, 2 swap, 3 fallback, 4 optional
  uint64_t source_count;
  uint64_t source_offset[8];
  uint64_t source_length[8];
  uint32_t source_local[8];
  uint32_t source_format[8];  // 0 none, 1 woff2, 2 woff, 3 truetype, 4 opentype, 5 other
  uint64_t range_count;
  uint32_t range_start[64];
  uint32_t range_end[64];
};
static_assert(sizeof(Face) <= 1024);

struct CountResult {
  uint32_t status;
  uint64_t count;
};

Face* face_new(Face* face);
uint64_t face_stride();
Face* face_at(void* base, uint64_t i);

// Reads the rules of one stylesheet (a list whose items are its rules) into
// the table from slot *count while *count < room; status 0, or 1 when a
// list node could not be made.
uint32_t faces_in(const cv::Cv* rules, void* base, uint64_t room, uint64_t* count,
                  mem::MemBuf* buffer, const Media* media, uint32_t depth);
CountResult collect_font_faces(const cv::Cv* rules, void* base, uint64_t room, mem::MemBuf* buffer,
                               const Media* media);
uint32_t faces_in_block(const cv::Cv* block, void* base, uint64_t room, uint64_t* count,
                        mem::MemBuf* buffer, const Media* media, uint32_t depth);
// Reads one font-face block into a face made by face_new; true when the
// face has a family and a source.
bool one_face(const cv::Cv* block, Face* face, mem::MemBuf* buffer);
void face_decl(Face* face, const node::Chain* name, const cv::Cv* values, uint64_t start,
               uint64_t end, mem::MemBuf* buffer);
void face_src(Face* face, const cv::Cv* values, uint64_t start, uint64_t end, mem::MemBuf* buffer);
uint32_t format_of(const node::Chain* text);
uint32_t stretch_keyword(const cv::Cv* value);
// Appends the chain as UTF-8; false (nothing appended) when the buffer
// cannot grow.
bool text_put(mem::MemBuf* buffer, const node::Chain* text, uint64_t* out_offset,
              uint64_t* out_length);

}  // namespace cascade
