/* Peer of select_bench: FreeType answers the same advance and kerning
 * queries over the same text (the bytes of the largest corpus document, the
 * first MiB) from DejaVu Sans, through FT_Get_Char_Index, FT_Get_Advance
 * (unhinted, unscaled font units scaled to 16 px) and FT_Get_Kerning.
 *   cc -O2 bench/font/select_peer.c -I/usr/include/freetype2 -lfreetype -o /tmp/select_peer
 *   /tmp/select_peer ../shared/data/corpus/html/nodejs-18-api-all.html */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  FILE* f = fopen(argv[1], "rb");
  if (!f) return 1;
  static unsigned char buf[1 << 20];
  size_t n = fread(buf, 1, sizeof buf, f);
  fclose(f);
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) ||
      FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face))
    return 1;
  FT_Set_Pixel_Sizes(face, 0, 16);
  double upem = face->units_per_EM, w = 0;
  int rounds = 20;
  double t0 = now();
  for (int r = 0; r < rounds; r++)
    for (size_t i = 0; i < n; i++) {
      FT_Fixed a;
      FT_Get_Advance(face, FT_Get_Char_Index(face, buf[i]), FT_LOAD_NO_SCALE, &a);
      w += a * 16.0 / upem;
    }
  double t1 = now();
  for (int r = 0; r < rounds; r++)
    for (size_t i = 1; i < n; i++) {
      FT_Vector k;
      FT_Get_Kerning(face, FT_Get_Char_Index(face, buf[i - 1]), FT_Get_Char_Index(face, buf[i]),
                     FT_KERNING_UNSCALED, &k);
      w += k.x * 16.0 / upem;
    }
  double t2 = now();
  printf("freetype advance queries/s %.1fM\n", rounds * n / (t1 - t0) / 1e6);
  printf("freetype kerning queries/s %.1fM\n", rounds * (n - 1) / (t2 - t1) / 1e6);
  return w == 0.123;
}
