// Whole pages through the page host: loaded from the loopback site, built,
// laid out and painted into bands, compared with golden images.
#include <gtest/gtest.h>

#include "browser/host/standin/stats_standin.h"
#include "host_support.h"

namespace {

using hosttest::Host;

TEST(PageLoad, StyledPageMatchesGolden) {
  NEED_SITE();
  Host h;
  ASSERT_TRUE(h.load(hosttest::at("/page.html")));
  EXPECT_EQ(h.text(h.pc->status), "");
  EXPECT_EQ(h.pc->doc_kind, tavrel_app::kDocHtml);
  ASSERT_NE(h.pc->root, nullptr);
  EXPECT_GT(h.pc->sheets.len, 0u);
  hosttest::golden("page_800x640", h.band(), h.view_w(), h.view_h());
}

}  // namespace
