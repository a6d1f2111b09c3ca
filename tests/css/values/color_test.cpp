#include "css/values/color.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/expectations.h"
#include "support/shared_data.h"
#include "support/values_support.h"

using namespace cascade;

namespace {

struct ColorCase {
  const char* text;
  bool ok;
  uint32_t argb;
};

void check(const ColorCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t got = 0x12345678;
    bool ok = parse_color_value(vt::one(cases[i].text), &got);
    EXPECT_EQ(ok, cases[i].ok) << cases[i].text;
    if (ok && cases[i].ok) {
      EXPECT_EQ(got, cases[i].argb) << cases[i].text;
    }
    if (!ok) {
      EXPECT_EQ(got, 0x12345678u) << cases[i].text;
    }
  }
}

TEST(ColorValues, HexAndNames) {
  const ColorCase cases[] = {
      {"#f00", true, 0xFFFF0000},      {"#f00f", true, 0xFFFF0000},   {"#ff0000", true, 0xFFFF0000},
      {"#ff0000ff", true, 0xFFFF0000}, {"#ff000080", true, 0x80FF0000}, {"#FfA", true, 0xFFFFFFAA},
      {"#ff000", false, 0},            {"#ff00000", false, 0},        {"#ggg", false, 0},
      {"#", false, 0},                 {"RED", true, 0xFFFF0000},     {"rEd", true, 0xFFFF0000},
      {"transparent", true, 0},        {"rebeccapurple", true, 0xFF663399}, {"grey", true, 0xFF808080},
      {"gray", true, 0xFF808080},      {"LightGoldenRodYellow", true, 0xFFFAFAD2},
      {"yellowgreen", true, 0xFF9ACD32}, {"currentcolor", false, 0}, {"canvas", false, 0},
      {"reds", false, 0},              {"'red'", false, 0},           {"12", false, 0},
  };
  check(cases, sizeof cases / sizeof cases[0]);
  EXPECT_FALSE(parse_color_value(nullptr, nullptr));
}

TEST(ColorValues, RgbAndHsl) {
  const ColorCase cases[] = {
      {"rgb(255, 0, 0)", true, 0xFFFF0000},
      {"rgb(255 0 0)", true, 0xFFFF0000},
      {"rgba(255, 0, 0, 1)", true, 0xFFFF0000},
      {"RGB(300, -5, 127.5)", true, 0xFFFF0080},
      {"rgb(50% 50% 50%)", true, 0xFF808080},
      {"rgb(0 0 0 / 0.5)", true, 0x80000000},
      {"rgba(0, 0, 0, 50%)", true, 0x80000000},
      {"rgb(0 0 0 / 1.5)", true, 0xFF000000},
      {"rgb(10% 0 255)", true, 0xFF1A00FF},
      {"rgb(255, 0)", false, 0},
      {"rgb(1, 2, 3, 4, 5)", false, 0},
      {"rgb(none 0 0)", false, 0},
      {"rgb(1px, 0, 0)", false, 0},
      {"rgb(calc(1), 0, 0)", false, 0},
      {"hsl(0, 100%, 50%)", true, 0xFFFF0000},
      {"hsl(120, 100%, 50%)", true, 0xFF00FF00},
      {"hsl(120deg 100% 50%)", true, 0xFF00FF00},
      {"hsl(480, 100%, 50%)", true, 0xFF00FF00},
      {"hsl(-240, 100%, 50%)", true, 0xFF00FF00},
      {"hsl(120, 150%, 50%)", true, 0xFF00FF00},
      {"hsla(0, 100%, 50%, 0.5)", true, 0x80FF0000},
      {"hsl(2rad, 100%, 50%)", false, 0},
      {"hsl(0, 100%)", false, 0},
      {"hsl(1e99, 100%, 50%)", true, 0xFF000000},  // every hue reduces to 0 + a lost third
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

TEST(ColorValues, MixAndLightDark) {
  const ColorCase cases[] = {
      {"color-mix(in srgb, red, blue)", true, 0xFF800080},
      {"color-mix(in srgb, red 30%, blue)", true, 0xFF4D00B3},
      {"color-mix(in srgb, red 25%, blue 25%)", true, 0x80800080},
      {"color-mix(in oklch longer hue, red, blue)", true, 0xFF800080},
      {"color-mix(in srgb, 30% red, blue 70%)", true, 0xFF4D00B3},
      {"color-mix(in srgb, red 0%, blue 0%)", false, 0},
      {"color-mix(in srgb, red 150%, blue)", false, 0},
      {"color-mix(in srgb, red -10%, blue)", false, 0},
      {"color-mix(srgb, red, blue)", false, 0},
      {"color-mix(in srgb, red, blue, green)", false, 0},
      {"color-mix(in srgb, red blue, green)", false, 0},
      {"color-mix(in srgb, red)", false, 0},
      {"color-mix(in srgb, transparent, transparent)", true, 0},
      {"color-mix(in srgb, color-mix(in srgb, red, blue), blue)", true, 0xFF4000C0},
      {"light-dark(white, black)", true, 0xFFFFFFFF},
      {"light-dark(1, black)", false, 0},
      {"light-dark()", false, 0},
  };
  check(cases, sizeof cases / sizeof cases[0]);
  uint32_t c = 0;
  EXPECT_TRUE(is_current_color(vt::one("CurrentColor")));
  EXPECT_TRUE(parse_color_or_current(vt::one("currentColor"), 0xFF010203, &c));
  EXPECT_EQ(c, 0xFF010203u);
  EXPECT_TRUE(parse_color_or_current(vt::one("blue"), 0xFF010203, &c));
  EXPECT_EQ(c, 0xFF0000FFu);
}

TEST(ColorValues, DeepNestingIsRefused) {
  std::string s;
  for (int i = 0; i < 200; ++i) s += "light-dark(";
  s += "red";
  for (int i = 0; i < 200; ++i) s += ")";
  uint32_t c = 0;
  EXPECT_FALSE(parse_color_value(vt::one(s), &c));
}

TEST(ColorValues, Helpers) {
  EXPECT_EQ(clamp255(-1), 0u);
  EXPECT_EQ(clamp255(127.5), 128u);
  EXPECT_EQ(clamp255(127.49), 127u);
  EXPECT_EQ(clamp255(1e9), 255u);
  EXPECT_EQ(clamp255(__builtin_nan("")), 0u);
  EXPECT_EQ(hex_value('a'), 10u);
  EXPECT_EQ(hex_value('F'), 15u);
  EXPECT_EQ(hex_value('g'), 16u);
  EXPECT_DOUBLE_EQ(hue_to_rgb(0, 1, 1.25), 1);
}

// ---- Conformance: css-parsing-tests colour files ----

// Reads a JSON array of strings and nulls (the colour test files).
bool read_pairs(const std::string& path, std::vector<std::pair<std::string, std::string>>* out,
                std::vector<bool>* null_out) {
  std::ifstream f(path);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  std::string s = ss.str();
  std::vector<std::string> items;
  std::vector<bool> nulls;
  size_t i = 0;
  while (i < s.size()) {
    char ch = s[i];
    if (ch == '"') {
      std::string v;
      ++i;
      while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\' && i + 1 < s.size()) {
          char e = s[++i];
          if (e == 'n') v += '\n';
          else if (e == 't') v += '\t';
          else if (e == 'u' && i + 4 < s.size()) {
            unsigned cp = std::stoul(s.substr(i + 1, 4), nullptr, 16);
            i += 4;
            if (cp < 0x80) v += static_cast<char>(cp);
            else v += '?';
          } else v += e;
        } else {
          v += s[i];
        }
        ++i;
      }
      items.push_back(v);
      nulls.push_back(false);
    } else if (s.compare(i, 4, "null") == 0) {
      items.emplace_back();
      nulls.push_back(true);
      i += 3;
    }
    ++i;
  }
  for (size_t k = 0; k + 1 < items.size(); k += 2) {
    out->emplace_back(items[k], items[k + 1]);
    null_out->push_back(nulls[k + 1]);
  }
  return true;
}

