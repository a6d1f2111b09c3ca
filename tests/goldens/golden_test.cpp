// Golden pictures of the static render: every fixture page under
// tests/goldens/pages is rendered by page-render's pipeline (parse, style,
// layout, display list, painter) on the page font set, and the SHA-256 of
// its PPM must equal the line of tests/goldens/hashes.txt. The pictures
// themselves lie beside the hashes (gzip-compressed) for people to look at;
// tools/update_goldens.sh is the only way to change them. A picture that
// differs is written to the working directory for comparison. The check
// skips when the machine's fonts are not the ones the hashes were made on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "../../tools/page_render.h"
#include "std/crypto/sha256.h"
#include "support/test_font.h"

namespace {

const std::string kDir = std::string(TAVREL_SOURCE_DIR) + "/tests/goldens";

struct Golden {
  uint64_t width = 0, height = 0;
  std::string hash;
};

struct Hashes {
  std::string fonts;
  std::map<std::string, Golden> pages;
};

Hashes read_hashes() {
  Hashes h;
  std::ifstream in(kDir + "/hashes.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::string name;
    ss >> name;
    if (name == "fonts") {
      ss >> h.fonts;
      continue;
    }
    Golden g;
    ss >> g.width >> g.height >> g.hash;
    h.pages[name] = g;
  }
  return h;
}

std::string hex(const uint8_t* b, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += kDigits[b[i] >> 4], s += kDigits[b[i] & 15];
  return s;
}

page_render::Fonts& fonts() {
  static page_render::Fonts f;
  return f;
}

// The PPM of one fixture at its viewport size; empty when it failed.
std::string render_page(const std::string& path, uint64_t width, uint64_t height) {
  testfont::Bytes html = testfont::read_file(path);
  std::unique_ptr<painter::Painter> p(new painter::Painter);
  painter::painter_new(p.get());
  std::string out;
  if (painter::painter_init(p.get(), width, height) &&
      page_render::render(html.data(), html.size(), p.get(), fonts().set.get())) {
    out = page_render::ppm(p.get());
  }
  painter::painter_free(p.get());
  return out;
}

TEST(Goldens, EveryFixtureHasAPicture) {
  Hashes h = read_hashes();
  ASSERT_FALSE(h.pages.empty()) << "no hashes in " << kDir << "/hashes.txt";
  std::map<std::string, bool> seen;
  for (const auto& e : std::filesystem::directory_iterator(kDir + "/pages")) {
    if (e.path().extension() != ".html") continue;
    std::string name = e.path().stem().string();
    seen[name] = true;
    EXPECT_EQ(h.pages.count(name), 1u)
        << name << ".html has no golden: run tools/update_goldens.sh";
  }
  for (const auto& [name, g] : h.pages) {
    EXPECT_TRUE(seen.count(name)) << "golden " << name << " has no page";
    EXPECT_TRUE(std::filesystem::exists(kDir + "/" + name + ".ppm.gz")) << name;
  }
}

TEST(Goldens, PicturesMatch) {
  Hashes h = read_hashes();
  char mine[32];
  std::snprintf(mine, sizeof mine, "%016llx",
                static_cast<unsigned long long>(fonts().fingerprint()));
  if (h.fonts != mine) {
    GTEST_SKIP() << "the fonts differ from those of the goldens (" << mine << ", goldens "
                 << h.fonts << "): install fonts-dejavu-core, fonts-dejavu-extra, "
                 << "fonts-liberation2 and fonts-noto-mono and the shared data's Ahem";
  }
  // Two passes: the second renders every page after all others, on rules
  // and names kept from them.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [name, g] : h.pages) {
      SCOPED_TRACE(name + (pass == 0 ? "" : " (again)"));
      std::string pic = render_page(kDir + "/pages/" + name + ".html", g.width, g.height);
      ASSERT_FALSE(pic.empty());
      uint8_t digest[32];
      sha256::sha256(reinterpret_cast<const uint8_t*>(pic.data()), pic.size(), digest);
      std::string got = hex(digest, 32);
      if (got != g.hash) {
        std::string out = "golden_" + name + ".actual.ppm";
        std::ofstream(out, std::ios::binary) << pic;
        ADD_FAILURE() << name << ": picture differs from its golden; written to "
                      << std::filesystem::absolute(out).string() << " (golden " << kDir << "/"
                      << name << ".ppm.gz)";
      }
    }
  }
}

}  // namespace
