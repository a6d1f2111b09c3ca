#include "dom/node/names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/gc/rt.h"

using names::Names;

namespace {

uint32_t intern(Names* t, const std::string& s) {
  return names::names_of_bytes(t, s.data(), s.size());
}
uint32_t find(const Names* t, const std::string& s) {
  return names::names_find_bytes(t, s.data(), s.size());
}
std::string name_of(const Names* t, uint32_t id) {
  const uint8_t* p = names::names_ptr(t, id);
  return p == nullptr ? std::string()
                      : std::string(reinterpret_cast<const char*>(p), names::names_length(t, id));
}

struct Table {
  Names t;
  Table() { names::names_new(&t); }
  ~Table() { names::names_free(&t); }
};

// While it lives, the process may map no new memory (its address-space
// limit is lowered to 0), so page-heap blocks that the block cache cannot
// supply are refused. Nothing between construction and destruction may call
// malloc.
struct NoNewMappings {
  static constexpr uint64_t kRlimitAs = 9;
  uint64_t saved[2] = {0, 0};
  bool active = false;
  NoNewMappings() {
    if (rt::sys_failed(
            rt::win_syscall(rt::SYS_getrlimit, kRlimitAs, reinterpret_cast<uint64_t>(saved))))
      return;
    uint64_t shut[2] = {0, saved[1]};
    active = !rt::sys_failed(
        rt::win_syscall(rt::SYS_setrlimit, kRlimitAs, reinterpret_cast<uint64_t>(shut)));
  }
  ~NoNewMappings() {
    if (active) rt::win_syscall(rt::SYS_setrlimit, kRlimitAs, reinterpret_cast<uint64_t>(saved));
  }
};

}  // namespace

TEST(Names, InitInternsThePredefinedNamesInOrder) {
  Table tb;
  ASSERT_TRUE(names::names_init(&tb.t));
  EXPECT_EQ(tb.t.ready, 1);
  EXPECT_EQ(names::names_count(&tb.t), 124u);
  struct {
    const char* word;
    uint32_t id;
  } cases[] = {{"html", names::kAtomHtml},
               {"p", names::kAtomP},
               {"ruby", names::kAtomRuby},
               {"foreignObject", names::kAtomForeignObject},
               {"annotation-xml", 112},
               {"div", 25},
               {"select", 98},
               {"id", 117}};
  for (const auto& c : cases) EXPECT_EQ(find(&tb.t, c.word), c.id) << c.word;
  // No case folding: lower-case foreignobject and capital DIV are other names.
  EXPECT_EQ(find(&tb.t, "foreignobject"), 0u);
  EXPECT_EQ(intern(&tb.t, "DIV"), 125u);
  EXPECT_EQ(intern(&tb.t, "div"), 25u);
  EXPECT_EQ(name_of(&tb.t, 113), "foreignObject");
}

TEST(Names, InternIsStableAndFindNeverGrows) {
  Table tb;
  EXPECT_EQ(find(&tb.t, "a"), 0u);  // no slots yet
  EXPECT_EQ(tb.t.slot_count, 0u);
  uint32_t a = intern(&tb.t, "alpha");
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(intern(&tb.t, "alpha"), a);
  EXPECT_EQ(names::names_count(&tb.t), 1u);
  EXPECT_EQ(find(&tb.t, "beta"), 0u);
  EXPECT_EQ(names::names_count(&tb.t), 1u);
  // The empty name is a name of its own.
  uint32_t e = intern(&tb.t, "");
  EXPECT_EQ(e, 2u);
  EXPECT_EQ(find(&tb.t, ""), e);
  EXPECT_TRUE(names::names_equal_ascii(&tb.t, e, "", 0));
  // Invalid ids read as the empty name everywhere.
  EXPECT_TRUE(names::names_equal_ascii(&tb.t, 0, "", 0));
  EXPECT_TRUE(names::names_equal_ascii(&tb.t, 99, "", 0));
  EXPECT_FALSE(names::names_equal_ascii(&tb.t, a, "alph", 4));
  EXPECT_TRUE(names::names_equal_ascii(&tb.t, a, "alpha", 5));
  EXPECT_EQ(names::names_ptr(&tb.t, 0), nullptr);
  EXPECT_EQ(names::names_ptr(&tb.t, 3), nullptr);
  EXPECT_EQ(names::names_length(&tb.t, 3), 0u);
}

TEST(Names, GrowthAtId256KeepsEveryName) {
  Table tb;
  for (int i = 1; i <= 255; ++i) ASSERT_EQ(intern(&tb.t, "n" + std::to_string(i)), uint32_t(i));
  EXPECT_EQ(tb.t.entry_capacity, 256u);
  EXPECT_EQ(tb.t.slot_count, 512u);
  EXPECT_EQ(intern(&tb.t, "n256"), 256u);
  EXPECT_EQ(tb.t.entry_capacity, 512u);
  EXPECT_EQ(tb.t.slot_count, 1024u);
  for (int i = 1; i <= 3000; ++i) ASSERT_EQ(intern(&tb.t, "n" + std::to_string(i)), uint32_t(i));
  for (int i = 1; i <= 3000; i += 97) EXPECT_EQ(name_of(&tb.t, i), "n" + std::to_string(i));
  EXPECT_LT(2 * names::names_count(&tb.t), tb.t.slot_count);
}

TEST(Names, InternFromPartOfAStoredName) {
  Table tb;
  // Fill the name bytes up to their capacity so that the next intern moves
  // them while its source lies inside them.
  uint32_t long_id = intern(&tb.t, std::string(64, 'x'));
  const uint8_t* p = names::names_ptr(&tb.t, long_id);
  uint32_t part = names::names_of_bytes(&tb.t, p, 10);
  EXPECT_EQ(name_of(&tb.t, part), std::string(10, 'x'));
  EXPECT_EQ(find(&tb.t, std::string(10, 'x')), part);
}

