// Whole pages through the page host: loaded from the loopback site, built,
// laid out and painted into bands, compared with golden images; relayout,
// scrolling and slicing against fresh renders; bad input; internal pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/host/load/show.h"
#include "browser/host/render/render.h"
#include "browser/host/render/scroll.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "host_support.h"

namespace {

using hosttest::Host;

bool has(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

TEST(PageLoad, StyledPageMatchesGolden) {
  NEED_SITE();
  Host h;
  ASSERT_TRUE(h.load(hosttest::at("/page.html")));
  EXPECT_EQ(h.text(h.pc->status), "");
  EXPECT_EQ(h.pc->doc_kind, tavrel_app::kDocHtml);
  ASSERT_NE(h.pc->root, nullptr);
  using tavrel_app::app;
  EXPECT_EQ(app.stile_links, 3u);
  EXPECT_EQ(app.stile_ok, 2u);
  EXPECT_TRUE(has(h.text(h.pc->sheets), ".imported"));
  EXPECT_FALSE(has(h.text(h.pc->sheets), "display: none"));
  EXPECT_EQ(app.bilder_n, 2u);  // the missing image and the data: image
  EXPECT_EQ(app.bilder_ok, 1u);
  EXPECT_EQ(app.bilder_fail, 1u);
  EXPECT_GT(h.pc->page_height, 400);
  hosttest::golden("page_800x640", h.band(), h.view_w(), h.view_h());
}

TEST(PageLoad, RelayoutAfterAWidthChangeEqualsAFreshRender) {
  NEED_SITE();
  std::string relaid, fresh;
  double height_relaid = 0;
  {
    Host h(800, 640);
    ASSERT_TRUE(h.load(hosttest::at("/page.html")));
    h.resize(520, 640);
    ASSERT_TRUE(tavrel_app::neu_umbrechen(*h.pc));
    relaid = h.band();
    height_relaid = h.pc->page_height;
  }
  {
    Host h(520, 640);
    ASSERT_TRUE(h.load(hosttest::at("/page.html")));
    fresh = h.band();
    EXPECT_EQ(h.pc->page_height, height_relaid);
    hosttest::golden("page_520x640", fresh, h.view_w(), h.view_h());
  }
  EXPECT_EQ(relaid.size(), fresh.size());
  EXPECT_TRUE(relaid == fresh);
}

TEST(PageLoad, ScrollingEqualsAFreshBandAtTheOffset) {
  NEED_SITE();
  for (const char* page : {"/page.html", "/small.html", "/fixed.html"}) {
    Host h(700, 540);
    ASSERT_TRUE(h.load(hosttest::at(page)));
    h.band(0);
    gc::Global<rt::GcVec> ops;
    double w = static_cast<double>(h.view_w()), vh = static_cast<double>(h.view_h());
    double scroll = 0;
    for (int64_t dy : {37, 120, 230, -57, -330}) {
      scroll += static_cast<double>(dy);
      ASSERT_TRUE(tavrel_app::paint_roll(h.painter.get(), h.pc->root, &ops.ptr, dy, 0xFFFFFFFFu, w,
                                         vh, scroll));
      ASSERT_TRUE(tavrel_app::paint_fixed_rows(h.painter.get(), h.pc->root, &ops.ptr, 0xFFFFFFFFu,
                                               dy, w, vh, scroll));
      std::string rolled = h.bgrx();
      std::string fresh = h.band(scroll);
      EXPECT_TRUE(rolled == fresh) << page << " after a scroll to " << scroll;
      if (rolled != fresh && std::getenv("TAVREL_GOLDEN_DUMP") != nullptr) {
        std::string d = std::getenv("TAVREL_GOLDEN_DUMP");
        hosttest::write_ppm(d + "/rolled.ppm", rolled, h.view_w(), h.view_h());
        hosttest::write_ppm(d + "/fresh.ppm", fresh, h.view_w(), h.view_h());
        return;
      }
    }
    if (std::strcmp(page, "/fixed.html") == 0) {
      EXPECT_GE(tavrel_app::fixed_repaint_n(), 1u);
      uint64_t top = 9, bottom = 0;
      tavrel_app::fixed_repaint_at(0, &top, &bottom);
      EXPECT_EQ(top, 0u);
    }
  }
}

TEST(PageLoad, SlicedBuildAndBandsEqualUnsliced) {
  NEED_SITE();
  std::string sliced, whole;
  uint64_t boxes[2] = {0, 0};
  double height[2] = {0, 0};
  for (int pass = 0; pass < 2; ++pass) {
    page::page_slice_budget(pass == 0 ? 1 : 0);
    tavrel_app::app.slice_us = pass == 0 ? 1 : 0;
    tavrel_app::app.slice_us_read = 1;
    Host h;
    ASSERT_TRUE(h.load(hosttest::at("/page.html")));
    (pass == 0 ? sliced : whole) = h.band();
    boxes[pass] = page::count_boxes(h.pc->root);
    height[pass] = h.pc->page_height;
  }
  page::page_slice_budget(100000);
  tavrel_app::app.slice_us_read = 0;
  EXPECT_EQ(boxes[0], boxes[1]);
  EXPECT_EQ(height[0], height[1]);
  EXPECT_TRUE(sliced == whole);
  hosttest::golden("page_800x640", whole, 800, 600);
}

struct Bad {
  const char* path;
  const char* status;  // prefix of the status text
  uint32_t kind;
  const char* in_body;  // text the shown body holds (null: not checked)
};

TEST(PageLoad, BadInputGivesAPageAndNeverHangs) {
  NEED_SITE();
  char home[] = "/tmp/tavrel-host-XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  setenv("HOME", home, 1);
  const Bad cases[] = {
      {"/binary", "Datei binary gespeichert unter ", tavrel_app::kDocNone, nullptr},
      {"/huge-text", "keine Verbindung", tavrel_app::kDocHtml, "Seite nicht erreichbar"},
      {"/pdf", "PDF kann nicht angezeigt werden", tavrel_app::kDocPdf, nullptr},
      {"/gz-trunc", "keine Verbindung", tavrel_app::kDocHtml, "Seite nicht erreichbar"},
      {"/charset", "", tavrel_app::kDocHtml, "caf\xC3\xA9"},
      {"/cut/5000", "keine Verbindung", tavrel_app::kDocHtml, "Seite nicht erreichbar"},
      {"/status/404", "Fehler 404", tavrel_app::kDocHtml, "status page"},
      {"/status/500", "Fehler 500", tavrel_app::kDocHtml, "status page"},
      {"/sheetless.html", "", tavrel_app::kDocHtml, nullptr},
  };
  for (const Bad& c : cases) {
    Host h;
    EXPECT_TRUE(h.load(hosttest::at(c.path))) << c.path;
    std::string status = h.text(h.pc->status);
    EXPECT_EQ(status.substr(0, std::strlen(c.status)), c.status) << c.path << ": " << status;
    if (std::strlen(c.status) == 0) EXPECT_EQ(status, "") << c.path;
    EXPECT_EQ(h.pc->doc_kind, c.kind) << c.path;
    if (c.in_body != nullptr) EXPECT_TRUE(has(h.text(h.pc->body), c.in_body)) << c.path;
    h.band();
  }
  // A stylesheet that never ends still styles the page before its end.
  {
    Host h;
    ASSERT_TRUE(h.load(hosttest::at("/never.html")));
    EXPECT_TRUE(has(h.text(h.pc->sheets), "background:#fff"));
    EXPECT_NE(h.pc->root, nullptr);
  }
  // A refused connection: the load error page.
  {
    Host h;
    EXPECT_TRUE(h.load("http://127.0.0.1:9/nothing.html"));
    EXPECT_EQ(h.text(h.pc->status), "keine Verbindung");
    EXPECT_TRUE(has(h.text(h.pc->body), "Seite nicht erreichbar"));
    EXPECT_TRUE(has(h.text(h.pc->body), "127.0.0.1:9/nothing.html"));
  }
  std::string saved = std::string(home) + "/Downloads/binary";
  EXPECT_EQ(access(saved.c_str(), R_OK), 0);
  {
    Host h;  // the same name again: a numbered variant
    EXPECT_TRUE(h.load(hosttest::at("/binary")));
    EXPECT_TRUE(has(h.text(h.pc->status), "/Downloads/binary (2)"));
  }
  unsetenv("HOME");
}

TEST(PageLoad, RedirectsPostsAndStatusLines) {
  NEED_SITE();
  Host h;
  tavrel_app::app.laut = 1;
  tavrel_app::app.spurzeit = 1;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(h.load(hosttest::at("/redirect/small.html")));
  std::string out = testing::internal::GetCapturedStdout();
  tavrel_app::app.laut = 0;
  tavrel_app::app.spurzeit = 0;
  EXPECT_EQ(h.text(h.pc->address), hosttest::at("/small.html"));
  EXPECT_EQ(h.text(h.pc->final_address), hosttest::at("/small.html"));
  EXPECT_TRUE(has(out, "NETZOK 200 "));
  EXPECT_TRUE(has(out, "STILE 0 0 0\n"));
  EXPECT_TRUE(has(out, "STILPIPE 0 0\n"));
  const char* tags[] = {"ZT DOK_END ", "ZT KOD_AB  ", "ZT KOD_END ", "ZT STIL_END",
                        "ZT UMBR_END", "ZT BILD1_EN", "ZT PRUEF_AB", "ZT ENDE    "};
  size_t last = 0;
  for (const char* t : tags) {
    size_t at = out.find(t);
    ASSERT_NE(at, std::string::npos) << t;
    EXPECT_GE(at, last) << t;
    last = at;
  }
  EXPECT_FALSE(has(out, "ZT IMG_END "));  // no images were pending
  // A form post: Origin of scheme and host, the referer; the next fetch is a GET.
  tavrel_app::app.post_pending = 1;
  mem::buf_push_bytes(&tavrel_app::app.post_body, "a=1&b=2", 7);
  mem::buf_push_bytes(&tavrel_app::app.post_content_type, "application/x-www-form-urlencoded", 33);
  std::string ref = hosttest::at("/page.html");
  mem::buf_push_bytes(&tavrel_app::app.post_referer, ref.data(), ref.size());
  ASSERT_TRUE(h.load(hosttest::at("/echo/x?y")));
  std::string body = h.text(h.pc->body);
  EXPECT_TRUE(has(body, "<p>POST /echo/x?y</p>"));
  EXPECT_TRUE(
      has(body, "Origin: http://127.0.0.1:" + std::to_string(hosttest::site()->port) + "</p>"));
  EXPECT_TRUE(has(body, "Referer: " + ref));
  EXPECT_TRUE(has(body, "body: a=1&amp;b=2") || has(body, "body: a=1&b=2"));
  EXPECT_EQ(tavrel_app::app.post_pending, 0u);
  EXPECT_EQ(tavrel_app::app.post_body.len, 0u);
  ASSERT_TRUE(h.load(hosttest::at("/small.html")));
  tavrel_app::app.post_referer.len = 0;
  tavrel_app::app.post_content_type.len = 0;
}

TEST(PageLoad, ImagesAreFetchedWithTheAcceptValue) {
  NEED_SITE();
  Host h;
  hosttest::fetch_text(h.client.get(), hosttest::at("/_reset"));
  ASSERT_TRUE(h.load(hosttest::at("/page.html")));
  std::string log = hosttest::fetch_text(h.client.get(), hosttest::at("/_log"));
  EXPECT_TRUE(has(
      log, "GET /img/missing.png accept=image/webp,image/apng,image/svg+xml,image/*,*/*;q=0.8 "));
  EXPECT_FALSE(has(log, "data:"));
  tavrel_app::app.avif = 1;
  Host fresh;
  hosttest::fetch_text(h.client.get(), hosttest::at("/_reset"));
  ASSERT_TRUE(fresh.load(hosttest::at("/page.html")));
  log = hosttest::fetch_text(h.client.get(), hosttest::at("/_log"));
  EXPECT_TRUE(has(log, "GET /img/missing.png accept=image/avif,image/webp,"));
  tavrel_app::app.avif = 0;
}

TEST(InternalPages, KindsRedirectsAndTheNewTabPage) {
  Host h;
  tavrel_app::settings = nullptr;
  ASSERT_TRUE(h.load("TAVREL://NEU/"));
  EXPECT_TRUE(has(h.text(h.pc->body), "Neuer Tab"));
  EXPECT_EQ(h.text(h.pc->content_type), "text/html; charset=utf-8");
  EXPECT_EQ(h.text(h.pc->final_address), "TAVREL://NEU/");
  ASSERT_TRUE(h.load("tavrel://suche"));
  EXPECT_EQ(h.text(h.pc->address), "tavrel://neu");
  ASSERT_TRUE(h.load("tavrel://suche?q=zwei+worte"));
  // The search address is fetched (and fails here): the address names it.
  EXPECT_EQ(h.text(h.pc->address), "https://html.suchen.example/html/?q=zwei+worte");
  // An exception address not coming from the certificate error page.
  uint64_t accepted = tavrel_app::exc_mirror_count();
  ASSERT_TRUE(h.load("tavrel://ausnahme?u=https://x.example/"));
  EXPECT_EQ(h.text(h.pc->address), "tavrel://neu");
  EXPECT_EQ(tavrel_app::exc_mirror_count(), accepted);
  // The about page gets the update section.
  ASSERT_TRUE(h.load("tavrel://ueber"));
  EXPECT_TRUE(has(h.text(h.pc->body), "Aktualisierung"));
  // List actions run only from a page of their own kind.
  uint64_t before = tavrel_app::list_action_count();
  ASSERT_TRUE(h.load("tavrel://verlauf?x=1"));
  EXPECT_EQ(tavrel_app::list_action_count(), before);
  ASSERT_TRUE(h.load("tavrel://verlauf?x=1"));
  EXPECT_EQ(tavrel_app::list_action_count(), before + 1);
}

TEST(FirstShow, TitleTabAndFrame) {
  NEED_SITE();
  Host h;
  static chrome::TabStrip strip{};
  tavrel_app::Chrome chrome{};
  chrome.strip = &strip;
  chrome.background = 0x102030;
  tavrel_app::chrome_record = &chrome;
  tabhist::th_reset();
  ASSERT_TRUE(h.load(hosttest::at("/small.html")));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(strip.title[0]), strip.title_len[0]), "Klein");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(strip.address[0]), strip.address_len[0]),
            hosttest::at("/small.html"));
  EXPECT_EQ(tabhist::th_count(0), 1u);
  EXPECT_EQ(tavrel_app::app.first_frame_shown, 1u);
  EXPECT_EQ(chrome.bgrx.len, h.view_w() * h.view_h() * 4);
  EXPECT_EQ(strip.fav_present[0], 0u);  // /favicon.ico answers 404
  tavrel_app::app.history_move = 1;
  ASSERT_TRUE(h.load(hosttest::at("/page.html")));
  EXPECT_EQ(tabhist::th_count(0), 1u);  // replaced, not pushed
  EXPECT_EQ(tavrel_app::app.history_move, 0u);
  EXPECT_EQ(tavrel_app::distinct_rows(painter::painter_canvas(h.painter.get())) > 10, true);
  canvas::Canvas one;
  canvas::canvas_new(&one);
  canvas::canvas_init(&one, 5, 7);
  canvas::canvas_clear(&one, 0xFF336699u);
  EXPECT_EQ(tavrel_app::distinct_rows(&one), 1u);
  canvas::canvas_free(&one);
  mem::buf_free(&chrome.bgrx);
  tavrel_app::chrome_record = nullptr;
}

}  // namespace

