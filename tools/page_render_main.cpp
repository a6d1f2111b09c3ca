// page-render: renders one HTML document (UTF-8, from a file or standard
// input) at a viewport size and writes the picture as a binary PPM.
//
//   page-render [--width=N] [--height=N] [--out=PATH | -o PATH] [painter options] [FILE]
//   page-render --font-fingerprint
//
// The viewport defaults to 800 x 600 and the output to standard output.
// --font-fingerprint prints the fingerprint of the page font set (16 hex
// digits) instead: pictures made on different fonts do not compare.
// Painter options are the start-up options of the painter's switches
// ("--zuschnitt=0", "--paintkern=0", "--imgcache=0", "--imgfast=0",
// "--tmfast=0"). Exit 0 after the picture is written, 1 when the document
// could not be rendered or the output not written, 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/gc/heap.h"
#include "lib/gc/rt.h"
#include "page_render.h"

namespace {

constexpr uint64_t kMaxSide = 16384;

bool read_all(FILE* f, std::vector<uint8_t>* out) {
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (out->size() + n > page_render::kMaxInput) return false;
    out->insert(out->end(), buf, buf + n);
  }
  return std::ferror(f) == 0;
}

bool side(const char* text, uint64_t* out) {
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (end == text || *end != 0 || v == 0 || v > kMaxSide) return false;
  *out = v;
  return true;
}

int usage() {
  std::fputs(
      "usage: page-render [--width=N] [--height=N] [--out=PATH | -o PATH] [painter options] "
      "[FILE]\n       page-render --font-fingerprint\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  rt::gc_init();
  uint64_t width = 800, height = 600;
  const char* out_path = nullptr;
  const char* in_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--font-fingerprint") == 0) {
      page_render::Fonts fonts;
      std::printf("%016llx\n", static_cast<unsigned long long>(fonts.fingerprint()));
      return 0;
    }
    if (std::strncmp(a, "--width=", 8) == 0) {
      if (!side(a + 8, &width)) return usage();
    } else if (std::strncmp(a, "--height=", 9) == 0) {
      if (!side(a + 9, &height)) return usage();
    } else if (std::strncmp(a, "--out=", 6) == 0) {
      out_path = a + 6;
    } else if (std::strcmp(a, "-o") == 0 && i + 1 < argc) {
      out_path = argv[++i];
    } else if (painter::painter_option(a)) {
      continue;
    } else if (a[0] == '-' && a[1] != 0) {
      return usage();
    } else if (in_path == nullptr) {
      in_path = a;
    } else {
      return usage();
    }
  }
  std::vector<uint8_t> html;
  FILE* in =
      in_path == nullptr || std::strcmp(in_path, "-") == 0 ? stdin : std::fopen(in_path, "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "page-render: cannot open %s\n", in_path);
    return 1;
  }
  bool read = read_all(in, &html);
  if (in != stdin) std::fclose(in);
  if (!read) {
    std::fputs("page-render: cannot read the document (or it is larger than 64 MiB)\n", stderr);
    return 1;
  }
  static page_render::Fonts fonts;
  static painter::Painter p;
  painter::painter_new(&p);
  if (!painter::painter_init(&p, width, height)) {
    std::fputs("page-render: out of memory for the canvas\n", stderr);
    return 1;
  }
  bool ok = page_render::render(html.data(), html.size(), &p, fonts.set.get());
  std::string pic = page_render::ppm(&p);
  painter::painter_free(&p);
  if (!ok) {
    std::fputs("page-render: the document could not be rendered\n", stderr);
    return 1;
  }
  FILE* out = out_path == nullptr ? stdout : std::fopen(out_path, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "page-render: cannot write %s\n", out_path);
    return 1;
  }
  bool wrote = std::fwrite(pic.data(), 1, pic.size(), out) == pic.size();
  wrote = (out == stdout ? std::fflush(out) : std::fclose(out)) == 0 && wrote;
  if (!wrote) {
    std::fputs("page-render: writing the picture failed\n", stderr);
    return 1;
  }
  return 0;
}
