// Conformance: the html5lib encoding-detection tests through the byte-order
// mark and the meta prescan, every label of the WHATWG Encoding Standard, and
// every entry of every index decoded and encoded back. Known failures are
// listed in expected/encoding.txt.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "html/encoding/charset.h"
#include "html/encoding/encoding.h"
#include "support/expectations.h"
#include "support/shared_data.h"

namespace {

const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string name_of(uint32_t id) {
  std::string s;
  for (uint32_t i = 0; i < charset::encoding_name_len(id); i++)
    s.push_back(char(charset::encoding_name_at(id, i)));
  return s;
}

// One group of checks. Known failures are listed in expected/encoding.txt;
// a case id is the group's scope followed by the case's key.
struct Tally {
  std::string scope;
  expectations::Suite suite;
  Tally(const std::string& scope, const std::string& what)
      : scope(scope + ":"), suite("html/encoding/expected/encoding.txt", scope + ":", what) {}
  void check(const std::string& key, bool ok, const std::string& detail = "") {
    suite.check(scope + key, ok, detail);
  }
  void report() { suite.finish(); }
};

// ---- html5lib encoding tests ----------------------------------------------------

struct DatCase {
  std::string data, encoding;
};

std::vector<DatCase> read_dat(const std::string& path) {
  std::vector<DatCase> out;
  std::string text = read_file(path);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i] != "#data") continue;
    DatCase c;
    size_t k = i + 1;
    for (bool first = true; k < lines.size() && lines[k] != "#encoding"; k++, first = false) {
      if (!first) c.data += "\n";
      c.data += lines[k];
    }
    if (k + 1 < lines.size()) c.encoding = lines[k + 1];
    out.push_back(c);
    i = k;
  }
  return out;
}

// The charset transcoder's order: byte-order mark, then the label that the
// meta prescan finds (UTF-16 meaning UTF-8, undecodable ids dropped), else
// windows-1252.
uint32_t transcoder_detect(const std::string& page) {
  if (uint32_t id = encoding::bom_encoding(u8(page), page.size())) return id;
  uint64_t a, z;
  if (encoding::prescan_meta_label_range(u8(page), page.size(), &a, &z)) {
    uint32_t id = charset::encoding_from_label(u8(page), a, z);
    if (id == 2 || id == 3) id = 1;
    if (charset::encoding_supported(id)) return id;
  }
  return 22;
}

TEST(EncodingConformance, Html5libDetection) {
  SKIP_WITHOUT_SHARED_DATA("html5lib-tests/encoding");
  // scripted/ needs a script to write the meta element: out of reach of a
  // byte-level prescan, so it is not run here.
  const char* files[] = {"tests1.dat", "tests2.dat", "test-yahoo-jp.dat"};
  // Case ids: the .dat file and the case's 1-based number in it.
  Tally full{"prescan", "html5lib encoding (BOM + prescan + WHATWG labels)"};
  Tally parser{"sniff", "html5lib encoding (parser sniff, cases in the parser's eight encodings)"};
  for (const char* f : files) {
    int number = 0;
    for (const DatCase& c : read_dat(testdata::path(std::string("html5lib-tests/encoding/") + f))) {
      std::string key = std::string(f) + ":" + std::to_string(++number);
      uint32_t want = charset::encoding_from_label(u8(c.encoding), 0, c.encoding.size());
      uint32_t got = transcoder_detect(c.data);
      full.check(key, want != 0 && got == want,
                 "want " + c.encoding + " got " + name_of(got) + " for: " + c.data.substr(0, 60));
      uint32_t pwant = encoding::encoding_from_label(u8(c.encoding), 0, c.encoding.size());
      if (pwant == 0) continue;
      uint32_t pgot = encoding::encoding_sniff(u8(c.data), c.data.size(), nullptr, 0);
      parser.check(key, pgot == pwant,
                   "want " + c.encoding + " got id " + std::to_string(pgot) +
                       " for: " + c.data.substr(0, 60));
    }
  }
  full.report();
  parser.report();
}

// ---- Labels ------------------------------------------------------------------------

