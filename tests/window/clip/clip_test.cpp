// Tests of the CF_HTML document, the clipboard bitmaps and the PNG writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/gc/rt.h"
#include "paint/image/standin_png.h"
#include "std/compress/deflate.h"
#include "window/clip/cfdib.h"
#include "window/clip/cfhtml.h"

namespace {

std::string S(const rt::RtBuf& b) {
  return std::string(reinterpret_cast<char*>(b.data), b.len);
}
const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

struct Buf {
  rt::RtBuf b;
  Buf() { rt::buf_new(&b); }
  ~Buf() { rt::buf_free(&b); }
  std::string str() const { return S(b); }
};

TEST(CfHtml, BuildsTheFixedOffsets) {
  Buf empty;
  cfhtml::cf_html_build(nullptr, 0, &empty.b);
  EXPECT_EQ(empty.b.len, 173u);
  EXPECT_NE(empty.str().find("EndHTML:0000000173\r\n"), std::string::npos);
  EXPECT_NE(empty.str().find("EndFragment:0000000139\r\n"), std::string::npos);
  Buf doc;
  cfhtml::cf_html_build(U("<b>x</b>"), 8, &doc.b);
  ASSERT_EQ(doc.b.len, 181u);
  EXPECT_EQ(doc.str().substr(0, 35), "Version:0.9\r\nStartHTML:0000000105\r\n");
  EXPECT_EQ(doc.str().substr(105, 14), "<html><body>\r\n");
  EXPECT_EQ(doc.str().substr(139, 8), "<b>x</b>");
  EXPECT_EQ(doc.str().substr(167), "</body></html>");
  std::string block = doc.str() + std::string(2, '\0');
  Buf out;
  ASSERT_TRUE(cfhtml::cf_html_extract(U(block), block.size(), &out.b));
  EXPECT_EQ(out.str(), "<b>x</b>");
}

TEST(CfHtml, ExtractFallsBackInOrder) {
  struct Case {
    std::string block;
    bool ok;
    std::string want;
  } cases[] = {
      {"StartFragment:5\nEndFragment:5\n", true, ""},
      {"StartHTML:0\nEndHTML:10\nStartFragment:0\nEndFragment:999\n", true, "StartHTML:"},
      {"StartFragment: 30\nEndFragment:40\nxx<!--StartFragment-->AB<!--EndFragment-->", true, "AB"},
      {"no header <!--StartFragment-->C<!--EndFragment--> <!--EndFragment-->", true, "C"},
      {"nothing here", false, ""},
      {"<!--StartFragment-->open only", false, ""},
  };
  for (const Case& c : cases) {
    Buf out;
    EXPECT_EQ(cfhtml::cf_html_extract(U(c.block), c.block.size(), &out.b), c.ok) << c.block;
    EXPECT_EQ(out.str(), c.want) << c.block;
  }
  std::string far(397, 'x');
  std::string key = "\nStartHTML:1";
  EXPECT_EQ(cfhtml::cf_hdr(U(far + key), far.size() + key.size(), "StartHTML:", 10), -1);
  EXPECT_EQ(cfhtml::cf_hdr(U("A:99999999999999999999"), 22, "A:", 2), -1);
  EXPECT_EQ(cfhtml::cf_hdr(U("xA:1\nA:2"), 8, "A:", 2), 2);
}

std::string Png1x1Red() {
  // Built with the writer itself, then checked for its fixed parts below.
  uint8_t px[4] = {255, 0, 0, 255};
  Buf out;
  EXPECT_TRUE(cfdib::cf_png_encode_rgba(px, 1, 1, &out.b));
  return out.str();
}

TEST(CfHtml, PngExactLength) {
  std::string png = Png1x1Red();
  std::string padded = png + std::string(100, '\0');
  EXPECT_EQ(cfhtml::cf_png_exact_len(U(padded), padded.size()), png.size());
  std::string cut = png.substr(0, png.size() - 12);  // IEND missing
  EXPECT_EQ(cfhtml::cf_png_exact_len(U(cut), cut.size()), 0u);
  EXPECT_EQ(cfhtml::cf_png_exact_len(U(png), 19), 0u);
}

TEST(PngWriter, FixedFormAndFilter) {
  std::string png = Png1x1Red();
  EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
  EXPECT_EQ(png.substr(37, 6), "IDAT\x78\x9C");  // IDAT data: zlib header
  uint8_t two[8] = {10, 20, 30, 40, 15, 20, 25, 50};
  Buf f;
  ASSERT_TRUE(cfdib::cf_png_encode_rgba(two, 2, 1, &f.b));
  std::string s = f.str();
  uint32_t zlen = (static_cast<uint8_t>(s[33]) << 24) | (static_cast<uint8_t>(s[34]) << 16) |
                  (static_cast<uint8_t>(s[35]) << 8) | static_cast<uint8_t>(s[36]);
  rt::RtBuf raw;
  rt::buf_new(&raw);
  ASSERT_EQ(deflate::zlib_decompress(U(s) + 41, zlen, &raw).status, deflate::FLATE_OK);
  EXPECT_EQ(S(raw), std::string("\x01\x0A\x14\x1E\x28\x05\x00\xFB\x0A", 9));
  rt::buf_free(&raw);
  Buf big;
  std::vector<uint8_t> px(300 * 200 * 4);
  ASSERT_TRUE(cfdib::cf_png_encode_rgba(px.data(), 300, 200, &big.b));
  EXPECT_EQ(big.str().substr(16, 13), std::string("\0\0\x01\x2C\0\0\0\xC8\x08\x06\0\0\0", 13));
  Buf keep;
  rt::buf_push_bytes(&keep.b, "AB", 2);
  EXPECT_FALSE(cfdib::cf_png_encode_rgba(px.data(), 16385, 1, &keep.b));
  EXPECT_EQ(keep.str(), "AB");
  ASSERT_TRUE(cfdib::cf_png_encode_rgba(px.data(), 1, 1, &keep.b));
  EXPECT_EQ(keep.str().substr(0, 3), "AB\x89");
}

TEST(Dib, PngToDibV5AndBack) {
  std::string png = Png1x1Red();
  Buf dib;
  ASSERT_TRUE(cfdib::cf_dibv5_from_png(U(png), png.size(), &dib.b));
  ASSERT_EQ(dib.b.len, 128u);
  EXPECT_EQ(cfdib::rd32(dib.b.data, 0), 124u);
  EXPECT_EQ(cfdib::rd32(dib.b.data, 16), 3u);
  EXPECT_EQ(cfdib::rd32(dib.b.data, 20), 4u);
  EXPECT_EQ(cfdib::rd32(dib.b.data, 56), 0x73524742u);
  EXPECT_EQ(cfdib::rd32(dib.b.data, 108), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(dib.b.data) + 124, 4),
            std::string("\x00\x00\xFF\xFF", 4));
  Buf back;
  ASSERT_TRUE(cfdib::cf_png_from_dib(dib.b.data, dib.b.len, &back.b));
  png::DecodedImage img{};
  ASSERT_TRUE(png::decode_png(back.b.data, back.b.len, &img));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(img.pixels), 4),
            std::string("\xFF\x00\x00\xFF", 4));
}