TEST(Names, Wtf8EncodingAndDecoding) {
  struct {
    uint32_t cp;
    std::string bytes;
  } cases[] = {{0x41, "A"},
               {0xE9, "\xC3\xA9"},
               {0x800, "\xE0\xA0\x80"},
               {0xD800, "\xED\xA0\x80"},
               {0x10000, "\xF0\x90\x80\x80"},
               {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  Table tb;
  for (const auto& c : cases) {
    mem::CpBuf in{};
    mem::cp_push(&in, c.cp);
    mem::MemBuf out{};
    mem::buf_push(&out, 'z');  // replaced, not appended to
    names::cp_after_wtf8(&in, &out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), out.len), c.bytes) << c.cp;
    uint32_t id = names::names_of_cp(&tb.t, &in);
    mem::CpBuf back{};
    names::names_after_cpbuf(&tb.t, id, &back);
    ASSERT_EQ(back.len, 1u);
    EXPECT_EQ(back.data[0], c.cp);
    mem::cp_free(&in);
    mem::cp_free(&back);
    mem::buf_free(&out);
  }
}

// Interning code points must hand out exactly the ids that interning their
// UTF-8 bytes does, whether the name is predefined, new, non-ASCII, or has a
// code point whose low byte alone would read as an ASCII letter.
TEST(Names, CodePointsAndBytesInternAlike) {
  const std::u32string cases[] = {U"div",       U"svg",       U"foreignObject", U"x-widget",   U"",
                                  U"caf\u00e9", U"\u0161pan", U"\u0170",        U"a\U0001F600"};
  Table by_cp;
  Table by_bytes;
  for (int round = 0; round < 2; ++round) {  // the second round finds them all
    for (const std::u32string& c : cases) {
      std::vector<uint32_t> cps(c.begin(), c.end());
      mem::CpBuf view{cps.data(), cps.size(), cps.size()};
      mem::MemBuf utf8{};
      names::cp_after_wtf8(&view, &utf8);
      uint32_t want = names::names_of_bytes(&by_bytes.t, utf8.data, utf8.len);
      EXPECT_EQ(names::names_of_cps(&by_cp.t, cps.data(), cps.size()), want);
      EXPECT_EQ(names::names_of_cp(&by_cp.t, &view), want);
      mem::buf_free(&utf8);
    }
  }
  // U+0170 has the low byte 0x70 ("p"): it must not be taken for "p".
  uint32_t p = 'p';
  uint32_t wide = 0x170;
  EXPECT_NE(names::names_of_cps(&by_cp.t, &p, 1), names::names_of_cps(&by_cp.t, &wide, 1));
}

TEST(Names, InternThatCannotStoreItsBytesHandsOutNoId) {
  Table tb;
  ASSERT_TRUE(names::names_init(&tb.t));
  // The name bytes get room to spare, so that only the key buffer runs short:
  // a 100000-byte key needs a block of 32 pages, more than the block cache
  // ever holds.
  mem::buf_grow(&tb.t.name_bytes, uint64_t{1} << 18);
  ASSERT_GE(tb.t.name_bytes.cap, uint64_t{1} << 18);
  mem::CpBuf cps{};
  for (int i = 0; i < 100000; ++i) ASSERT_TRUE(mem::cp_push(&cps, 'a' + i % 26));
  std::string big(300000, 'q');  // beyond the room of the name bytes
  uint32_t from_cp = 1;
  uint32_t from_bytes = 1;
  {
    NoNewMappings shut;
    if (!shut.active) GTEST_SKIP() << "address-space limit not adjustable";
    from_cp = names::names_of_cp(&tb.t, &cps);
    from_bytes = intern(&tb.t, big);
  }
  EXPECT_EQ(from_cp, 0u);
  EXPECT_EQ(from_bytes, 0u);
  EXPECT_EQ(names::names_count(&tb.t), 124u);
  // Once memory can be had again, the same name interns whole.
  uint32_t id = names::names_of_cp(&tb.t, &cps);
  EXPECT_EQ(id, 125u);
  EXPECT_EQ(names::names_length(&tb.t, id), 100000u);
  mem::CpBuf back{};
  names::names_after_cpbuf(&tb.t, id, &back);
  EXPECT_TRUE(mem::cp_eq_cp(&back, &cps));
  mem::cp_free(&back);
  mem::cp_free(&cps);
}

TEST(Names, DecodingOfStrayBytes) {
  Table tb;
  struct {
    std::string bytes;
    uint32_t cp;
  } cases[] = {{"\x80", 0x80}, {"\xC3", 0xC0}, {"\xE2\x82", 0x2080}};
  for (const auto& c : cases) {
    uint32_t id = intern(&tb.t, c.bytes);
    mem::CpBuf out{};
    names::names_after_cpbuf(&tb.t, id, &out);
    ASSERT_EQ(out.len, 1u);
    EXPECT_EQ(out.data[0], c.cp);
    mem::cp_free(&out);
  }
  mem::CpBuf out{};
  names::names_after_cpbuf(&tb.t, 0, &out);
  names::names_after_cpbuf(&tb.t, 1000, &out);
  EXPECT_EQ(out.len, 0u);
}

TEST(Names, FreeTwiceIsHarmless) {
  Names t;
  names::names_new(&t);
  ASSERT_TRUE(names::names_init(&t));
  names::names_free(&t);
  EXPECT_EQ(t.count, 0u);
  EXPECT_EQ(t.ready, 0);
  names::names_free(&t);
  EXPECT_EQ(find(&t, "html"), 0u);
}
