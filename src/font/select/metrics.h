// Font selection: the font request (FontReq), the font set (FontSet) of up
// to 128 opened faces and the operations that fill it (faces, fallback
// faces, variable web fonts with one face per instance), face choice for a
// request and a code point (family, alias, generic class, weight ranking,
// italic, synthesis bits, colour emoji first, the missing-script mask), the
// emoji sequence helpers, and the metric queries in pixels (ascent, descent,
// line gap, x-height, advances and kerning through their caches, text-field
// widths, face identities) with the module's statistics counters.
//
// The module is split over metrics.cpp (requests, sets, instances, epoch),
// metrics_pick.cpp (face choice and its caches), metrics_emoji.cpp (emoji
// sequences) and metrics_query.cpp (metric queries, caches, counters).
//
// A set borrows the font bytes of its faces and never moves while it holds
// faces: the caches are keyed by its address. No operation allocates. Main
// thread only; the caches and counters are plain module state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "font/sfnt/ttf.h"

namespace metrics {

// Generic family of a face or of a request.
enum GenericFamily : int32_t {
  kGenSerif = 0,
  kGenSansSerif = 1,
  kGenMonospace = 2,
  kGenCursive = 3,
  kGenFantasy = 4,
  kGenFallback = 8,  // script fallback face; never asked for by a request
  kGenNone = 9,
};

// Keyword codes that stand in a request's family list in place of a hash.
enum FamilyKeyword : uint32_t {
  kKwSerif = 1,
  kKwSansSerif = 2,
  kKwMonospace = 3,
  kKwCursive = 4,
  kKwFantasy = 5,
  kKwSystemUi = 6,
};

// What a piece of text asks for: 21 words.
struct FontReq {
  uint32_t families[16];  // family hashes or keyword codes 1-6; 0 = empty entry
  int32_t generic;        // GenericFamily, 9 for none
  uint32_t weight;        // CSS weight
  int32_t italic;         // 1 italic or oblique
  int32_t from_style;     // 1 when built from a style: enables the style search
  uint32_t size;          // whole pixels, 0 when out of 1..999
};
static_assert(sizeof(FontReq) == 84);

// One slot of a font set.
struct FontFace {
  ttf::Font font;        // opened over borrowed bytes
  uint32_t family;       // family hash, 0 = none
  int32_t generic;       // GenericFamily
  uint32_t weight;       // nominal weight for matching
  int32_t italic;        // 0 upright, 1 italic
  uint64_t loaded;       // 1 once the slot holds an opened face
  int32_t colour;        // 1 when the font has COLR layers or colour bitmaps
  int32_t var_group;     // first face of a variable web font's group + 1; 0 = none
  uint32_t opsz;         // optical size in pixels the face is set to; 0 = not set
  int32_t has_opsz;      // 1 for a variable web font with an opsz axis
  uint32_t weight_min;   // weight range of the group
  uint32_t weight_max;   // 0 = no wght axis
  uint32_t inst_weight;  // wght value set; 0 = not set
  uint32_t stretch_min;  // declared stretch range, tenths of a percent
  uint32_t stretch_max;
  uint32_t inst_width;  // wdth value set, tenths of a percent; 0 = not set
};

// At most 128 faces; slots 0..count-1 are in use, in the order added.
struct FontSet {
  FontFace faces[128];
  uint64_t count;
  uint64_t loaded;  // 1 after the first successful add since the last reset
};
static_assert(sizeof(FontSet) <= 655360);

inline constexpr uint32_t kNoFace = 0xFFFF;
inline constexpr uint32_t kSynthOblique = 0x10000;
inline constexpr uint32_t kSynthBold = 0x20000;

// ---------------------------------------------------------------------------
// Requests, family hashes
// ---------------------------------------------------------------------------
void req_new(FontReq* out);
void req_set_family(FontReq* req, uint64_t index, uint32_t hash);
uint32_t req_family_count(const FontReq* req);
// FNV-1a over the bytes with A-Z folded; results below 16 get 16 added.
uint32_t family_hash_ascii(const void* bytes, uint64_t length);
// One hashing step for a code point (no below-16 rule).
uint32_t family_hash(uint32_t hash, uint32_t cp);

// ---------------------------------------------------------------------------
// Font sets
// ---------------------------------------------------------------------------
FontSet* fontset_new(FontSet* set);
bool fontset_load(FontSet* set, const uint8_t* bytes, uint64_t length);
bool fontset_add(FontSet* set, const uint8_t* bytes, uint64_t length, uint32_t family,
                 int32_t generic, uint32_t weight, int32_t italic);
bool fontset_add_fallback(FontSet* set, const uint8_t* bytes, uint64_t length);
bool fontset_add_var(FontSet* set, const uint8_t* bytes, uint64_t length, uint32_t family,
                     int32_t generic, uint32_t weight_lo, uint32_t weight_hi, uint32_t stretch_lo,
                     uint32_t stretch_hi, int32_t italic, uint32_t opsz_px);
void fontset_set_name(FontSet* set, uint64_t index, uint32_t family);
bool fontset_ok(const FontSet* set);
uint64_t fontset_count(const FontSet* set);
FontFace* fontset_face(FontSet* set, uint64_t index);
ttf::Font* fontset_font(FontFace* face);
inline constexpr uint64_t fontset_bytes() {
  return 655360;
}
inline constexpr uint64_t fontset_extent(const FontSet*) {
  return offsetof(FontSet, loaded) + sizeof(uint64_t);
}
uint64_t fontset_sig(const FontSet* set);

// The font epoch: pick clears minus the clears made not to count.
uint64_t fm_epoch();
void fm_epoch_skip(uint64_t clear_count);
// The pick clears so far (the clear count that fm_epoch_skip takes).
uint64_t fm_clears();

// Variable web fonts: the face to draw with for a weight and a size.
uint32_t vf_instance(FontSet* set, uint64_t index, uint32_t weight, uint32_t size);
uint32_t pick_instance(FontSet* set, uint32_t pick, uint32_t weight, uint32_t size);

// Cache invalidation.
void pk_clear();
void kn_clear();
void av_clear();
void full_clear();

// Synthesised styles, shared with the painter.
inline constexpr double synth_shear() {
  return 0.2126;
}
inline constexpr double synth_bold_px() {
  return 0.024;
}
inline constexpr uint32_t fm_synth(uint32_t pick) {
  return pick & 0x30000;
}

// ---------------------------------------------------------------------------
// Face choice
// ---------------------------------------------------------------------------
uint32_t fm_pick(FontSet* set, const FontReq* req, uint32_t cp);
uint32_t fm_pick_compute(FontSet* set, const FontReq* req, uint32_t cp);
uint32_t pick_web(FontSet* set, const FontReq* req, uint32_t weight, int32_t italic, uint32_t cp);
uint32_t pick_code(FontSet* set, uint32_t code, uint32_t weight, int32_t italic, uint32_t cp);
// kind 0: key is a family hash; kind 1: key is a GenericFamily. cp 0 makes
// no coverage test.
uint32_t best_in_family(FontSet* set, uint32_t key, uint32_t kind, uint32_t weight, int32_t italic,
                        uint32_t cp);
uint32_t weight_rank(uint32_t want, uint32_t have);
uint32_t pick_finish(const FontSet* set, uint32_t face, uint32_t weight, int32_t italic);
void fh_init();
uint32_t fam_alias(uint32_t hash);
uint32_t fm_pick_emoji(FontSet* set, uint32_t cp);
bool fm_covers(FontSet* set, uint32_t cp);
bool fm_has_glyph(FontSet* set, uint32_t face, uint32_t cp);
bool fm_present(const FontSet* set);
FontFace* fm_face_of(FontSet* set, uint32_t pick);
bool fm_face_is_color(const FontSet* set, uint32_t pick);
uint64_t fm_missing_groups();
void fm_missing_reset();
uint64_t miss_group(uint32_t cp);
void fm_pr_enable(bool on);
bool pr_same(const FontSet* set, const FontReq* req);
void pr_set(const FontSet* set, const FontReq* req);
uint64_t pk_index(const FontSet* set, const FontReq* req, uint32_t cp);
uint64_t pk_mix(uint64_t h, uint64_t v);
bool pk_fits(uint64_t slot, const FontSet* set, const FontReq* req, uint32_t cp);

// Unicode properties the choice and the queries test.
bool emoji_presentation(uint32_t cp);
bool fm_ignorable(uint32_t cp);

// ---------------------------------------------------------------------------
// Emoji sequences
// ---------------------------------------------------------------------------
bool fm_emoji_seq_cont(uint32_t prev, uint32_t next, bool pending);
uint64_t fm_emoji_lig(FontSet* set, uint32_t pick, const uint32_t* cps, uint64_t n,
                      uint32_t* glyph);
double fm_emoji_lig_adv(FontSet* set, uint32_t pick, uint32_t glyph, double size);
double fm_vs16_delta(FontSet* set, const FontReq* req, uint32_t cp, double size);

// ---------------------------------------------------------------------------
// Metric queries (pixels)
// ---------------------------------------------------------------------------
double round_px(double x);
double fm_ascent(FontSet* set, const FontReq* req, double size);
double fm_descent(FontSet* set, const FontReq* req, double size);
double fm_line_gap(FontSet* set, const FontReq* req, double size);
double fm_xheight(FontSet* set, const FontReq* req, double size);
double fm_upem(FontSet* set, const FontReq* req);
double fm_advance(FontSet* set, const FontReq* req, uint32_t cp, double size);
double fm_kern(FontSet* set, const FontReq* req, uint32_t left, uint32_t right, double size);
int32_t fm_core_units(FontSet* set, uint32_t pick, uint32_t left, uint32_t right);
double fm_field_avg(FontSet* set, const FontReq* req, double size);
double fm_field_width(FontSet* set, const FontReq* req, double size, double chars);
double fm_face_cp_adv(FontSet* set, uint32_t pick, uint32_t cp, double size);
uint32_t fm_face_uid(const FontSet* set, uint32_t pick);
uint64_t uid_mix(uint64_t h, uint64_t v);
uint64_t kn_index(const FontSet* set, uint32_t pick, uint32_t left, uint32_t right);
uint64_t av_index(const FontSet* set, uint32_t pick, uint32_t cp);

// Statistics counters.
uint64_t fm_z_pick();
uint64_t fm_z_bif();
uint64_t fm_z_hasg();
uint64_t fm_z_pr_hit();
uint64_t fm_z_pk_treff();
uint64_t fm_z_pk_fail();
uint64_t fm_z_pk_empty();
uint64_t fm_z_av_treff();
uint64_t fm_z_av_fail();
uint64_t fm_z_kn_treff();
uint64_t fm_z_kn_fail();
void fm_z_reset();

}  // namespace metrics
