// Tests of the Windows environment block reader and the locale adapter.
#include "windows/env/winenv.h"

#include <cstdlib>

#include "lib/w32/w32_support.h"
#include "lib/windows/standin/lang_standin.h"
#include "windows/env/winlang.h"

namespace {

using w32test::str;
using w32test::u8;

TEST(WinEnv, CaseFoldedNamesAndUtf8Values) {
  setenv("Path_W32", "x", 1);
  setenv("W32_VAL", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 1);
  rt::RtBuf b;
  rt::buf_new(&b);
  EXPECT_TRUE(winenv::win_env(u8("path_w32"), 8, &b));
  EXPECT_EQ(str(b), "x");
  EXPECT_FALSE(winenv::win_env(u8("PATH_W3"), 7, &b));
  EXPECT_EQ(b.len, 0u);
  ASSERT_TRUE(winenv::win_env(u8("W32_VAL"), 7, &b));
  // U+1F600 arrives as two three-byte surrogate sequences.
  EXPECT_EQ(str(b), "\xC3\xA9\xE2\x82\xAC\xED\xA0\xBD\xED\xB8\x80");
  EXPECT_FALSE(winenv::win_env(u8(""), 0, &b));
  setenv("W32_JA", "Ja", 1);
  EXPECT_TRUE(winenv::win_env_ist(u8("W32_JA"), 6, u8("ja"), 2));
  setenv("W32_JA", "Jaa", 1);
  EXPECT_FALSE(winenv::win_env_ist(u8("W32_JA"), 6, u8("ja"), 2));
  setenv("W32_EMPTY", "", 1);
  EXPECT_TRUE(winenv::win_env(u8("W32_EMPTY"), 9, &b));
  EXPECT_EQ(b.len, 0u);
  rt::buf_free(&b);
  EXPECT_EQ(winenv::small('Q'), 'q');
  EXPECT_EQ(winenv::small(0xC4), 0xC4u);
}

TEST(WinLang, LocaleFromTheRegistry) {
  unsetenv("W32X_LOCALE");
  EXPECT_FALSE(winlang::win_lang_set());
  setenv("W32X_LOCALE", "de-de", 1);
  EXPECT_TRUE(winlang::win_lang_set());
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(lang::lang_system()), lang::lang_system_len()),
      "de-DE");
  setenv("W32X_LOCALE", "", 1);
  EXPECT_FALSE(winlang::win_lang_set());
  setenv("W32X_LOCALE", "fr\xC3\xA9", 1);  // cut before the non-ASCII unit
  EXPECT_TRUE(winlang::win_lang_set());
  EXPECT_EQ(lang::lang_system_len(), 2u);
  unsetenv("W32X_LOCALE");
}

}  // namespace
