// The IDN display checks: which "xn--" labels may be shown decoded, and the
// display form of a name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/idna/idna.h"

namespace {

const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// "xn--" and the Punycode form of the code points.
std::string xn(const std::vector<uint32_t>& cps) {
  rt::RtBuf b{nullptr, 0, 0};
  EXPECT_TRUE(idna::punycode_encode(cps.data(), cps.size(), &b));
  std::string out = "xn--" + std::string(reinterpret_cast<char*>(b.data), b.len);
  rt::buf_free(&b);
  return out;
}

bool shown(const std::string& name) {
  return idna::display_ok(U(name), name.size());
}

std::string display(const std::string& name, bool* converted = nullptr) {
  rt::RtBuf b{nullptr, 0, 0};
  bool ok = idna::to_unicode(U(name), name.size(), &b);
  if (converted != nullptr) *converted = ok;
  std::string out(reinterpret_cast<char*>(b.data), b.len);
  rt::buf_free(&b);
  return out;
}

// Sample letters of each script.
const uint32_t kLatin = 'a';
const uint32_t kGreek = 0x3B1;
const uint32_t kCyrillic = 0x43F;
const uint32_t kArabic = 0x628;
const uint32_t kHan = 0x4E2D;
const uint32_t kHiragana = 0x3042;
const uint32_t kKatakana = 0x30A2;
const uint32_t kHangul = 0xD55C;
const uint32_t kBopomofo = 0x3105;

TEST(IdnDisplay, ScriptsPerLabel) {
  struct Case {
    std::vector<uint32_t> cps;
    bool ok;
    const char* what;
  } cases[] = {
      {{kCyrillic, kCyrillic + 1, kCyrillic + 2}, true, "Cyrillic only"},
      {{kGreek, kGreek + 1}, true, "Greek only"},
      {{kArabic, kArabic + 1}, true, "Arabic only"},
      {{kLatin, 0xE9, kLatin}, true, "Latin only"},
      {{kLatin, kCyrillic}, false, "Latin with Cyrillic"},
      {{kLatin, kGreek}, false, "Latin with Greek"},
      {{kHan, kHiragana, kLatin}, true, "Han, Hiragana, Latin"},
      {{kHan, kKatakana, kHiragana}, true, "Han with both kana"},
      {{kHan, kLatin}, false, "Han with Latin alone"},
      {{kHiragana, kKatakana}, false, "kana without Han"},
      {{kHan, kHangul}, true, "Han with Hangul"},
      {{kHangul, kLatin}, false, "Hangul with Latin, no Han"},
      {{kHan, kHangul, kHiragana}, false, "Han, Hangul and Hiragana"},
      {{kHan, kBopomofo}, true, "Han with Bopomofo"},
      {{kHan, kBopomofo, kKatakana}, false, "Han, Bopomofo and Katakana"},
      {{kHan, kArabic}, false, "Han with Arabic"},
      {{0x301, kLatin}, false, "a leading combining mark"},
      {{kLatin, 0x301}, true, "a mark after a letter"},
      {{'1', '2', 0x661}, false, "ASCII digits with Arabic-Indic digits"},
      {{'1', kArabic, '2'}, true, "ASCII digits with Arabic letters"},
      {{kLatin, 0x378}, false, "an unassigned code point"},
      {{'-', '1'}, true, "Common only"},
  };
  for (const Case& c : cases) {
    std::string label = xn(c.cps);
    EXPECT_EQ(shown(label + ".example"), c.ok) << c.what << " " << label;
  }
}

TEST(IdnDisplay, LabelsWithoutPrefixOrThatDoNotDecode) {
  EXPECT_TRUE(shown("example.com"));
  EXPECT_TRUE(shown("xn--.com"));  // 4 bytes: no prefix in this sense
  EXPECT_TRUE(shown(""));
  EXPECT_FALSE(shown("xn---.com"));    // decodes to no code point at all
  EXPECT_FALSE(shown("xn--zz!.com"));  // does not decode
  EXPECT_TRUE(shown("xn--abc-.com"));  // just the basic code points: Latin
  EXPECT_TRUE(shown("xn--a.com"));     // U+0080, a Common control character
  EXPECT_TRUE(idna::hat_vorsilbe(U("XN--abc"), 0, 7));
  EXPECT_FALSE(idna::hat_vorsilbe(U("xn--"), 0, 4));
  EXPECT_FALSE(idna::hat_vorsilbe(U("xnn-abc"), 0, 7));
}

TEST(IdnDisplay, DisplayForm) {
  bool converted = false;
  EXPECT_EQ(display("Example.com.", &converted), "Example.com");
  EXPECT_TRUE(converted);

  std::string cyr = xn({kCyrillic, kCyrillic + 1});
  EXPECT_EQ(display("www." + cyr + ".example", &converted), "www.\xD0\xBF\xD1\x80.example");
  EXPECT_TRUE(converted);

  // One failing label keeps the whole name in ASCII.
  std::string mixed = xn({kLatin, kCyrillic});
  std::string name = cyr + "." + mixed + ".example";
  EXPECT_EQ(display(name, &converted), name);
  EXPECT_FALSE(converted);
}

TEST(IdnDisplay, ScriptLookup) {
  uint64_t* t = idna::skripte_map();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(idna::script_of(t, 'a'), idna::kScriptLatin);
  EXPECT_EQ(idna::script_of(t, '1'), idna::kScriptCommon);
  EXPECT_EQ(idna::script_of(t, 0x300), idna::kScriptInherited);
  EXPECT_EQ(idna::script_of(t, kGreek), idna::kScriptGreek);
  EXPECT_EQ(idna::script_of(t, kCyrillic), idna::kScriptCyrillic);
  EXPECT_EQ(idna::script_of(t, kHan), idna::kScriptHan);
  EXPECT_EQ(idna::script_of(t, kHiragana), idna::kScriptHiragana);
  EXPECT_EQ(idna::script_of(t, kKatakana), idna::kScriptKatakana);
  EXPECT_EQ(idna::script_of(t, kHangul), idna::kScriptHangul);
  EXPECT_EQ(idna::script_of(t, kBopomofo), idna::kScriptBopomofo);
  EXPECT_EQ(idna::script_of(t, 0x3E2), 11);  // Coptic
  EXPECT_EQ(idna::script_of(t, 0x531), 12);  // Armenian
  EXPECT_EQ(idna::script_of(t, 0x5D0), 13);  // Hebrew
  EXPECT_EQ(idna::script_of(t, kArabic), 14);
  EXPECT_EQ(idna::script_of(t, 0x378), 0);
  EXPECT_EQ(idna::script_of(t, 0x10FFFF), 0);
  EXPECT_EQ(idna::script_of(t, 0x20000), idna::kScriptHan);
  EXPECT_EQ(idna::script_of(nullptr, 'a'), 0);
  idna::skripte_free(t);
  idna::skripte_free(nullptr);
}

}  // namespace
