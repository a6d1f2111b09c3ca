// Tests of whole-file reads, the system-face table and the script fallback
// fonts. The system faces on this platform come from the Debian packages
// fonts-dejavu-core, fonts-liberation2 and fonts-noto-mono; the tests that
// count them skip when they are missing.
#include "font/select/fallback.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "lib/gc/rt.h"
#include "support/font_set.h"

using testfont::Faces;
using testfont::hash;

namespace {

std::string temp_file(const std::string& name, const testfont::Bytes& bytes) {
  // The process id keeps parallel runs of this program (plain and under
  // collector stress) off each other's files.
  std::string path = testing::TempDir() + "/fallback_" + std::to_string(getpid()) + "_" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f != nullptr) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

// A sparse file of the given size.
std::string sized_file(const std::string& name, off_t size) {
  std::string path = temp_file(name, {});
  if (truncate(path.c_str(), size) != 0) return "";
  return path;
}

bool exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

bool debian_fonts_present() {
  return exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") &&
         exists("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf") &&
         exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf") &&
         exists("/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf");
}

TEST(FallbackRead, SizesAndFailures) {
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  EXPECT_FALSE(fallback::fb_read("/nonexistent/font.ttf", &bytes, &length));
  EXPECT_FALSE(
      fallback::fb_read(temp_file("eleven", testfont::Bytes(11, 1)).c_str(), &bytes, &length));
  ASSERT_TRUE(
      fallback::fb_read(temp_file("twelve", testfont::Bytes(12, 9)).c_str(), &bytes, &length));
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(bytes[11], 9);
  std::string big = sized_file("big", 67108864);
  ASSERT_FALSE(big.empty());
  ASSERT_TRUE(fallback::fb_read(big.c_str(), &bytes, &length));
  EXPECT_EQ(length, 67108864u);
  rt::heap_free(bytes, length);
  std::string over = sized_file("over", 67108865);
  EXPECT_FALSE(fallback::fb_read(over.c_str(), &bytes, &length));
  EXPECT_TRUE(fallback::sf_exists(big.c_str()));
  EXPECT_FALSE(fallback::sf_exists("/nonexistent/font.ttf"));
  std::remove(big.c_str());
  std::remove(over.c_str());
}

// The system faces of this machine: the DejaVu Sans group (its regular file
// gives the default family), Noto Sans Mono, the Liberation files under the
// Windows family names, DejaVu Serif and DejaVu Sans Mono.
TEST(SystemFaces, TableFromTheDebianPackages) {
  if (!debian_fonts_present()) {
    GTEST_SKIP() << "needs fonts-dejavu-core, fonts-liberation2 and fonts-noto-mono";
  }
  fallback::sysfaces_init();
  EXPECT_EQ(fallback::sysfaces_count(), 22u);
  fallback::sysfaces_init();  // only the first call does anything
  EXPECT_EQ(fallback::sysfaces_count(), 22u);
  EXPECT_GE(fallback::fallback_bytes(), 22u * 12);

  // A set with a UI face: face 0 becomes the default family; the faces are
  // found by the Windows names and by generic family.
  Faces f;
  ASSERT_TRUE(f.add_file(testfont::dejavu_sans_path()));
  uint64_t clears = metrics::fm_z_pk_empty();
  fallback::sysfaces_add_all(f.get());
  EXPECT_GE(metrics::fm_z_pk_empty(), clears + 1);
  metrics::FontSet* s = f.get();
  ASSERT_EQ(s->count, 23u);
  EXPECT_EQ(s->faces[0].family, hash("dejavu sans"));
  auto pick = [&](const char* family, int32_t generic, uint32_t weight, int32_t italic) {
    metrics::FontReq r;
    metrics::req_new(&r);
    if (family != nullptr) metrics::req_set_family(&r, 0, hash(family));
    r.generic = generic;
    r.weight = weight;
    r.italic = italic;
    r.from_style = 1;
    return metrics::fm_pick(s, &r, 'a');
  };
  uint32_t p = pick("Arial", 9, 700, 1);
  EXPECT_EQ(p & 0x30000, 0u);
  EXPECT_EQ(s->faces[p & 0xFFFF].family, hash("arial"));
  EXPECT_EQ(s->faces[p & 0xFFFF].weight, 700u);
  EXPECT_EQ(s->faces[p & 0xFFFF].italic, 1);
  p = pick("Helvetica", 9, 400, 0);
  EXPECT_EQ(s->faces[p & 0xFFFF].family, hash("arial"));
  p = pick("Courier", 9, 400, 0);
  EXPECT_EQ(s->faces[p & 0xFFFF].family, hash("courier new"));
  p = pick(nullptr, metrics::kGenMonospace, 400, 0);
  EXPECT_EQ(s->faces[p & 0xFFFF].generic, metrics::kGenMonospace);
  // No bold italic DejaVu Serif: the italic (rank 203) beats the bold
  // (1000), and bold is synthesised.
  p = pick("DejaVu Serif", 9, 700, 1);
  EXPECT_EQ(s->faces[p & 0xFFFF].family, hash("dejavu serif"));
  EXPECT_EQ(p & 0x30000, 0x20000u);
  EXPECT_EQ(s->faces[p & 0xFFFF].italic, 1);
  p = pick("dejavu sans", 9, 400, 0);
  EXPECT_EQ(p & 0xFFFF, 0u);  // face 0 is the regular style of the default family

  // A set without faces gets the system faces but no rename and no clear of
  // its own.
  Faces empty;
  fallback::sysfaces_add_all(empty.get());
  EXPECT_EQ(empty.get()->count, 22u);
}

TEST(SystemFaces, RegistrationFailuresAndCapacity) {
  fallback::sysfaces_init();
  std::string junk = temp_file("junk.ttf", testfont::Bytes(200, 0x55));
  EXPECT_FALSE(fallback::sf_try(junk.c_str(), "x", 1, 1, 400, 0));
  EXPECT_FALSE(fallback::sf_try("/nonexistent/a.ttf", "x", 1, 1, 400, 0));
  std::string font = temp_file("face.ttf", testfont::build(testfont::latin()));
  // The second path is not tried when the first opens but fails.
  uint64_t before = fallback::sysfaces_count();
  EXPECT_FALSE(fallback::sf_try2(junk.c_str(), font.c_str(), "x", 1, 1, 400, 0));
  EXPECT_TRUE(fallback::sf_try2("/nonexistent/a.ttf", font.c_str(), "x", 1, 1, 400, 0));
  EXPECT_EQ(fallback::sysfaces_count(), before + 1);
  uint64_t total = fallback::fallback_bytes();
  while (fallback::sysfaces_count() < 28) {
    ASSERT_TRUE(fallback::sf_try(font.c_str(), "x", 1, 1, 400, 0));
  }
  EXPECT_EQ(fallback::fallback_bytes(),
            total + (28 - before - 1) * testfont::build(testfont::latin()).size());
  EXPECT_FALSE(fallback::sf_try(font.c_str(), "x", 1, 1, 400, 0));
  EXPECT_EQ(fallback::sysfaces_count(), 28u);
}

TEST(FallbackFonts, EmojiPathGroupsAndAdds) {
  testfont::Spec colour = testfont::latin();
  colour.colour = true;
  std::string emoji = temp_file("emoji.ttf", testfont::build(colour));
  std::string plain = temp_file("plain.ttf", testfont::build(testfont::latin()));
  // A plain font is refused as an emoji font, accepted as another.
  EXPECT_FALSE(fallback::fb_try(plain.c_str(), true));
  EXPECT_EQ(fallback::fallback_count(), 0u);
  EXPECT_FALSE(fallback::fallback_has_emoji());
  fallback::fallback_init(emoji.c_str());
  EXPECT_TRUE(fallback::fallback_has_emoji());
  uint64_t n = fallback::fallback_count();
  EXPECT_GE(n, 1u);

  Faces f;
  ASSERT_TRUE(f.add(testfont::latin()));
  fallback::fallback_add_all(f.get());
  ASSERT_EQ(f.get()->count, 1 + n);
  EXPECT_EQ(f.get()->faces[1].generic, metrics::kGenFallback);
  EXPECT_EQ(f.get()->faces[1].family, 0u);
  EXPECT_EQ(f.get()->faces[1].colour, 1);

  // Nothing wanted: false. Only "other" scripts: false, and the group is
  // handled for good.
  metrics::fm_missing_reset();
  EXPECT_FALSE(fallback::fallback_load_missing(f.get()));
  metrics::FontReq r;
  metrics::req_new(&r);
  metrics::fm_pick(f.get(), &r, 0x0410);
  EXPECT_EQ(metrics::fm_missing_groups(), 64u);
  EXPECT_FALSE(fallback::fallback_load_missing(f.get()));
  EXPECT_EQ(metrics::fm_missing_groups(), 0u);
  // A CJK ideograph on a machine without the CJK font files: nothing loads,
  // and the group is not tried again.
  bool cjk = exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc") ||
             exists("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
  metrics::fm_pick(f.get(), &r, 0x4E00);
  EXPECT_EQ(metrics::fm_missing_groups(), 2u);
  uint64_t count = f.get()->count;
  EXPECT_EQ(fallback::fallback_load_missing(f.get()), cjk);
  EXPECT_EQ(f.get()->count > count, cjk);
  metrics::fm_pick(f.get(), &r, 0x4E01);
  EXPECT_FALSE(fallback::fallback_load_missing(f.get()));
}

}  // namespace
