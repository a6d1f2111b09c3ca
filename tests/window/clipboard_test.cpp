// Tests of the backend's clipboard operations over the subset's store.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/w32/testapi.h"
#include "lib/w32/w32_support.h"
#include "lib/windows/window/backend.h"
#include "prof/modal/modsafe.h"
#include "window/clip/cfdib.h"
#include "window/surface_support.h"
#include "window/window.h"

namespace {

using w32test::str;
using w32test::u8;

class ClipTest : public w32test::Headless {
 protected:
  void SetUp() override {
    w32test::Headless::SetUp();
    setenv("TAVREL_NOMODALFIBER", "1", 1);
    s_ = surface_support::make(50, 50, false);
    rt::buf_new(&out_);
  }
  void TearDown() override {
    rt::buf_free(&out_);
    surface_support::drop(s_);
    unsetenv("TAVREL_NOMODALFIBER");
    w32test::Headless::TearDown();
  }
  // The units of the text on the clipboard, terminator included.
  std::u16string Units() {
    if (!OpenClipboard(nullptr)) return u"<busy>";
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    std::u16string r;
    if (h) r.assign(static_cast<char16_t*>(GlobalLock(h)), GlobalSize(h) / 2);
    if (h) GlobalUnlock(h);
    CloseClipboard();
    return r;
  }
  void PutUnits(const std::u16string& u) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (u.size() + 1) * 2);
    memcpy(GlobalLock(g), u.c_str(), (u.size() + 1) * 2);
    GlobalUnlock(g);
    SetClipboardData(CF_UNICODETEXT, g);
    CloseClipboard();
  }
  window::Surface* s_ = nullptr;
  rt::RtBuf out_;
};

TEST_F(ClipTest, TextPutConvertsLineEndsAndSurrogates) {
  ASSERT_TRUE(backend::r_clip_set(s_, u8("a\nb"), 3));
  EXPECT_EQ(Units(), std::u16string(u"a\r\nb\0", 5));
  ASSERT_TRUE(backend::r_clip_set(s_, u8(""), 0));
  EXPECT_EQ(Units(), std::u16string(u"\0", 1));
  ASSERT_TRUE(backend::r_clip_set(s_, u8("x\r\ny"), 4));
  EXPECT_EQ(Units(), std::u16string(u"x\r\r\ny\0", 6));
  ASSERT_TRUE(backend::r_clip_get(s_, &out_));
  EXPECT_EQ(str(out_), "x\ny");
  ASSERT_TRUE(backend::r_clip_set(s_, u8("\xF0\x9F\x98\x80"), 4));
  EXPECT_EQ(Units(), std::u16string(u"\xD83D\xDE00\0", 3));
}

TEST_F(ClipTest, TextReadDropsCrAndCutsAt32768Units) {
  PutUnits(u"a\r\nb\rc");
  ASSERT_TRUE(backend::r_clip_get(s_, &out_));
  EXPECT_EQ(str(out_), "a\nbc");
  PutUnits(std::u16string(40000, u'x'));
  ASSERT_TRUE(backend::r_clip_get(s_, &out_));
  EXPECT_EQ(out_.len, 32768u);
  PutUnits(u"");
  EXPECT_FALSE(backend::r_clip_get(s_, &out_));
  EXPECT_EQ(out_.len, 0u);
  PutUnits(
      std::u16string(u"\xD800"
                     u"A"));
  ASSERT_TRUE(backend::r_clip_get(s_, &out_));
  EXPECT_EQ(str(out_),
            "\xED\xA0\x80"
            "A");
}

TEST_F(ClipTest, MimeTypesAreExact) {
  EXPECT_EQ(backend::cbw_slot(u8("text/plain;charset=UTF-8"), 24), 0);
  EXPECT_EQ(backend::cbw_slot(u8("Text/html"), 9), -1);
  EXPECT_EQ(backend::cbw_slot(u8("text/plain; charset=utf-8"), 25), -1);
  EXPECT_FALSE(backend::r_clip_set_mime(s_, u8("TEXT/HTML"), 9, u8("x"), 1));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  rt::buf_push(&out_, 'z');
  EXPECT_FALSE(backend::r_clip_get_mime(s_, u8("image/gif"), 9, &out_));
  EXPECT_EQ(out_.len, 0u);
}