TEST(EncodingConformance, WhatwgLabels) {
  SKIP_WITHOUT_SHARED_DATA("whatwg-encoding/encodings.json");
  // Every string literal of the file in order: "labels" opens a list of
  // labels that the following "name" and its value close.
  std::string json = read_file(testdata::path("whatwg-encoding/encodings.json"));
  std::vector<std::string> strs;
  for (size_t i = 0; i < json.size(); i++) {
    if (json[i] != '"') continue;
    size_t j = json.find('"', i + 1);
    strs.push_back(json.substr(i + 1, j - i - 1));
    i = j;
  }
  Tally t{"labels", "WHATWG labels"};
  int labels = 0;
  for (size_t i = 0; i < strs.size(); i++) {
    if (strs[i] != "labels") continue;
    size_t k = i + 1;
    while (k < strs.size() && strs[k] != "name") k++;
    ASSERT_LT(k + 1, strs.size());
    const std::string& name = strs[k + 1];
    for (size_t l = i + 1; l < k; l++) {
      std::string upper = strs[l];
      for (char& ch : upper) ch = char(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
      const std::string forms[] = {strs[l], upper, " \t" + strs[l] + "\n\f\r"};
      const char* kinds[] = {"", " upper-case", " with white space"};
      for (int k = 0; k < 3; ++k) {
        uint32_t id = charset::encoding_from_label(u8(forms[k]), 0, forms[k].size());
        t.check(strs[l] + kinds[k], name_of(id) == name,
                "label '" + forms[k] + "' gives '" + name_of(id) + "', want " + name);
      }
      labels++;
    }
    i = k + 1;
  }
  EXPECT_EQ(labels, 228);
  t.report();
}

// ---- Indexes -----------------------------------------------------------------------

// pointer -> code point of an index-*.txt file.
std::map<uint32_t, uint32_t> read_index(const std::string& name) {
  std::map<uint32_t, uint32_t> m;
  std::istringstream in(read_file(testdata::path("whatwg-encoding/index-" + name + ".txt")));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    unsigned p, c;
    if (std::sscanf(line.c_str(), " %u 0x%x", &p, &c) == 2) m[p] = c;
  }
  return m;
}

// Code point -> pointer, keeping the lowest pointer that `keep` accepts.
template <typename F>
std::map<uint32_t, uint32_t> lowest_pointers(const std::map<uint32_t, uint32_t>& index, F keep) {
  std::map<uint32_t, uint32_t> r;
  for (auto [p, c] : index) {
    if (keep(p) && !r.count(c)) r[c] = p;
  }
  return r;
}

std::string show(const std::vector<uint32_t>& v) {
  std::string s;
  char buf[16];
  for (uint32_t c : v) std::snprintf(buf, sizeof buf, " U+%04X", c), s += buf;
  return s;
}

std::string show_bytes(const std::string& b) {
  std::string s;
  char buf[8];
  for (unsigned char c : b) std::snprintf(buf, sizeof buf, " %02X", c), s += buf;
  return s;
}

// Decodes bytes with id and checks that they give exactly cp, without error.
void check_decode(Tally& t, uint32_t id, const std::string& bytes, uint32_t cp) {
  mem::CpBuf b;
  mem::cp_new(&b);
  bool ok = charset::encoding_decode(id, u8(bytes), bytes.size(), false, &b);
  std::vector<uint32_t> got(b.data, b.data + b.len);
  mem::cp_free(&b);
  t.check(name_of(id) + show_bytes(bytes), ok && got == std::vector<uint32_t>{cp},
          "gives" + show(got) + ", want" + show({cp}));
}

void check_encode(Tally& t, uint32_t id, uint32_t cp, const std::string& want) {
  uint8_t buf[8];
  uint32_t n = charset::encoding_encode_char(id, cp, buf);
  std::string got(reinterpret_cast<char*>(buf), n);
  char c[16];
  std::snprintf(c, sizeof c, "U+%04X", cp);
  t.check(name_of(id) + " encodes " + c, got == want,
          "as" + show_bytes(got) + ", want" + show_bytes(want));
}

std::string bytes(std::initializer_list<uint32_t> b) {
  std::string s;
  for (uint32_t x : b) s.push_back(char(x));
  return s;
}

std::string sjis_bytes(uint32_t p) {
  uint32_t lead = p / 188, trail = p % 188;
  return bytes({lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41)});
}

std::string big5_bytes(uint32_t p) {
  uint32_t trail = p % 157;
  return bytes({p / 157 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x62)});
}

