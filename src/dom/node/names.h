// The names table: element and attribute names (and the other names the DOM
// compares, such as ids and class names) interned as byte strings, each
// handed a 32-bit name atom id so that names compare as numbers.
//
// Ids are 1-based in interning order; 0 is "no name". Ids 1 to 124 are the
// predefined names of the tag word list (html/tag.h), fixed below. The table
// does not fold case: callers fold ASCII letters themselves where needed.
// Names are stored as UTF-8 with every code point encoded by itself, so a
// lone surrogate takes the three-byte form (WTF-8 style).
//
// The table is a plain record embedded in its owner; its arrays live in the
// page heap and are released by names_free. Main thread only.
#pragma once

#include <cstdint>

#include "std/text/mem.h"

namespace names {

struct Names {
  mem::MemBuf name_bytes;   // every name back to back, no separators
  uint32_t* offsets;        // by id: byte offset of the name (index 0 unused)
  uint32_t* lengths;        // by id: byte length of the name (index 0 unused)
  uint64_t entry_capacity;  // elements of offsets and lengths (0, then 256, doubled)
  uint64_t count;           // ids handed out, also the highest id
  uint32_t* slots;          // hash slots: 0 empty, else an id
  uint64_t slot_count;      // power of two (0, then 512, doubled)
  mem::MemBuf key_buffer;   // scratch bytes for callers (cp_after_wtf8 target)
  uint8_t ready;            // 1 once names_init has succeeded
};

// Sets every field to 0 and returns the table.
Names* names_new(Names* t);
// Empties the table and interns the 124 predefined names as ids 1..124.
bool names_init(Names* t);
// Releases every array and zeroes the table; harmless when repeated.
void names_free(Names* t);

// The id of the name, interning it when new; 0 only when the table could not
// grow (the table is then unchanged).
uint32_t names_of_bytes(Names* t, const void* bytes, uint64_t n);
// The id of the name, or 0 when it was never interned; never changes the table.
uint32_t names_find_bytes(const Names* t, const void* bytes, uint64_t n);
// Encodes the code points into the key buffer and interns those bytes; 0
// when the key buffer cannot hold them all or the table could not grow.
uint32_t names_of_cp(Names* t, const mem::CpBuf* cps);
// The same for n code points at cps (which may lie anywhere but in the key
// buffer). An ASCII name that is already interned is found without encoding.
uint32_t names_of_cps(Names* t, const uint32_t* cps, uint64_t n);
// Replaces out's contents with the UTF-8 form of the code points, each code
// point encoded by itself. False, with out left empty, when out cannot grow
// to hold every byte.
bool cp_after_wtf8(const mem::CpBuf* in, mem::MemBuf* out);
// Appends the code points of the name of id; an invalid id appends nothing.
void names_after_cpbuf(const Names* t, uint32_t id, mem::CpBuf* out);
// First byte of the name; null for an invalid id (0 or above count).
const uint8_t* names_ptr(const Names* t, uint32_t id);
// Byte length of the name; 0 for an invalid id.
uint32_t names_length(const Names* t, uint32_t id);
uint64_t names_count(const Names* t);
// True when the name of id is exactly these bytes (case-sensitive). An invalid
// id reads as the empty name.
bool names_equal_ascii(const Names* t, uint32_t id, const void* bytes, uint64_t n);
// Byte at index, 0 at or beyond the length.
inline uint8_t byte_at(const void* bytes, uint64_t n, uint64_t i) {
  return i < n ? static_cast<const uint8_t*>(bytes)[i] : 0;
}

// Reads the code point whose lead byte is bytes[i] the way names are stored,
// without validation: a lead byte below 0xC0 stands for itself (ASCII, or a
// stray continuation byte), 0xC0-0xDF, 0xE0-0xEF and 0xF0-0xFF begin two,
// three and four bytes; a following byte at or past n reads as 0. Returns the
// number of bytes the lead byte claims.
inline uint32_t wtf8_read(const void* bytes, uint64_t n, uint64_t i, uint32_t* c) {
  uint32_t b = byte_at(bytes, n, i);
  if (b < 0xC0) {
    *c = b;
    return 1;
  }
  uint32_t b1 = byte_at(bytes, n, i + 1) & 0x3F;
  if (b < 0xE0) {
    *c = (b & 0x1F) << 6 | b1;
    return 2;
  }
  uint32_t b2 = byte_at(bytes, n, i + 2) & 0x3F;
  if (b < 0xF0) {
    *c = (b & 0x0F) << 12 | b1 << 6 | b2;
    return 3;
  }
  uint32_t b3 = byte_at(bytes, n, i + 3) & 0x3F;
  *c = (b & 0x07) << 18 | b1 << 12 | b2 << 6 | b3;
  return 4;
}

// The predefined name atom ids (the tag word list, in order).
enum Atom : uint32_t {
  kAtomHtml = 1,
  kAtomHead = 2,
  kAtomBody = 3,
  kAtomFrameset = 4,
  kAtomFrame = 5,
  kAtomNoframes = 6,
  kAtomTitle = 7,
  kAtomBase = 8,
  kAtomBasefont = 9,
  kAtomBgsound = 10,
  kAtomLink = 11,
  kAtomMeta = 12,
  kAtomStyle = 13,
  kAtomScript = 14,
  kAtomNoscript = 15,
  kAtomTemplate = 16,
  kAtomAddress = 17,
  kAtomArticle = 18,
  kAtomAside = 19,
  kAtomBlockquote = 20,
  kAtomCenter = 21,
  kAtomDetails = 22,
  kAtomDialog = 23,
  kAtomDir = 24,
  kAtomDiv = 25,
  kAtomDl = 26,
  kAtomDt = 27,
  kAtomDd = 28,
  kAtomFieldset = 29,
  kAtomFigcaption = 30,
  kAtomFigure = 31,
  kAtomFooter = 32,
  kAtomHeader = 33,
  kAtomHgroup = 34,
  kAtomMain = 35,
  kAtomMenu = 36,
  kAtomNav = 37,
  kAtomOl = 38,
  kAtomP = 39,
  kAtomSearch = 40,
  kAtomSection = 41,
  kAtomSummary = 42,
  kAtomUl = 43,
  kAtomH1 = 44,
  kAtomH2 = 45,
  kAtomH3 = 46,
  kAtomH4 = 47,
  kAtomH5 = 48,
  kAtomH6 = 49,
  kAtomPre = 50,
  kAtomListing = 51,
  kAtomForm = 52,
  kAtomLi = 53,
  kAtomPlaintext = 54,
  kAtomButton = 55,
  kAtomA = 56,
  kAtomB = 57,
  kAtomBig = 58,
  kAtomCode = 59,
  kAtomEm = 60,
  kAtomFont = 61,
  kAtomI = 62,
  kAtomNobr = 63,
  kAtomS = 64,
  kAtomSmall = 65,
  kAtomStrike = 66,
  kAtomStrong = 67,
  kAtomTt = 68,
  kAtomU = 69,
  kAtomApplet = 70,
  kAtomMarquee = 71,
  kAtomObject = 72,
  kAtomTable = 73,
  kAtomCaption = 74,
  kAtomColgroup = 75,
  kAtomCol = 76,
  kAtomTbody = 77,
  kAtomTfoot = 78,
  kAtomThead = 79,
  kAtomTr = 80,
  kAtomTd = 81,
  kAtomTh = 82,
  kAtomArea = 83,
  kAtomBr = 84,
  kAtomEmbed = 85,
  kAtomImg = 86,
  kAtomKeygen = 87,
  kAtomWbr = 88,
  kAtomParam = 89,
  kAtomSource = 90,
  kAtomTrack = 91,
  kAtomHr = 92,
  kAtomInput = 93,
  kAtomTextarea = 94,
  kAtomXmp = 95,
  kAtomIframe = 96,
  kAtomNoembed = 97,
  kAtomSelect = 98,
  kAtomOption = 99,
  kAtomOptgroup = 100,
  kAtomRb = 101,
  kAtomRt = 102,
  kAtomRtc = 103,
  kAtomRp = 104,
  kAtomMath = 105,
  kAtomSvg = 106,
  kAtomMi = 107,
  kAtomMo = 108,
  kAtomMn = 109,
  kAtomMs = 110,
  kAtomMtext = 111,
  kAtomAnnotationXml = 112,
  kAtomForeignObject = 113,
  kAtomDesc = 114,
  kAtomImage = 115,
  kAtomType = 116,
  kAtomId = 117,
  kAtomClass = 118,
  kAtomHref = 119,
  kAtomSrc = 120,
  kAtomName = 121,
  kAtomAction = 122,
  kAtomPrompt = 123,
  kAtomRuby = 124,
};
inline constexpr uint32_t kPredefinedCount = 124;

}  // namespace names
