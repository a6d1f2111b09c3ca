// Host-name conversion against public suites: Unicode's IdnaTestV2.txt
// (15.0.0, the Unicode version of the character data; its toAsciiN column)
// and the WPT toascii.json cases. The conversion is a reduced ToASCII (no
// normalisation, no bidi, joiner or hyphen rules, "xn--" labels not decoded),
// so many cases fail by design: each known failure is listed with its reason
// in expected/<suite>.txt, and a new failure or an unexpected pass fails the
// test. EXPECTATIONS_LIST=1 prints every failure as a line of those files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "net/idna/idna.h"
#include "net/idna/idna_internal.h"
#include "str/ucd.h"
#include "support/expectations.h"
#include "support/json_reader.h"
#include "support/shared_data.h"

namespace {

const char* kIdnaTest = "unicode-idna/15.0.0/IdnaTestV2.txt";
const char* kMapping = "unicode-idna/15.0.0/IdnaMappingTable.txt";
const char* kToAscii = "wpt-url/url/resources/toascii.json";

std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

void push_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The file's \uXXXX and \x{XXXX} escapes replaced by UTF-8.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'u' && i + 6 <= s.size()) {
      push_utf8(out, static_cast<uint32_t>(std::stoul(s.substr(i + 2, 4), nullptr, 16)));
      i += 5;
    } else if (s[i] == '\\' && i + 2 < s.size() && s[i + 1] == 'x' && s[i + 2] == '{') {
      size_t end = s.find('}', i);
      push_utf8(out, static_cast<uint32_t>(std::stoul(s.substr(i + 3, end - i - 3), nullptr, 16)));
      i = end;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<uint32_t> code_points(const std::string& s) {
  std::vector<uint32_t> v;
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  for (uint64_t pos = 0; pos < s.size();) {
    uint32_t c = 0xFFFD;
    bool valid = false;
    pos = idna::utf8_next(p, s.size(), pos, c, valid);
    v.push_back(valid ? c : 0xFFFD);
  }
  return v;
}

std::string hex(uint32_t c) {
  char b[16];
  std::snprintf(b, sizeof(b), "U+%04X", c);
  return b;
}

// The UTS 46 status and mapping of every code point.
struct Mapping {
  std::map<uint32_t, std::pair<std::string, std::vector<uint32_t>>> ranges;  // first -> status, map
  std::map<uint32_t, uint32_t> last;                                         // first -> last
  void load(const std::string& path) {
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
      line = line.substr(0, line.find('#'));
      if (trim(line).empty()) continue;
      std::vector<std::string> cols;
      std::stringstream ss(line);
      std::string col;
      while (std::getline(ss, col, ';')) cols.push_back(trim(col));
      uint32_t a = static_cast<uint32_t>(std::stoul(cols[0], nullptr, 16));
      uint32_t b = a;
      size_t dots = cols[0].find("..");
      if (dots != std::string::npos)
        b = static_cast<uint32_t>(std::stoul(cols[0].substr(dots + 2), nullptr, 16));
      std::vector<uint32_t> map;
      if (cols.size() > 2) {
        std::stringstream ms(cols[2]);
        std::string h;
        while (ms >> h) map.push_back(static_cast<uint32_t>(std::stoul(h, nullptr, 16)));
      }
      ranges[a] = {cols[1], map};
      last[a] = b;
    }
  }
  // Status and mapping of c ("" when not listed).
  std::pair<std::string, std::vector<uint32_t>> of(uint32_t c) const {
    auto it = ranges.upper_bound(c);
    if (it == ranges.begin()) return {"", {}};
    --it;
    if (c > last.at(it->first)) return {"", {}};
    return it->second;
  }
};

// The Unicode character table of the conversion, for the reasons.
struct Table {
  uint8_t* t = idna::uni_table_map();
  ~Table() { idna::uni_table_free(t); }
};