// Expected "rgb(r, g, b)" or "rgba(r, g, b, a)" as a packed colour.
bool expected_color(const std::string& s, uint32_t* out) {
  double r, g, b, a = 1;
  char tail = 0;
  if (std::sscanf(s.c_str(), "rgb(%lf, %lf, %lf%c", &r, &g, &b, &tail) == 4 && tail == ')') {
  } else if (std::sscanf(s.c_str(), "rgba(%lf, %lf, %lf, %lf%c", &r, &g, &b, &a, &tail) == 5 && tail == ')') {
  } else {
    return false;
  }
  *out = (clamp255(a * 255) << 24) | (clamp255(r) << 16) | (clamp255(g) << 8) | clamp255(b);
  return true;
}

TEST(ColorValuesConformance, CssParsingTests) {
  SKIP_WITHOUT_SHARED_DATA("css-parsing-tests/color_keywords_3.json");
  const char* files[] = {"color_keywords_3.json", "color_hexadecimal_3.json", "color_hsl_3.json",
                         "color_keywords_4.json", "color_hexadecimal_4.json", "color_hsl_4.json",
                         "color_hwb_4.json",      "color_lab_4.json",         "color_lch_4.json",
                         "color_oklab_4.json",    "color_oklch_4.json",       "color_function_4.json",
                         "color_functions_5.json"};
  // Case ids: the file and the case's 1-based number in it; known failures
  // are listed in expected/css-color.txt.
  expectations::Suite suite("css/values/expected/css-color.txt");
  for (const char* file : files) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<bool> nulls;
    ASSERT_TRUE(read_pairs(testdata::path(std::string("css-parsing-tests/") + file), &pairs, &nulls)) << file;
    for (size_t i = 0; i < pairs.size(); ++i) {
      cv::Cv* list = vt::parse(pairs[i].first);
      uint32_t got = 0;
      bool ok = vals_nws_count(list) == 1 && parse_color_value(vals_nws_at(list, 0), &got);
      uint32_t want = 0;
      bool good;
      if (nulls[i]) good = !ok;
      else if (expected_color(pairs[i].second, &want)) good = ok && got == want;
      else good = false;  // a colour space the reader does not keep
      suite.check(std::string(file) + ":" + std::to_string(i + 1), good,
                  pairs[i].first + " -> " + pairs[i].second);
    }
  }
  suite.finish();
}

}  // namespace
