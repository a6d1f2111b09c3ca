// Option access: flags, positional arguments, option lookup, the path
// beside the executable and the three value parsers.
#include "browser/app/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An argument block over a list of texts (argument 0 first).
struct Args {
  std::vector<std::string> texts;
  std::vector<char*> ptrs;
  rt::ArgBlock* block = nullptr;
  explicit Args(std::vector<std::string> t) : texts(std::move(t)) {
    for (auto& s : texts) ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
    block = rt::arg_block_new(static_cast<int>(texts.size()), ptrs.data(), nullptr);
  }
  ~Args() { rt::arg_block_free(block); }
};

std::string value_of(const rt::RtBuf& b) {
  return std::string(reinterpret_cast<const char*>(b.data), b.len);
}

TEST(Options, IsFlag) {
  struct Case {
    const char* text;
    bool flag;
  } cases[] = {{nullptr, false}, {"", false},  {"-", false},       {"--", true}, {"--x", true},
               {"-x", false},    {"x", false}, {"--name=v", true}, {"-–", false}};
  for (const auto& c : cases)
    EXPECT_EQ(tavrel_app::is_flag(c.text), c.flag) << (c.text ? c.text : "null");
}

TEST(Options, Stellung) {
  struct Case {
    std::vector<std::string> args;
    uint64_t n;
    const char* want;
  } cases[] = {
      {{"web", "-v", "page.html"}, 1, "-v"},
      {{"web", "-v", "page.html"}, 2, "page.html"},
      {{"web", "--", "page.html"}, 1, "page.html"},
      {{"web", "--a=1", "x", "--b=2", "y"}, 1, "x"},
      {{"web", "--a=1", "x", "--b=2", "y"}, 2, "y"},
      {{"web", "--a=1", "x", "--b=2", "y"}, 3, nullptr},
      {{"web", "x"}, 0, nullptr},
      {{"web"}, 1, nullptr},
      {{"web", "", "y"}, 1, ""},  // an empty argument is positional
  };
  for (const auto& c : cases) {
    Args a(c.args);
    const char* got = tavrel_app::stellung(a.block, c.n);
    if (c.want == nullptr) {
      EXPECT_EQ(got, nullptr) << c.n;
    } else {
      ASSERT_NE(got, nullptr) << c.n;
      EXPECT_STREQ(got, c.want);
    }
  }
  EXPECT_EQ(tavrel_app::stellung(nullptr, 1), nullptr);
}

TEST(Options, Flag) {
  struct Case {
    std::vector<std::string> args;
    const char* prefix;
    bool found;
    const char* value;
  } cases[] = {
      {{"web", "--zoom=150", "--zoom=200"}, "--zoom=", true, "150"},
      {{"web", "--zoom="}, "--zoom=", false, ""},
      {{"web", "--zoom=", "--zoom=90"}, "--zoom=", true, "90"},
      {{"web", "--zoom"}, "--zoom=", false, ""},
      {{"web", "--lazyjs-min=5"}, "--lazyjs=", false, ""},
      {{"web", "--ZOOM=5"}, "--zoom=", false, ""},
      {{"--zoom=5"}, "--zoom=", false, ""},  // argument 0 is never matched
      {{"web", "x", "--groesse=800x600"}, "--groesse=", true, "800x600"},
      {{"web", "--a=b=c"}, "--a=", true, "b=c"},
  };
  for (const auto& c : cases) {
    Args a(c.args);
    rt::RtBuf v{};
    rt::buf_push(&v, 'q');  // the length is reset whether or not found
    EXPECT_EQ(tavrel_app::flag(a.block, c.prefix, std::strlen(c.prefix), &v), c.found) << c.prefix;
    EXPECT_EQ(value_of(v), c.value);
    rt::buf_free(&v);
  }
  // A long value is copied whole.
  std::string big(100000, 'z');
  Args a({"web", "--t=" + big});
  rt::RtBuf v{};
  EXPECT_TRUE(tavrel_app::flag(a.block, "--t=", 4, &v));
  EXPECT_EQ(value_of(v), big);
  rt::buf_free(&v);
  EXPECT_FALSE(tavrel_app::flag(nullptr, "--t=", 4, &v));
}