TEST(EncodingConformance, SingleByteIndexes) {
  SKIP_WITHOUT_SHARED_DATA("whatwg-encoding/index-windows-1252.txt");
  Tally t{"single-byte", "single-byte indexes"};
  for (uint32_t id = 1; id <= charset::kEncodingCount; id++) {
    if (!charset::encoding_is_single_byte(id)) continue;
    std::string name = name_of(id);
    if (id == 40) name = "ISO-8859-8";
    for (char& ch : name) ch = char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    auto index = read_index(name);
    ASSERT_FALSE(index.empty()) << name;
    for (uint32_t b = 0; b < 0x80; b++) {
      check_decode(t, id, bytes({b}), b);
      check_encode(t, id, b, bytes({b}));
    }
    auto first = lowest_pointers(index, [](uint32_t) { return true; });
    for (uint32_t p = 0; p < 128; p++) {
      auto it = index.find(p);
      if (it == index.end()) {
        // An empty entry decodes to one U+FFFD with the error reported.
        mem::CpBuf b;
        mem::cp_new(&b);
        std::string one = bytes({0x80 + p});
        bool ok = charset::encoding_decode(id, u8(one), 1, false, &b);
        t.check(name + " empty byte" + show_bytes(one), !ok && b.len == 1 && b.data[0] == 0xFFFD);
        mem::cp_free(&b);
        continue;
      }
      check_decode(t, id, bytes({0x80 + p}), it->second);
      check_encode(t, id, it->second, bytes({0x80 + first[it->second]}));
    }
  }
  t.report();
}

TEST(EncodingConformance, Jis0208Indexes) {
  SKIP_WITHOUT_SHARED_DATA("whatwg-encoding/index-jis0208.txt");
  auto index = read_index("jis0208");
  ASSERT_EQ(index.size(), 7724u);
  Tally t{"jis0208", "index jis0208 (EUC-JP, Shift_JIS, ISO-2022-JP)"};
  for (auto [p, c] : index) {
    if (p < 8836) {
      check_decode(t, 32, bytes({0xA1 + p / 94, 0xA1 + p % 94}), c);
      check_decode(t, 35, bytes({0x1B, 0x24, 0x42, 0x21 + p / 94, 0x21 + p % 94}), c);
    }
    check_decode(t, 34, sjis_bytes(p), c);
  }
  // Encoders: Shift_JIS takes the lowest pointer outside 8272-8835, EUC-JP
  // the lowest of all; ISO-2022-JP encodes only ASCII.
  auto sjis = lowest_pointers(index, [](uint32_t p) { return p < 8272 || p > 8835; });
  auto eucjp = lowest_pointers(index, [](uint32_t) { return true; });
  EXPECT_EQ(sjis.size(), charset::kSjisReverse);
  EXPECT_EQ(eucjp.size(), charset::kJis0208Reverse);
  for (auto [c, p] : sjis) {
    std::string want = sjis_bytes(p);
    if (c == 0xA5 || c == 0x203E || c == 0x80 || (c >= 0xFF61 && c <= 0xFF9F))
      continue;  // single bytes first
    check_encode(t, 34, c, want);
    check_decode(t, 34, want, c);
  }
  for (auto [c, p] : eucjp) {
    if (c == 0xA5 || c == 0x203E || (c >= 0xFF61 && c <= 0xFF9F)) continue;
    std::string want = bytes({p / 94 + 0xA1, p % 94 + 0xA1});
    check_encode(t, 32, c, want);
    check_decode(t, 32, want, c);
    check_encode(t, 35, c, "");
  }
  // U+2212 is encoded as U+FF0D.
  check_encode(t, 34, 0x2212, sjis_bytes(sjis[0xFF0D]));
  check_encode(t, 32, 0x2212, bytes({eucjp[0xFF0D] / 94 + 0xA1, eucjp[0xFF0D] % 94 + 0xA1}));
  // Half-width katakana and the user-defined area.
  for (uint32_t k = 0; k < 63; k++) {
    check_decode(t, 34, bytes({0xA1 + k}), 0xFF61 + k);
    check_encode(t, 34, 0xFF61 + k, bytes({0xA1 + k}));
    check_decode(t, 32, bytes({0x8E, 0xA1 + k}), 0xFF61 + k);
    check_encode(t, 32, 0xFF61 + k, bytes({0x8E, 0xA1 + k}));
    check_decode(t, 35, bytes({0x1B, 0x28, 0x49, 0x21 + k}), 0xFF61 + k);
  }
  for (uint32_t p = 8836; p <= 10715; p++) check_decode(t, 34, sjis_bytes(p), 0xE000 + p - 8836);
  t.report();
}