std::vector<uint8_t> Header(uint32_t size, int32_t w, int32_t h, uint16_t bpp, uint32_t comp) {
  std::vector<uint8_t> b(size, 0);
  auto put = [&](int at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, size, 4);
  put(4, static_cast<uint32_t>(w), 4);
  put(8, static_cast<uint32_t>(h), 4);
  put(12, 1, 2);
  put(14, bpp, 2);
  put(16, comp, 4);
  return b;
}

TEST(Dib, RefusedBlocks) {
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back(std::vector<uint8_t>(39, 0));
  bad.push_back(Header(40, 1, 1, 32, 0));
  bad.back()[0] = 12;
  bad.push_back(Header(40, 1, 1, 32, 0));
  bad.back()[0] = 64;
  bad.push_back(Header(40, 1, 1, 32, 0));
  bad.back()[12] = 2;  // planes
  bad.push_back(Header(40, 1, 1, 16, 0));
  bad.push_back(Header(40, 1, 1, 8, 1));
  bad.push_back(Header(40, 1, 1, 24, 3));
  bad.push_back(Header(40, 16385, 1, 32, 0));
  bad.push_back(Header(40, 10000, 10001, 32, 0));
  for (auto& b : bad) {
    b.resize(b.size() + 64, 0);
    Buf out;
    uint64_t w = 77, h = 77;
    EXPECT_FALSE(cfdib::cf_dib_parse(b.data(), b.size(), &out.b, &w, &h));
    EXPECT_EQ(out.b.len, 0u);
    EXPECT_EQ(w, 77u);
  }
  std::vector<uint8_t> ok = Header(40, 10000, 1, 32, 0);
  Buf px;
  EXPECT_TRUE(cfdib::cf_dibv5_build(std::vector<uint8_t>(40000).data(), 10000, 1, &px.b));
  std::vector<uint8_t> short_rows = Header(40, 2, 2, 32, 0);
  short_rows.resize(40 + 16 - 1);
  Buf out;
  uint64_t w, h;
  EXPECT_FALSE(cfdib::cf_dib_parse(short_rows.data(), short_rows.size(), &out.b, &w, &h));
}