TEST(Options, NebenExe) {
  struct Case {
    const char* exe;
    const char* want;
  } cases[] = {
      {"C:\\Programs\\Web\\web.exe", "C:\\Programs\\Web\\trust.pem"},
      {"web.exe", "trust.pem"},
      {"C:/a\\b/web.exe", "C:/a\\b/trust.pem"},
      {"/usr/bin/tavrel", "/usr/bin/trust.pem"},
      {"/", "/trust.pem"},
  };
  for (const auto& c : cases) {
    Args a({c.exe});
    rt::RtBuf p{};
    tavrel_app::neben_exe(a.block, "trust.pem", 9, &p);
    ASSERT_EQ(p.len, std::strlen(c.want) + 1);
    EXPECT_EQ(p.data[p.len - 1], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(p.data), c.want);
    rt::buf_free(&p);
  }
  rt::RtBuf p{};
  tavrel_app::neben_exe(nullptr, "trust.pem", 9, &p);
  EXPECT_STREQ(reinterpret_cast<const char*>(p.data), "trust.pem");
  rt::buf_free(&p);
}

TEST(Options, ZerlegeBxh) {
  struct Case {
    const char* text;
    int64_t w, h;
  } cases[] = {
      {"1280x800", 1280, 800}, {"1280X800", 1280, 800},
      {"1280*800", 1280, 800}, {"1280 800", 1280, 800},
      {"1280", 1280, -1},      {"x800", -1, 800},
      {"0x0", -1, -1},         {"12x8x2", 12, 82},
      {"-12x8", -1, 128},      {"", -1, -1},
      {nullptr, -1, -1},       {"99999999999999999999999x5", INT64_MAX, 5},
  };
  for (const auto& c : cases) {
    int64_t w = -1, h = -1;
    tavrel_app::zerlege_bxh(c.text, &w, &h);
    EXPECT_EQ(w, c.w) << (c.text ? c.text : "null");
    EXPECT_EQ(h, c.h) << (c.text ? c.text : "null");
  }
}

TEST(Options, NumberFrom) {
  struct Case {
    const char* text;
    int64_t want;
  } cases[] = {{"", 0},
               {nullptr, 0},
               {"-5", 5},
               {"1.5", 15},
               {"12ms", 12},
               {"1e3", 13},
               {"abc", 0},
               {"150", 150},
               {"9223372036854775807", INT64_MAX},
               {"99999999999999999999999", INT64_MAX}};
  for (const auto& c : cases)
    EXPECT_EQ(tavrel_app::number_from(c.text), c.want) << (c.text ? c.text : "null");
}

TEST(Options, ColorFrom) {
  struct Case {
    const char* text;
    int64_t want;
  } cases[] = {
      {"#3a7bd5", 0x3A7BD5}, {"3A7BD5", 0x3A7BD5},  {"3a#7b#d5", 0x3A7BD5},
      {"##000000", 0},       {"#fff", -1},          {"#3a7bd5ff", -1},
      {"#3a7bd", -1},        {"#3a7bdz", -1},       {"", -1},
      {nullptr, -1},         {"#ffffff", 0xFFFFFF}, {" #ffffff", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tavrel_app::color_from(c.text), c.want) << (c.text ? c.text : "null");
}

TEST(Options, FlagNumberAndText) {
  Args a({"web", "--ruhezeit=150", "--groesse=800x600"});
  EXPECT_EQ(tavrel_app::flag_number(a.block, "--ruhezeit=", 7), 150);
  EXPECT_EQ(tavrel_app::flag_number(a.block, "--absent=", 7), 7);
  rt::RtBuf v{};
  ASSERT_TRUE(tavrel_app::flag_text(a.block, "--groesse=", &v));
  EXPECT_STREQ(reinterpret_cast<const char*>(v.data), "800x600");
  rt::buf_free(&v);
}

TEST(Options, ArgBlockEnvironment) {
  std::string a0 = "web", e0 = "A=1", e1 = "B=2";
  char* argv[] = {a0.data(), nullptr};
  char* envp[] = {e0.data(), e1.data(), nullptr};
  rt::ArgBlock* b = rt::arg_block_new(1, argv, envp);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(rt::arg_count(b), 1u);
  EXPECT_EQ(rt::arg_ptr(b, 1), nullptr);
  EXPECT_STREQ(rt::arg_env(b, 1), "B=2");
  EXPECT_EQ(rt::arg_env(b, 2), nullptr);
  rt::arg_block_free(b);
  EXPECT_EQ(rt::arg_count(nullptr), 0u);
  EXPECT_EQ(rt::arg_ptr(nullptr, 0), nullptr);
}

}  // namespace