TEST_F(ClipTest, HtmlAndTextSideBySide) {
  backend::r_clip_clear(s_);
  ASSERT_TRUE(backend::r_clip_set_mime(s_, u8("text/html"), 9, u8("<i>a</i>"), 8));
  ASSERT_TRUE(backend::r_clip_set_mime(s_, u8("text/plain;charset=utf-8"), 24, u8("a"), 1));
  rt::buf_push_bytes(&out_, "old:", 4);
  EXPECT_EQ(backend::r_clip_types(s_, &out_), 2u);
  EXPECT_EQ(str(out_), "old:text/plain;charset=utf-8\ntext/html\n");
  ASSERT_TRUE(backend::r_clip_get_mime(s_, u8("text/html"), 9, &out_));
  EXPECT_EQ(str(out_), "<i>a</i>");
  backend::r_clip_clear(s_);
  out_.len = 0;
  EXPECT_EQ(backend::r_clip_types(s_, &out_), 0u);
}

TEST_F(ClipTest, PngGoesOutWithABitmapAndComesBackFromOne) {
  uint8_t px[4] = {255, 0, 0, 255};
  rt::RtBuf png;
  rt::buf_new(&png);
  ASSERT_TRUE(cfdib::cf_png_encode_rgba(px, 1, 1, &png));
  backend::r_clip_clear(s_);
  ASSERT_TRUE(backend::r_clip_set_mime(s_, u8("image/png"), 9, png.data, png.len));
  EXPECT_TRUE(IsClipboardFormatAvailable(backend::cbw_fmt(2)));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIBV5));
  ASSERT_TRUE(backend::r_clip_get_mime(s_, u8("image/png"), 9, &out_));
  EXPECT_EQ(str(out_), std::string(reinterpret_cast<char*>(png.data), png.len));
  // Not a PNG: still put, without the bitmap.
  backend::r_clip_clear(s_);
  ASSERT_TRUE(backend::r_clip_set_mime(s_, u8("image/png"), 9, u8("notapng"), 7));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIBV5));
  EXPECT_FALSE(backend::r_clip_get_mime(s_, u8("image/png"), 9, &out_));
  // Only a CF_DIB from another program: converted to PNG.
  rt::RtBuf dib;
  rt::buf_new(&dib);
  ASSERT_TRUE(cfdib::cf_dibv5_build(px, 1, 1, &dib));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, dib.len);
  memcpy(GlobalLock(g), dib.data, dib.len);
  GlobalUnlock(g);
  SetClipboardData(CF_DIB, g);
  CloseClipboard();
  out_.len = 0;
  EXPECT_EQ(backend::r_clip_types(s_, &out_), 1u);
  EXPECT_EQ(str(out_), "image/png\n");
  ASSERT_TRUE(backend::r_clip_get_mime(s_, u8("image/png"), 9, &out_));
  EXPECT_EQ(out_.data[1], 'P');
  rt::buf_free(&dib);
  rt::buf_free(&png);
}

TEST_F(ClipTest, BusyClipboardGivesUpAfterEightTries) {
  w32x::clip_busy(8);
  EXPECT_FALSE(backend::r_clip_set(s_, u8("a"), 1));
  w32x::clip_busy(16);
  EXPECT_FALSE(backend::r_clip_set_mime(s_, u8("text/plain"), 10, u8("a"), 1));
  EXPECT_TRUE(OpenClipboard(nullptr));  // 16 tries were used
  CloseClipboard();
  w32x::clip_busy(7);
  EXPECT_TRUE(backend::r_clip_set(s_, u8("a"), 1));
}

}  // namespace