namespace {

TEST(LoadFinish, StatisticsLinesAndTimings) {
  NEED_SITE();
  hosttest::Host h;
  static chrome::TabStrip strip{};
  tavrel_app::Chrome chrome{};
  chrome.strip = &strip;
  tavrel_app::chrome_record = &chrome;
  tavrel_app::app.laut = 1;
  tavrel_app::app.row_checks = 1;
  uint64_t finish = tavrel_app::app.first_finish;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(h.load(hosttest::at("/page.html")));
  std::string out = testing::internal::GetCapturedStdout();
  tavrel_app::app.laut = 0;
  tavrel_app::app.row_checks = 0;
  EXPECT_TRUE(has(out, "STILE 3 2 0\n")) << out;
  EXPECT_TRUE(has(out, "BILDER 2 1 1\n"));
  EXPECT_TRUE(has(out, "BILDFEHL "));
  EXPECT_TRUE(has(out, "FAVICON  0 0\n"));
  EXPECT_TRUE(
      has(out, "HOEHE " + std::to_string(static_cast<int64_t>(h.pc->page_height)) + " 0 0\n"));
  EXPECT_TRUE(has(out, "NETZ "));
  EXPECT_TRUE(has(out, "LAZY 0 0 0\n"));
  EXPECT_TRUE(has(out, "FIRSTFRAME "));
  EXPECT_TRUE(has(out, "ZLROW 0 "));
  EXPECT_TRUE(has(out, "TINTE "));
  EXPECT_TRUE(has(out, "WEBFONT 1 1\n") || tavrel_app::app.sig_hits > 0);
  EXPECT_EQ(out.find("LOADSTART"), std::string::npos);  // the shell's start time is not set
  using tavrel_app::load_times;
  EXPECT_GE(load_times.slot[tavrel_app::kLtWhole], load_times.slot[tavrel_app::kLtFirstShow]);
  EXPECT_EQ(load_times.slot[tavrel_app::kLtDomBuildCopy],
            load_times.slot[tavrel_app::kLtDomBuildSum]);
  EXPECT_EQ(load_times.slot[tavrel_app::kLtPaintCopy], load_times.slot[tavrel_app::kLtPaintSum]);
  EXPECT_NE(tavrel_app::app.first_finish, 0u);
  if (finish != 0) EXPECT_EQ(tavrel_app::app.first_finish, finish);
  EXPECT_EQ(tavrel_app::app.encoding_code, 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(tavrel_app::app.password_origin.data),
                        tavrel_app::app.password_origin.len),
            "http://127.0.0.1:" + std::to_string(hosttest::site()->port));
  mem::buf_free(&chrome.bgrx);
  tavrel_app::chrome_record = nullptr;
}

}  // namespace