TEST(Dib, AlphaRulesMasksAndOrientation) {
  // 32-bit BI_RGB, 2x1, fourth bytes zero: opaque.
  std::vector<uint8_t> b = Header(40, 2, 1, 32, 0);
  uint8_t px[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  b.insert(b.end(), px, px + 8);
  Buf out;
  uint64_t w, h;
  ASSERT_TRUE(cfdib::cf_dib_parse(b.data(), b.size(), &out.b, &w, &h));
  EXPECT_EQ(out.str(), std::string("\x03\x02\x01\xFF\x06\x05\x04\xFF", 8));
  b[40 + 3] = 0x80;
  ASSERT_TRUE(cfdib::cf_dib_parse(b.data(), b.size(), &out.b, &w, &h));
  EXPECT_EQ(out.b.data[3], 0x80);
  EXPECT_EQ(out.b.data[7], 0);
  // BI_BITFIELDS with a 40-byte header: three masks, alpha 255.
  std::vector<uint8_t> bf = Header(40, 1, 1, 32, 3);
  uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  bf.insert(bf.end(), reinterpret_cast<uint8_t*>(masks), reinterpret_cast<uint8_t*>(masks) + 12);
  uint8_t p1[4] = {9, 8, 7, 0x33};
  bf.insert(bf.end(), p1, p1 + 4);
  ASSERT_TRUE(cfdib::cf_dib_parse(bf.data(), bf.size(), &out.b, &w, &h));
  EXPECT_EQ(out.str(), std::string("\x07\x08\x09\xFF", 4));
  // Mask scaling.
  uint32_t s2 = cfdib::mask_shift(0xC0000000), k2 = cfdib::mask_bits(0xC0000000);
  EXPECT_EQ(cfdib::chan8(0x40000000, 0xC0000000, s2, k2), 85u);
  EXPECT_EQ(cfdib::chan8(0x80000000, 0xC0000000, s2, k2), 170u);
  EXPECT_EQ(cfdib::chan8(1023, 1023, 0, 10), 255u);
  EXPECT_EQ(cfdib::chan8(512, 1023, 0, 10), 128u);
  EXPECT_EQ(cfdib::chan8(1, 1023, 0, 10), 0u);
  EXPECT_EQ(cfdib::mask_bits(0xFFFFFFFF), 32u);
  // 24-bit rows are padded to 4 bytes; positive height is bottom-up.
  std::vector<uint8_t> t = Header(40, 1, 2, 24, 0);
  uint8_t rows[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  t.insert(t.end(), rows, rows + 8);
  ASSERT_TRUE(cfdib::cf_dib_parse(t.data(), t.size(), &out.b, &w, &h));
  EXPECT_EQ(out.str(), std::string("\x06\x05\x04\xFF\x03\x02\x01\xFF", 8));
  // 8-bit with colours used 16: index 200 takes entry 0.
  std::vector<uint8_t> pal = Header(40, 1, 1, 8, 0);
  pal[32] = 16;
  std::vector<uint8_t> table(64, 0);
  table[0] = 10;
  table[1] = 20;
  table[2] = 30;
  pal.insert(pal.end(), table.begin(), table.end());
  uint8_t idx[4] = {200, 0, 0, 0};
  pal.insert(pal.end(), idx, idx + 4);
  ASSERT_TRUE(cfdib::cf_dib_parse(pal.data(), pal.size(), &out.b, &w, &h));
  EXPECT_EQ(out.str(), std::string("\x1E\x14\x0A\xFF", 4));
  // A fully transparent image comes back opaque.
  uint8_t clear[4] = {1, 2, 3, 0};
  Buf v5;
  ASSERT_TRUE(cfdib::cf_dibv5_build(clear, 1, 1, &v5.b));
  ASSERT_TRUE(cfdib::cf_dib_parse(v5.b.data, v5.b.len, &out.b, &w, &h));
  EXPECT_EQ(out.b.data[3], 0xFF);
}

}  // namespace