bool has_xn_label(const std::string& ascii_lower) {
  size_t pos = 0;
  for (;;) {
    if (ascii_lower.compare(pos, 4, "xn--") == 0) return true;
    size_t dot = ascii_lower.find('.', pos);
    if (dot == std::string::npos) return false;
    pos = dot + 1;
  }
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Letters of the right-to-left blocks (Hebrew, Arabic, Syriac, Thaana, NKo
// and their presentation forms and supplements).
bool right_to_left(const std::vector<uint32_t>& cps) {
  for (uint32_t c : cps)
    if ((c >= 0x590 && c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
        (c >= 0x1E800 && c <= 0x1EFFF))
      return true;
  return false;
}

// Why our conversion differs from the suite's expectation.
std::string reason(const Mapping& m, const Table& t, const std::string& source, bool want_ok,
                   const std::string& want, bool got_ok, const std::string& got,
                   const std::string& codes) {
  std::vector<uint32_t> cps = code_points(source);
  if (!want_ok) {
    if (has_xn_label(lower_ascii(source)))
      return "\"xn--\" labels are taken without decoding or validity checks";
    if (codes.find('B') != std::string::npos || (codes.empty() && right_to_left(cps)))
      return "no bidi rule (RFC 5893)";
    if (codes.find('C') != std::string::npos) return "no joiner rule (CONTEXTJ) for ZWNJ/ZWJ";
    for (uint32_t c : cps) {
      std::string st = m.of(c).first;
      if (st.rfind("disallowed", 0) == 0)
        return "UTS 46 disallows " + hex(c) + ", which has ID_Continue after simple lower-casing";
    }
    if (codes.find("V2") != std::string::npos || codes.find("V3") != std::string::npos)
      return "no hyphen-position check";
    if (codes.find("V5") != std::string::npos) return "no check for a leading combining mark";
    if (codes.find("V1") != std::string::npos) return "no normalisation check";
    for (uint32_t c : cps) {
      auto [st, map] = m.of(c);
      if (st == "ignored")
        return "UTS 46 removes " + hex(c) + "; the label would be empty or invalid";
    }
    return "UTS 46 rejects it" + (codes.empty() ? std::string() : " (" + codes + ")");
  }
  if (got_ok && got + "." == want) return "a final dot is dropped from the name";
  std::string bare = !want.empty() && want.back() == '.' ? want.substr(0, want.size() - 1) : want;
  if (!got_ok) {
    if (bare.find("..") != std::string::npos || (!bare.empty() && bare[0] == '.'))
      return "empty labels are refused";
    for (size_t a = 0, b; a <= bare.size(); a = b + 1) {
      b = bare.find('.', a);
      if (b == std::string::npos) b = bare.size();
      if (b - a > 63) return "labels over 63 bytes are refused";
    }
  }
  for (uint32_t c : cps) {
    auto [st, map] = m.of(c);
    if (st == "ignored") return "UTS 46 removes " + hex(c) + "; simple lower-casing keeps it";
    if (st == "mapped" || st == "disallowed_STD3_mapped") {
      uint32_t low = ucd::ucd_to_lower(t.t, c);
      if (map.size() != 1 || map[0] != low)
        return "UTS 46 maps " + hex(c) + " beyond its simple lower case";
    }
  }
  for (uint32_t c : cps) {
    if (c < 0x80) {
      bool ldh = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.';
      if (!ldh) return "ASCII " + hex(c) + " is refused (letters, digits, '-', '_' only)";
      continue;
    }
    uint32_t low = ucd::ucd_to_lower(t.t, c);
    if ((ucd::ucd_class(t.t, low) & 0x40) == 0 && !idna::is_dot(c))
      return hex(c) + " lacks ID_Continue after simple lower-casing";
  }
  if (!got_ok && bare.size() > 253) return "names over 253 bytes are refused";
  return "no normalisation (NFC) before encoding";
}

struct Outcome {
  std::string id;
  bool pass;
  std::string reason;
};

// Checks the outcomes against expected/<suite>.txt. A failure's reason is
// worked out from the case, so EXPECTATIONS_LIST=1 prints the file's lines.
void check_against_expected(const std::string& suite, const std::vector<Outcome>& results) {
  expectations::Suite expected("net/idna/expected/" + suite + ".txt", "", suite);
  for (const Outcome& o : results) expected.check(o.id, o.pass, o.reason);
  expected.finish();
}

std::string convert(const std::string& in, bool* ok) {
  rt::RtBuf b{nullptr, 0, 0};
  *ok = idna::to_ascii(reinterpret_cast<const uint8_t*>(in.data()), in.size(), &b);
  std::string out = *ok ? std::string(reinterpret_cast<char*>(b.data), b.len) : "";
  rt::buf_free(&b);
  return out;
}

TEST(IdnaConformance, IdnaTestV2) {
  SKIP_WITHOUT_SHARED_DATA(kIdnaTest);
  Mapping m;
  m.load(testdata::path(kMapping));
  Table t;
  std::ifstream f(testdata::path(kIdnaTest));
  std::string line;
  std::vector<Outcome> results;
  for (int number = 1; std::getline(f, line); ++number) {
    std::string data = line.substr(0, line.find('#'));
    if (trim(data).empty()) continue;
    std::vector<std::string> cols;
    std::stringstream ss(data);
    std::string col;
    while (std::getline(ss, col, ';')) cols.push_back(trim(col));
    while (cols.size() < 7) cols.push_back("");
    std::string source = unescape(cols[0]);
    std::string to_unicode = cols[1].empty() ? source : unescape(cols[1]);
    std::string uni_status = cols[2];
    std::string want = cols[3].empty() ? to_unicode : unescape(cols[3]);
    std::string status = cols[4].empty() ? uni_status : cols[4];
    bool want_ok = status.empty() || status == "[]";
    bool got_ok = false;
    std::string got = convert(source, &got_ok);
    bool pass = want_ok ? (got_ok && got == want) : !got_ok;
    std::string why = pass ? "" : reason(m, t, source, want_ok, want, got_ok, got, status);
    results.push_back({"L" + std::to_string(number), pass, why});
  }
  ASSERT_GT(results.size(), 6000u);
  check_against_expected("idna_test_v2", results);
}

TEST(IdnaConformance, WptToAscii) {
  SKIP_WITHOUT_SHARED_DATA(kToAscii);
  Mapping m;
  m.load(testdata::path(kMapping));
  Table t;
  json::Json doc;
  ASSERT_TRUE(json::parse(read_all(testdata::path(kToAscii)), &doc));
  std::vector<Outcome> results;
  int index = 0;
  for (const json::Json& item : doc.items) {
    if (item.kind != json::Json::Object) continue;
    ++index;
    const json::Json* input = item.get("input");
    const json::Json* output = item.get("output");
    ASSERT_NE(input, nullptr);
    std::string source;
    for (char32_t c : json::utf32(input->str)) push_utf8(source, c);
    bool want_ok = output != nullptr && output->kind == json::Json::String;
    std::string want;
    if (want_ok)
      for (char32_t c : json::utf32(output->str)) push_utf8(want, c);
    bool got_ok = false;
    std::string got = convert(source, &got_ok);
    bool pass = want_ok ? (got_ok && got == want) : !got_ok;
    std::string why = pass ? "" : reason(m, t, source, want_ok, want, got_ok, got, "");
    results.push_back({"case" + std::to_string(index), pass, why});
  }
  ASSERT_GT(results.size(), 80u);
  check_against_expected("wpt_toascii", results);
}

}  // namespace
