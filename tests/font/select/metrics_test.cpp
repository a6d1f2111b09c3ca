// Tests of font requests and sets, face choice, emoji sequences and the
// metric queries, over synthetic fonts.
#include "font/select/metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/font_set.h"

using metrics::FontReq;
using testfont::Faces;
using testfont::hash;
using testfont::Spec;

namespace {

FontReq request(std::vector<uint32_t> families = {}, int32_t generic = metrics::kGenNone,
                uint32_t weight = 400, int32_t italic = 0, int32_t from_style = 0,
                uint32_t size = 16) {
  FontReq r;
  metrics::req_new(&r);
  for (size_t i = 0; i < families.size(); ++i) metrics::req_set_family(&r, i, families[i]);
  r.generic = generic;
  r.weight = weight;
  r.italic = italic;
  r.from_style = from_style;
  r.size = size;
  return r;
}

uint32_t pick(metrics::FontSet* set, const FontReq& r, uint32_t cp) {
  return metrics::fm_pick(set, &r, cp);
}

uint32_t face_of(metrics::FontSet* set, const FontReq& r, uint32_t cp) {
  return metrics::fm_pick(set, &r, cp) & 0xFFFF;
}

// A Latin face that also maps the given code points.
Spec latin_with(std::vector<uint32_t> extra = {}, uint16_t advance = 500) {
  Spec s = testfont::latin(advance);
  for (uint32_t cp : extra) s.cmap[cp] = s.glyphs++;
  return s;
}

TEST(FontRequest, HashesAndRequests) {
  EXPECT_EQ(metrics::family_hash_ascii("Arial", 5), metrics::family_hash_ascii("ARIAL", 5));
  EXPECT_EQ(metrics::family_hash_ascii("arial", 5), metrics::family_hash_ascii("ARIAL", 5));
  EXPECT_EQ(metrics::family_hash_ascii("", 0), 2166136261u);
  // Bytes above 0x7F are hashed as they are: E-acute upper and lower differ.
  EXPECT_NE(metrics::family_hash_ascii("\xC3\x89", 2), metrics::family_hash_ascii("\xC3\xA9", 2));
  uint32_t h = 2166136261u;
  for (char c : std::string("Ab")) h = metrics::family_hash(h, static_cast<uint8_t>(c));
  EXPECT_EQ(h, metrics::family_hash_ascii("ab", 2));
  // The code-point step keeps the low 8 bits, after folding A-Z only.
  EXPECT_EQ(metrics::family_hash(7, 0x141), (7u ^ 0x41u) * 16777619u);
  EXPECT_EQ(metrics::family_hash(7, 0x41), (7u ^ 0x61u) * 16777619u);

  FontReq r;
  metrics::req_new(&r);
  EXPECT_EQ(r.generic, 9);
  EXPECT_EQ(r.weight, 400u);
  EXPECT_EQ(r.size, 0u);
  EXPECT_EQ(r.from_style, 0);
  EXPECT_EQ(metrics::req_family_count(&r), 0u);
  metrics::req_set_family(&r, 0, 100);
  metrics::req_set_family(&r, 1, 101);
  metrics::req_set_family(&r, 3, 103);
  metrics::req_set_family(&r, 16, 116);  // ignored
  EXPECT_EQ(metrics::req_family_count(&r), 2u);
  for (int i = 0; i < 16; ++i) metrics::req_set_family(&r, i, 50 + i);
  EXPECT_EQ(metrics::req_family_count(&r), 16u);
}

TEST(FontSet, AddLoadAndCapacity) {
  Faces f;
  metrics::FontSet* set = f.get();
  EXPECT_FALSE(metrics::fontset_ok(set));
  EXPECT_EQ(metrics::fontset_count(nullptr), 0u);
  EXPECT_EQ(metrics::fontset_bytes(), 655360u);
  EXPECT_EQ(metrics::fontset_extent(set), offsetof(metrics::FontSet, loaded) + 8);

  // Bytes that are not a font: false, nothing changes, no clear.
  uint64_t clears = metrics::fm_z_pk_empty();
  EXPECT_FALSE(f.add_bytes(testfont::Bytes(40, 7)));
  EXPECT_EQ(metrics::fm_z_pk_empty(), clears);
  EXPECT_EQ(set->count, 0u);

  Spec colour = latin_with();
  colour.colour = true;
  ASSERT_TRUE(f.add(latin_with(), hash("one"), metrics::kGenSerif, 700, 1));
  ASSERT_TRUE(f.add(colour));
  EXPECT_EQ(metrics::fm_z_pk_empty(), clears + 2);
  EXPECT_TRUE(metrics::fontset_ok(set));
  const metrics::FontFace* a = metrics::fontset_face(set, 0);
  EXPECT_EQ(a->family, hash("one"));
  EXPECT_EQ(a->generic, metrics::kGenSerif);
  EXPECT_EQ(a->weight, 700u);
  EXPECT_EQ(a->italic, 1);
  EXPECT_EQ(a->loaded, 1u);
  EXPECT_EQ(a->colour, 0);
  EXPECT_EQ(metrics::fontset_face(set, 1)->colour, 1);
  EXPECT_EQ(metrics::fontset_font(metrics::fontset_face(set, 1)), &set->faces[1].font);

  // 128 faces fit; the 129th does not and leaves the set as it was.
  const testfont::Bytes* b = f.keep(testfont::build(latin_with()));
  while (set->count < 128)
    ASSERT_TRUE(metrics::fontset_add(set, b->data(), b->size(), 0, 1, 400, 0));
  uint64_t sig = metrics::fontset_sig(set);
  clears = metrics::fm_z_pk_empty();
  EXPECT_FALSE(metrics::fontset_add(set, b->data(), b->size(), 0, 1, 400, 0));
  EXPECT_EQ(set->count, 128u);
  EXPECT_EQ(metrics::fontset_sig(set), sig);
  EXPECT_EQ(metrics::fm_z_pk_empty(), clears);

  // A load resets the set to one unnamed sans-serif face; a failed load
  // leaves it empty.
  EXPECT_TRUE(metrics::fontset_load(set, b->data(), b->size()));
  EXPECT_EQ(set->count, 1u);
  EXPECT_EQ(set->faces[0].family, 0u);
  EXPECT_EQ(set->faces[0].generic, metrics::kGenSansSerif);
  EXPECT_TRUE(metrics::fontset_add_fallback(set, b->data(), b->size()));
  EXPECT_EQ(set->faces[1].generic, metrics::kGenFallback);
  EXPECT_FALSE(metrics::fontset_load(set, b->data(), 11));
  EXPECT_EQ(set->count, 0u);
  EXPECT_FALSE(metrics::fontset_ok(set));
  EXPECT_EQ(metrics::fm_pick(set, nullptr, 'a'), metrics::kNoFace);
}

TEST(FontSet, RenameSignatureAndEpoch) {
  Faces f;
  ASSERT_TRUE(f.add(latin_with()));
  metrics::FontSet* set = f.get();
  uint64_t sig = metrics::fontset_sig(set);
  uint64_t clears = metrics::fm_z_pk_empty();
  metrics::fontset_set_name(set, 5, 77);  // beyond count: nothing, no clear
  EXPECT_EQ(metrics::fm_z_pk_empty(), clears);
  metrics::fontset_set_name(set, 0, 77);
  EXPECT_EQ(metrics::fm_z_pk_empty(), clears + 1);
  EXPECT_NE(metrics::fontset_sig(set), sig);

  // Rebuilding an unchanged set and skipping its clears keeps the epoch.
  uint64_t epoch = metrics::fm_epoch();
  uint64_t before = metrics::fm_z_pk_empty();
  uint64_t sig1 = metrics::fontset_sig(set);
  const testfont::Bytes* b = f.bytes[0].get();
  metrics::fontset_load(set, b->data(), b->size());
  metrics::fontset_set_name(set, 0, 77);
  EXPECT_EQ(metrics::fontset_sig(set), sig1);
  EXPECT_GT(metrics::fm_epoch(), epoch);
  metrics::fm_epoch_skip(before);
  EXPECT_EQ(metrics::fm_epoch(), epoch);
  metrics::fm_epoch_skip(metrics::fm_z_pk_empty() + 5);  // a later count: nothing
  EXPECT_EQ(metrics::fm_epoch(), epoch);
}

TEST(FaceChoice, WeightRanking) {
  struct Case {
    uint32_t want, a, b, winner;
  } cases[] = {{400, 300, 500, 500}, {500, 400, 600, 400}, {300, 200, 400, 200},
               {600, 500, 700, 700}, {450, 400, 500, 500}, {350, 300, 400, 300},
               {300, 250, 290, 250}};
  for (const Case& c : cases) {
    Faces f;
    ASSERT_TRUE(f.add(latin_with(), hash("fam"), 1, c.a));
    ASSERT_TRUE(f.add(latin_with(), hash("fam"), 1, c.b));
    uint32_t got = metrics::best_in_family(f.get(), hash("fam"), 0, c.want, 0, 'a');
    EXPECT_EQ(f.get()->faces[got].weight, c.winner) << c.want;
  }
  EXPECT_EQ(metrics::weight_rank(400, 500), 11u);
  EXPECT_EQ(metrics::weight_rank(400, 300), 101u);
  EXPECT_EQ(metrics::weight_rank(500, 400), 11u);
  EXPECT_EQ(metrics::weight_rank(500, 450), 6u);
  EXPECT_EQ(metrics::weight_rank(500, 900), 204u);
  EXPECT_EQ(metrics::weight_rank(700, 700), 0u);

  // Italic 400 with an upright 400 face and an italic 900 face: 204 < 1000.
  Faces f;
  ASSERT_TRUE(f.add(latin_with(), hash("fam"), 1, 400, 0));
  ASSERT_TRUE(f.add(latin_with(), hash("fam"), 1, 900, 1));
  EXPECT_EQ(metrics::best_in_family(f.get(), hash("fam"), 0, 400, 1, 'a'), 1u);
  // A face without the character is skipped; with code point 0 it is not.
  EXPECT_EQ(metrics::best_in_family(f.get(), hash("fam"), 0, 400, 0, 0x4E00), metrics::kNoFace);
  EXPECT_EQ(metrics::best_in_family(f.get(), hash("fam"), 0, 400, 0, 0), 0u);
  EXPECT_EQ(metrics::best_in_family(f.get(), 1, 1, 400, 0, 0), 0u);  // by generic family
}

TEST(FaceChoice, SynthesisBits) {
  Faces f;
  ASSERT_TRUE(f.add(latin_with(), hash("fam"), 1, 400, 0));
  ASSERT_TRUE(f.add(latin_with(), hash("sb"), 1, 500, 0));
  ASSERT_TRUE(f.add(latin_with(), hash("bold"), 1, 600, 0));
  metrics::FontSet* s = f.get();
  EXPECT_EQ(pick(s, request({hash("fam")}, 9, 400, 1), 'a'), 0u | 0x10000);
  EXPECT_EQ(pick(s, request({hash("fam")}, 9, 700), 'a'), 0u | 0x20000);
  EXPECT_EQ(pick(s, request({hash("sb")}, 9, 600), 'a'), 1u | 0x20000);
  EXPECT_EQ(pick(s, request({hash("bold")}, 9, 600), 'a'), 2u);
  EXPECT_EQ(metrics::fm_synth(0x3ABCD), 0x30000u);
}

TEST(FaceChoice, StyleSearchAliasesAndKeywords) {
  // Helvetica is looked for as Arial: a face named helvetica is not found.
  Faces f;
  ASSERT_TRUE(f.add(latin_with(), hash("helvetica"), metrics::kGenNone));
  ASSERT_TRUE(f.add(latin_with(), hash("arial"), metrics::kGenSansSerif));
  FontReq style = request({hash("Helvetica")}, 9, 400, 0, 1);
  EXPECT_EQ(face_of(f.get(), style, 'a'), 1u);
  // Without an arial face, a serif system face with the character wins over
  // the helvetica web font.
  Faces g;
  ASSERT_TRUE(g.add(latin_with(), hash("helvetica"), metrics::kGenNone));
  ASSERT_TRUE(g.add(latin_with(), hash("times new roman"), metrics::kGenSerif));
  EXPECT_EQ(face_of(g.get(), style, 'a'), 1u);
  // The same request not from a style finds the helvetica face by name.
  EXPECT_EQ(face_of(g.get(), request({hash("Helvetica")}), 'a'), 0u);

  // Families 0 then a hash: the style search sees an empty list; the plain
  // family search still finds the family.
  Faces h;
  ASSERT_TRUE(h.add(latin_with(), hash("web"), metrics::kGenNone));
  FontReq gap = request({0, hash("web")}, 9, 400, 0, 1);
  EXPECT_EQ(face_of(h.get(), gap, 'a'), 0u);

  // Keywords: monospace finds the generic class, system-ui the family of
  // face 0, sans-serif prefers arial over the generic class.
  Faces k;
  ASSERT_TRUE(k.add(latin_with(), hash("ui"), metrics::kGenSansSerif));
  ASSERT_TRUE(k.add(latin_with(), hash("mono"), metrics::kGenMonospace));
  ASSERT_TRUE(k.add(latin_with(), hash("other"), metrics::kGenSansSerif));
  ASSERT_TRUE(k.add(latin_with(), hash("arial"), metrics::kGenSansSerif));
  EXPECT_EQ(face_of(k.get(), request({metrics::kKwMonospace}, 9, 400, 0, 1), 'a'), 1u);
  EXPECT_EQ(face_of(k.get(), request({metrics::kKwSystemUi}, 9, 400, 0, 1), 'a'), 0u);
  EXPECT_EQ(face_of(k.get(), request({metrics::kKwSansSerif}, 9, 400, 0, 1), 'a'), 3u);
  EXPECT_EQ(metrics::pick_code(k.get(), 9, 400, 0, 'a'), metrics::kNoFace);
  // A request's generic family when no family matches.
  EXPECT_EQ(face_of(k.get(), request({hash("nothing")}, metrics::kGenMonospace), 'a'), 1u);
}

TEST(FaceChoice, EmojiMissingGroupsAndCaches) {
  Faces f;
  ASSERT_TRUE(f.add(latin_with({0x2764, 0x1F600}), hash("text"), metrics::kGenSansSerif));
  Spec colour = latin_with({0x2764, 0x1F600});
  colour.colour = true;
  ASSERT_TRUE(f.add(colour));
  metrics::FontSet* s = f.get();
  // Emoji presentation: the colour face, without synthesis bits.
  EXPECT_EQ(pick(s, request({hash("text")}, 1, 700, 1), 0x1F600), 1u);
  // U+2764 lacks Emoji_Presentation: the normal search.
  EXPECT_EQ(face_of(s, request({hash("text")}), 0x2764), 0u);
  EXPECT_EQ(metrics::fm_pick_emoji(s, 0), 1u);
  EXPECT_EQ(metrics::fm_pick_emoji(s, 0x4E00), metrics::kNoFace);
  EXPECT_TRUE(metrics::fm_face_is_color(s, 1));
  EXPECT_FALSE(metrics::fm_face_is_color(s, 7));
  EXPECT_FALSE(metrics::fm_face_is_color(nullptr, 0));
  EXPECT_TRUE(metrics::fm_covers(s, 0x1F600));
  EXPECT_FALSE(metrics::fm_covers(s, 0x4E00));
  EXPECT_TRUE(metrics::fm_has_glyph(s, 0, 0));
  EXPECT_FALSE(metrics::fm_has_glyph(s, 9, 'a'));

  // A CJK ideograph without a CJK face: bit 2, and the best face of the
  // generic family; spaces and ignorables never set a bit.
  metrics::fm_missing_reset();
  FontReq sans = request({hash("none")}, metrics::kGenSansSerif);
  EXPECT_EQ(face_of(s, sans, 0x4E00), 0u);
  EXPECT_EQ(metrics::fm_missing_groups(), 2u);
  face_of(s, sans, 0x20);
  face_of(s, sans, 0x200B);
  face_of(s, sans, 0x0E01);
  EXPECT_EQ(metrics::fm_missing_groups(), 2u | 32u);
  metrics::fm_missing_reset();
  EXPECT_EQ(metrics::fm_missing_groups(), 0u);
  struct G {
    uint32_t cp;
    uint64_t bit;
  } groups[] = {{0x3042, 8},  {0xAC00, 4}, {0x1100, 4},  {0x9FFF, 2}, {0x20000, 2}, {0x0915, 16},
                {0x0E01, 32}, {0x2600, 1}, {0x1F600, 1}, {0xE000, 1}, {0x0410, 64}, {0x1F0000, 64}};
  for (const G& g : groups) EXPECT_EQ(metrics::miss_group(g.cp), g.bit) << std::hex << g.cp;

  // No set: 0xFFFF, and the call still counts.
  uint64_t picks = metrics::fm_z_pick();
  EXPECT_EQ(metrics::fm_pick(nullptr, &sans, 'a'), metrics::kNoFace);
  EXPECT_EQ(metrics::fm_z_pick(), picks + 1);

  // The last-request cache answers repeats below 256; results are the same
  // without it, and only its hit counter stays.
  FontReq text = request({hash("text")});
  uint32_t first = metrics::fm_pick(s, &text, 'q');
  uint64_t hits = metrics::fm_z_pr_hit();
  EXPECT_EQ(metrics::fm_pick(s, &text, 'q'), first);
  EXPECT_EQ(metrics::fm_z_pr_hit(), hits + 1);
  metrics::fm_pr_enable(false);
  uint64_t pk = metrics::fm_z_pk_treff();
  EXPECT_EQ(metrics::fm_pick(s, &text, 'q'), first);
  EXPECT_EQ(metrics::fm_z_pr_hit(), hits + 1);
  EXPECT_EQ(metrics::fm_z_pk_treff(), pk + 1);
  metrics::fm_pr_enable(true);
  metrics::pr_set(s, &text);
  EXPECT_TRUE(metrics::pr_same(s, &text));
  EXPECT_FALSE(metrics::pr_same(s, &sans));
  uint64_t slot = metrics::pk_index(s, &text, 0x2764);
  metrics::fm_pick(s, &text, 0x2764);
  EXPECT_TRUE(metrics::pk_fits(slot, s, &text, 0x2764));
  EXPECT_FALSE(metrics::pk_fits(slot, s, &sans, 0x2764));
  metrics::pk_clear();
  EXPECT_FALSE(metrics::pk_fits(slot, s, &text, 0x2764));
}

TEST(FontSet, VariableWebFonts) {
  Spec var = latin_with();
  var.axes = {{"wght", 100, 400, 900}};
  testfont::Bytes bytes = testfont::build(var);
  auto weights = [](metrics::FontSet* s) {
    std::vector<uint32_t> w;
    for (uint64_t i = 0; i < s->count; ++i) w.push_back(s->faces[i].weight);
    return w;
  };
  Faces f;
  ASSERT_TRUE(metrics::fontset_add_var(f.get(), bytes.data(), bytes.size(), hash("v"), 9, 100, 900,
                                       0, 0, 0, 16));
  EXPECT_EQ(weights(f.get()), (std::vector<uint32_t>{400, 700, 500, 600, 300, 800, 200, 900, 100}));
  for (uint64_t i = 0; i < f.get()->count; ++i) {
    EXPECT_EQ(f.get()->faces[i].var_group, 1);
    EXPECT_EQ(f.get()->faces[i].inst_weight, f.get()->faces[i].weight);
  }
  // Weight 450 picks the 500 face and makes a tenth face at 450, once.
  FontReq r = request({hash("v")}, 9, 450);
  uint32_t p = face_of(f.get(), r, 'a');
  EXPECT_EQ(p, 9u);
  EXPECT_EQ(f.get()->faces[9].inst_weight, 450u);
  EXPECT_EQ(f.get()->faces[9].weight, 500u);
  metrics::pk_clear();
  EXPECT_EQ(face_of(f.get(), r, 'b'), 9u);
  EXPECT_EQ(f.get()->count, 10u);

  Faces g;
  ASSERT_TRUE(metrics::fontset_add_var(g.get(), bytes.data(), bytes.size(), hash("v"), 9, 350, 650,
                                       0, 0, 0, 16));
  EXPECT_EQ(weights(g.get()), (std::vector<uint32_t>{400, 500, 600}));
  EXPECT_EQ(g.get()->faces[0].weight_min, 350u);
  EXPECT_EQ(g.get()->faces[0].weight_max, 650u);

  Spec narrow = latin_with();
  narrow.axes = {{"wght", 300, 400, 700}, {"wdth", 50, 100, 100}};
  testfont::Bytes nb = testfont::build(narrow);
  Faces h;
  ASSERT_TRUE(metrics::fontset_add_var(h.get(), nb.data(), nb.size(), hash("v"), 9, 100, 900, 750,
                                       1250, 0, 16));
  EXPECT_EQ(weights(h.get()), (std::vector<uint32_t>{400, 700, 500, 600, 300}));
  EXPECT_EQ(h.get()->faces[0].inst_width, 1000u);
  EXPECT_EQ(h.get()->faces[4].inst_width, 1000u);
  EXPECT_EQ(h.get()->faces[0].stretch_min, 750u);

  // Static web fonts: 400 brought into the declared range.
  testfont::Bytes plain = testfont::build(latin_with());
  struct Case {
    uint32_t lo, hi, weight;
  } cases[] = {{100, 300, 300}, {700, 900, 700}, {300, 500, 400}, {600, 200, 200}};
  for (const Case& c : cases) {
    Faces s;
    ASSERT_TRUE(metrics::fontset_add_var(s.get(), plain.data(), plain.size(), 1, 9, c.lo, c.hi, 0,
                                         0, 0, 16));
    EXPECT_EQ(s.get()->count, 1u);
    EXPECT_EQ(s.get()->faces[0].weight, c.weight) << c.lo << "-" << c.hi;
    EXPECT_EQ(s.get()->faces[0].var_group, 0);
  }
  Faces bad;
  EXPECT_FALSE(metrics::fontset_add_var(bad.get(), plain.data(), 8, 1, 9, 100, 900, 0, 0, 0, 16));

  // Optical size: a request of size 0 keeps the face's, sizes above 1000
  // target 1000.
  Spec optical = latin_with();
  optical.axes = {{"opsz", 6, 16, 2000}};
  testfont::Bytes ob = testfont::build(optical);
  Faces o;
  ASSERT_TRUE(
      metrics::fontset_add_var(o.get(), ob.data(), ob.size(), hash("o"), 9, 400, 400, 0, 0, 0, 16));
  EXPECT_EQ(o.get()->faces[0].has_opsz, 1);
  EXPECT_EQ(metrics::vf_instance(o.get(), 0, 400, 0), 0u);
  EXPECT_EQ(metrics::vf_instance(o.get(), 0, 400, 16), 0u);
  uint32_t big = metrics::vf_instance(o.get(), 0, 400, 5000);
  EXPECT_EQ(big, 1u);
  EXPECT_EQ(o.get()->faces[1].opsz, 1000u);
  EXPECT_EQ(metrics::pick_instance(o.get(), 0x10000, 400, 5000), 0x10001u);
  EXPECT_EQ(metrics::pick_instance(o.get(), 0xFFFF, 400, 5000), 0xFFFFu);
}

TEST(MetricQueries, WithoutFonts) {
  FontReq r = request();
  EXPECT_EQ(metrics::fm_ascent(nullptr, &r, 16), 13.0);
  EXPECT_EQ(metrics::fm_descent(nullptr, &r, 16), 3.0);
  EXPECT_EQ(metrics::fm_line_gap(nullptr, &r, 16), 0.0);
  EXPECT_EQ(metrics::fm_xheight(nullptr, &r, 16), 13.0);
  EXPECT_EQ(metrics::fm_advance(nullptr, &r, 'a', 16), 16.0);
  EXPECT_EQ(metrics::fm_advance(nullptr, &r, 0x200B, 16), 16.0);
  EXPECT_EQ(metrics::fm_kern(nullptr, &r, 'a', 'b', 16), 0.0);
  EXPECT_EQ(metrics::fm_upem(nullptr, &r), 1000.0);
  EXPECT_EQ(metrics::fm_field_avg(nullptr, &r, 16), -1.0);
  EXPECT_EQ(metrics::fm_field_width(nullptr, &r, 16, 20), -1.0);
  EXPECT_EQ(metrics::round_px(2.5), 3.0);
  EXPECT_EQ(metrics::round_px(-2.5), -2.0);
  EXPECT_EQ(metrics::round_px(NAN), 0.0);
  EXPECT_EQ(metrics::round_px(1e16), 0.0);
  EXPECT_EQ(metrics::round_px(-1e16), 0.0);
  EXPECT_FALSE(metrics::fm_ignorable(0x20));
  EXPECT_TRUE(metrics::fm_ignorable(0xAD));
  EXPECT_TRUE(metrics::fm_ignorable(0xFE0F));
  EXPECT_TRUE(metrics::fm_ignorable(0xE0001));
  EXPECT_FALSE(metrics::fm_ignorable(0x1F600));
  EXPECT_TRUE(metrics::emoji_presentation(0x1F600));
  EXPECT_FALSE(metrics::emoji_presentation(0x2764));
}

TEST(MetricQueries, AdvancesKerningAndVerticalMetrics) {
  Spec s = latin_with({0xAD, 0x200B});
  s.upem = 2048;
  s.ascent = 1854;
  s.descent = 434;
  s.line_gap = 67;
  s.x_height = 1062;
  s.advance[s.cmap['a']] = 1229;
  s.kern = {{{s.cmap['A'], s.cmap['V']}, -150}, {{s.cmap['a'], s.cmap[' ']}, 40}};
  Faces f;
  ASSERT_TRUE(f.add(s, hash("k"), 1, 400));
  ASSERT_TRUE(f.add(latin_with({0x4E00}), hash("other"), 1, 400));
  metrics::FontSet* set = f.get();
  FontReq r = request({hash("k")});
  EXPECT_EQ(metrics::fm_ascent(set, &r, 16), 14.0);   // 14.48
  EXPECT_EQ(metrics::fm_descent(set, &r, 16), 3.0);   // 3.39
  EXPECT_EQ(metrics::fm_line_gap(set, &r, 16), 1.0);  // 0.52
  EXPECT_DOUBLE_EQ(metrics::fm_xheight(set, &r, 16), 1062 * 16 / 2048.0);
  EXPECT_EQ(metrics::fm_upem(set, &r), 2048.0);
  EXPECT_DOUBLE_EQ(metrics::fm_advance(set, &r, 'a', 16), 9.6015625);
  FontReq bold = request({hash("k")}, 9, 700);
  EXPECT_DOUBLE_EQ(metrics::fm_advance(set, &bold, 'a', 16), 9.6015625 + 16 * 0.024);
  EXPECT_EQ(metrics::fm_advance(set, &r, 0x200B, 16), 0.0);
  EXPECT_EQ(metrics::fm_advance(set, &r, 0xAD, 16), 0.0);
  EXPECT_DOUBLE_EQ(metrics::fm_advance(set, &r, ' ', 16), 500 * 16 / 2048.0);

  uint64_t hit = metrics::fm_z_av_treff();
  metrics::fm_advance(set, &r, 'a', 32);  // one entry serves every size
  EXPECT_EQ(metrics::fm_z_av_treff(), hit + 1);

  EXPECT_DOUBLE_EQ(metrics::fm_kern(set, &r, 'A', 'V', 16), -150 * 16 / 2048.0);
  EXPECT_EQ(metrics::fm_kern(set, &r, 'V', 'A', 16), 0.0);
  uint64_t kh = metrics::fm_z_kn_treff();
  EXPECT_EQ(metrics::fm_core_units(set, metrics::fm_pick(set, &r, 'A'), 'A', 'V'), -150);
  EXPECT_EQ(metrics::fm_z_kn_treff(), kh + 1);
  // Characters from different faces do not kern.
  EXPECT_EQ(metrics::fm_kern(set, &r, 'a', 0x4E00, 16), 0.0);
  EXPECT_EQ(metrics::fm_face_cp_adv(set, 0, 'a', 16), 9.6015625);
}

TEST(MetricQueries, FieldWidths) {
  auto set_with = [](Faces& f, int avg, int bbox) {
    Spec s = latin_with();
    s.upem = 2048;
    s.avg_width = avg;
    s.bbox_xmax = bbox;
    return f.add(s);
  };
  FontReq r = request();
  Faces f;
  ASSERT_TRUE(set_with(f, 904, 2355));
  EXPECT_DOUBLE_EQ(metrics::fm_field_avg(f.get(), &r, 16), 7.0625);
  EXPECT_DOUBLE_EQ(metrics::fm_field_avg(f.get(), &r, 13.333), 6.0);
  EXPECT_DOUBLE_EQ(metrics::fm_field_width(f.get(), &r, 16, 20), 153.0);
  Faces half;
  ASSERT_TRUE(set_with(half, 960, 2048));
  EXPECT_DOUBLE_EQ(metrics::fm_field_avg(half.get(), &r, 16), 8.0);  // exactly 7.5
  Faces none;
  ASSERT_TRUE(set_with(none, 0, 2048));
  EXPECT_EQ(metrics::fm_field_avg(none.get(), &r, 16), -1.0);
  Faces nobox;
  ASSERT_TRUE(set_with(nobox, 904, 0));
  EXPECT_EQ(metrics::fm_field_width(nobox.get(), &r, 16, 20), -1.0);
}

TEST(MetricQueries, FaceIdentities) {
  Faces f;
  testfont::Bytes b = testfont::build(latin_with());
  const testfont::Bytes* k = f.keep(b);
  metrics::FontSet* s = f.get();
  ASSERT_TRUE(metrics::fontset_add(s, k->data(), k->size(), hash("a"), 1, 400, 0));
  ASSERT_TRUE(metrics::fontset_add(s, k->data(), k->size(), hash("a"), 2, 400, 0));
  ASSERT_TRUE(metrics::fontset_add(s, k->data(), k->size(), hash("a"), 1, 700, 0));
  uint32_t a = metrics::fm_face_uid(s, 0);
  EXPECT_GE(a, 1u);
  EXPECT_LE(a, 32767u);
  EXPECT_EQ(metrics::fm_face_uid(s, 1), a);  // the generic family plays no part
  EXPECT_EQ(metrics::fm_face_uid(s, 0x20000), a);
  EXPECT_NE(metrics::fm_face_uid(s, 2), a);
  EXPECT_EQ(metrics::fm_face_uid(s, 2), metrics::fm_face_uid(s, 2));
}

TEST(EmojiSequences, ContinuationAndLigatures) {
  EXPECT_TRUE(metrics::fm_emoji_seq_cont(0x1F44D, 0x1F3FD, false));
  EXPECT_FALSE(metrics::fm_emoji_seq_cont('A', 'B', true));
  EXPECT_TRUE(metrics::fm_emoji_seq_cont(0x200D, 'A', false));
  EXPECT_TRUE(metrics::fm_emoji_seq_cont('A', 0xFE0F, false));
  EXPECT_TRUE(metrics::fm_emoji_seq_cont('1', 0x20E3, false));
  EXPECT_TRUE(metrics::fm_emoji_seq_cont(0x1F3F4, 0xE0067, false));
  EXPECT_TRUE(metrics::fm_emoji_seq_cont(0x1F1E9, 0x1F1EA, true));
  EXPECT_FALSE(metrics::fm_emoji_seq_cont(0x1F1E9, 0x1F1EA, false));

  // A colour face with the family ligature man ZWJ woman ZWJ girl, the
  // keycap ligature 1 + U+20E3, and a 17-glyph ligature of "a".
  Spec e;
  e.colour = true;
  e.glyphs = 1;
  for (uint32_t cp : {0x1F468u, 0x1F469u, 0x1F467u, 0x200Du, 0x31u, 0x20E3u, 0x61u})
    e.cmap[cp] = e.glyphs++;
  uint16_t fam = e.glyphs++;
  uint16_t key = e.glyphs++;
  uint16_t many = e.glyphs++;
  e.advance[fam] = 1200;
  uint16_t man = e.cmap[0x1F468], woman = e.cmap[0x1F469], girl = e.cmap[0x1F467];
  uint16_t zwj = e.cmap[0x200D];
  e.ccmp.push_back({{man, zwj, woman, zwj, girl}, fam});
  e.ccmp.push_back({{e.cmap[0x31], e.cmap[0x20E3]}, key});
  e.ccmp.push_back({std::vector<uint16_t>(17, e.cmap[0x61]), many});
  Faces f;
  ASSERT_TRUE(f.add(e));
  metrics::FontSet* s = f.get();
  uint32_t g = 0;
  const uint32_t family[] = {0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467};
  EXPECT_EQ(metrics::fm_emoji_lig(s, 0, family, 5, &g), 5u);
  EXPECT_EQ(g, fam);
  EXPECT_DOUBLE_EQ(metrics::fm_emoji_lig_adv(s, 0, g, 20), 24.0);
  const uint32_t keycap[] = {0x31, 0xFE0F, 0x20E3, 0xFE0F};
  EXPECT_EQ(metrics::fm_emoji_lig(s, 0, keycap, 4, &g), 4u);  // trailing selector included
  EXPECT_EQ(g, key);
  // An unmapped code point that is not ignorable ends the glyph list.
  const uint32_t cut[] = {0x1F468, 0x4E00, 0x200D, 0x1F469};
  EXPECT_EQ(metrics::fm_emoji_lig(s, 0, cut, 4, &g), 0u);
  const uint32_t lone[] = {0x1F468};
  EXPECT_EQ(metrics::fm_emoji_lig(s, 0, lone, 1, &g), 0u);
  // Only 16 glyphs are offered: a 17-glyph ligature is never found.
  std::vector<uint32_t> as(20, 0x61);
  EXPECT_EQ(metrics::fm_emoji_lig(s, 0, as.data(), 20, &g), 0u);
  EXPECT_EQ(metrics::fm_emoji_lig(nullptr, 0, family, 5, &g), 0u);
  Faces plain;
  ASSERT_TRUE(plain.add(latin_with({0x1F468, 0x200D, 0x1F469, 0x1F467})));
  EXPECT_EQ(metrics::fm_emoji_lig(plain.get(), 0, family, 5, &g), 0u);
}

TEST(EmojiSequences, VariationSelectorWidth) {
  Faces f;
  ASSERT_TRUE(f.add(latin_with({0x2764}, 1000), hash("text"), 1));
  Spec colour = latin_with({0x2764}, 1250);
  colour.colour = true;
  ASSERT_TRUE(f.add(colour));
  FontReq r = request({hash("text")});
  EXPECT_DOUBLE_EQ(metrics::fm_vs16_delta(f.get(), &r, 0x2764, 16), 4.0);
  EXPECT_EQ(metrics::fm_vs16_delta(f.get(), &r, 0, 16), 0.0);
  EXPECT_EQ(metrics::fm_vs16_delta(nullptr, &r, 0x2764, 16), 0.0);
  // When the picked face is the colour face already: 0.
  Faces only;
  ASSERT_TRUE(only.add(colour));
  EXPECT_EQ(metrics::fm_vs16_delta(only.get(), &r, 0x2764, 16), 0.0);
}

}  // namespace