TEST(EncodingConformance, Jis0212Index) {
  SKIP_WITHOUT_SHARED_DATA("whatwg-encoding/index-jis0212.txt");
  auto index = read_index("jis0212");
  Tally t{"jis0212", "index jis0212 (EUC-JP)"};
  for (auto [p, c] : index) check_decode(t, 32, bytes({0x8F, 0xA1 + p / 94, 0xA1 + p % 94}), c);
  for (uint32_t p = 0; p < 94 * 94; p++) {
    if (index.count(p)) continue;
    mem::CpBuf b;
    mem::cp_new(&b);
    std::string s = bytes({0x8F, 0xA1 + p / 94, 0xA1 + p % 94});
    bool ok = charset::encoding_decode(32, u8(s), s.size(), false, &b);
    t.check("empty pointer " + std::to_string(p), !ok && b.len == 1 && b.data[0] == 0xFFFD);
    mem::cp_free(&b);
  }
  t.report();
}

TEST(EncodingConformance, EucKrIndex) {
  SKIP_WITHOUT_SHARED_DATA("whatwg-encoding/index-euc-kr.txt");
  auto index = read_index("euc-kr");
  ASSERT_EQ(index.size(), 17048u);
  Tally t{"euc-kr", "index EUC-KR"};
  for (auto [p, c] : index) {
    std::string b = bytes({p / 190 + 0x81, p % 190 + 0x41});
    check_decode(t, 33, b, c);
    check_encode(t, 33, c, b);  // no code point appears twice
  }
  t.report();
}

TEST(EncodingConformance, Big5Index) {
  SKIP_WITHOUT_SHARED_DATA("whatwg-encoding/index-big5.txt");
  auto index = read_index("big5");
  Tally t{"big5", "index Big5"};
  for (auto [p, c] : index) check_decode(t, 31, big5_bytes(p), c);
  // The encoder uses the lowest pointer not below 5024 (also for the six
  // code points where the standard takes the highest one); code points only
  // at lower pointers cannot be encoded.
  auto enc = lowest_pointers(index, [](uint32_t p) { return p >= 5024; });
  EXPECT_EQ(enc.size(), charset::kBig5Reverse);
  for (auto [c, p] : enc) {
    check_encode(t, 31, c, big5_bytes(p));
    check_decode(t, 31, big5_bytes(p), c);
  }
  for (auto [p, c] : index) {
    if (!enc.count(c)) check_encode(t, 31, c, "");
  }
  t.report();
}

TEST(EncodingConformance, Gb18030Indexes) {
  SKIP_WITHOUT_SHARED_DATA("whatwg-encoding/index-gb18030.txt");
  auto index = read_index("gb18030");
  ASSERT_EQ(index.size(), 23940u);
  auto ranges = read_index("gb18030-ranges");
  ASSERT_EQ(ranges.size(), 207u);
  Tally t{"gb18030", "index gb18030 and ranges (gb18030, GBK)"};
  for (auto [p, c] : index) {
    uint32_t trail = p % 190;
    std::string b = bytes({p / 190 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x41)});
    check_decode(t, 37, b, c);
    check_decode(t, 36, b, c);
    check_encode(t, 37, c, "");  // gb18030 and GBK have no encoder here
    check_encode(t, 36, c, "");
  }
  // Every four-byte pointer of the BMP part, then the edges of the rest.
  auto four = [](uint32_t p) {
    return bytes({p / 12600 + 0x81, p / 1260 % 10 + 0x30, p / 10 % 126 + 0x81, p % 10 + 0x30});
  };
  for (uint32_t p = 0; p <= 39419; p++) {
    uint32_t cp;
    if (p == 7457) {
      cp = 0xE7C7;
    } else {
      auto it = std::prev(ranges.upper_bound(p));
      cp = it->second + (p - it->first);
    }
    check_decode(t, 37, four(p), cp);
  }
  for (uint32_t p : {189000u, 189001u, 600000u, 1237575u})
    check_decode(t, 37, four(p), 0x10000 + p - 189000);
  for (uint32_t p : {39420u, 100000u, 188999u, 1237576u}) {
    mem::CpBuf b;
    mem::cp_new(&b);
    std::string s = four(p);
    bool ok = charset::encoding_decode(37, u8(s), 4, false, &b);
    t.check("pointer " + std::to_string(p), !ok && b.len == 1 && b.data[0] == 0xFFFD,
            "has a code point");
    mem::cp_free(&b);
  }
  t.report();
}

}  // namespace
