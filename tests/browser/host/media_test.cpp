// The media glue: player slots, commands, reports and Media Source
// messages, the media step and loop-gap meter, the video pass and the
// control bars' clicks.
#include "browser/host/media/media.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/app/app_state.h"
#include "browser/host/render/render.h"
#include "browser/host/standin/player_standin.h"
#include "dom/node/names.h"
#include "host_support.h"
#include "layout/box/box.h"
#include "vclock/vclock.h"

namespace {

using hosttest::Host;

const uint8_t* u8(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// A script machine on the stack with a realm and a document (the parse
// driver's, kept alive by the caller's frame).
struct Machine {
  script::ScriptMachine m{};
  Machine(node::Document* doc) {
    m.realm = 1;
    m.document = doc;
    m.attached = 1;
  }
  ~Machine() { domjs::host_free(&m.host); }
  void push(uint32_t kind, int64_t id, const std::string& url = "", int32_t arg = 0,
            double value = 0) {
    domjs::med_cmd_push(&m.host, kind, id, arg, value, 1.0, 0, u8(url), url.size());
  }
  void run_commands() {
    domjs::MedCmd c;
    while (std::memset(&c, 0, sizeof c), c.volume = 1.0, domjs::host_med_cmd_next(&m.host, &c))
      tavrel_app::media_command(&m, nullptr, nullptr, &c);
  }
  std::string msgs() const {
    return std::string(reinterpret_cast<const char*>(m.host.mse_msgs.data), m.host.mse_msgs.len);
  }
};

// A 44-byte PCM WAV header with n samples of one 16-bit channel at 8000 Hz.
std::string wav(uint32_t samples) {
  std::string w = "RIFF....WAVEfmt ";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&](uint16_t v) {
    w += static_cast<char>(v & 255);
    w += static_cast<char>(v >> 8);
  };
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  w += "data";
  u32(samples * 2);
  w += std::string(samples * 2, '\0');
  return w;
}

std::string data_url(const std::string& bytes) {
  std::string o = "data:audio/wav,";
  for (unsigned char c : bytes) {
    char b[4];
    std::snprintf(b, sizeof b, "%%%02X", c);
    o += b;
  }
  return o;
}

TEST(Media, SlotsFillAndTheNinthOpenFails) {
  Host h;
  node::Document* doc = tavrel_app::dom_build(h.run.get(), u8(std::string("<p>")), 3);
  Machine mm(doc);
  tavrel_app::media_drop_all();
  for (int64_t id = 1; id <= 9; ++id) {
    domjs::host_med_known(&mm.m.host, id);
    mm.push(1, id, "blob:tavrel-mse/" + std::to_string(id));
  }
  mm.run_commands();
  for (int64_t id = 1; id <= 8; ++id) EXPECT_GE(tavrel_app::mpl_find(id), 0) << id;
  EXPECT_EQ(tavrel_app::mpl_find(9), -1);
  EXPECT_EQ(mm.m.host.last_id, 9);
  EXPECT_EQ(mm.m.host.last_kind, 2);
  EXPECT_EQ(mm.m.host.last_detail, 4);
  EXPECT_NE(mm.msgs().find("3 open 3\n"), std::string::npos);
  mm.push(7, 3);
  mm.run_commands();
  EXPECT_EQ(tavrel_app::mpl_find(3), -1);
  EXPECT_EQ(tavrel_app::mpl_free_slot(), 2);
  tavrel_app::media_drop_all();
  EXPECT_EQ(tavrel_app::mpl_free_slot(), 0);
}

TEST(Media, OpenFetchesDecodesAndReplaces) {
  Host h;
  node::Document* doc = tavrel_app::dom_build(h.run.get(), u8(std::string("<p>")), 3);
  Machine mm(doc);
  tavrel_app::media_drop_all();
  domjs::host_med_known(&mm.m.host, 5);
  mm.push(1, 5, data_url(wav(200)), 1);  // 25 ms, autoplay
  mm.run_commands();
  int64_t slot = tavrel_app::mpl_find(5);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(mm.m.host.last_kind, 1);
  EXPECT_DOUBLE_EQ(mm.m.host.last_duration, 0.025);
  EXPECT_EQ(tavrel_app::app.media_players[slot]->playing, 1);
  // A new source for the same element drops the old player first.
  mm.push(1, 5, "film.MKV?x=1");
  mm.run_commands();
  EXPECT_EQ(tavrel_app::mpl_find(5), -1);
  EXPECT_EQ(mm.m.host.last_kind, 2);
  EXPECT_EQ(mm.m.host.last_detail, 4);
  // The bare prefix is an ordinary address: it does not resolve here.
  mm.push(1, 5, "blob:tavrel-mse/");
  mm.run_commands();
  EXPECT_EQ(mm.m.host.last_detail, 2);
  // Commands for an element without a player are ignored.
  uint64_t reports = mm.m.host.reports;
  mm.push(2, 77);
  mm.run_commands();
  EXPECT_EQ(mm.m.host.reports, reports);
}

TEST(Media, RefusedAddressesAndRanges) {
  struct U {
    const char* url;
    bool refused;
  } cases[] = {{"movie.MKV?x=1", true}, {"clip.m3u8#t", true}, {"audio.mp3?x=.mkv", false},
               {"a.opus", true},        {"a.mp4", false},      {"x.midi", true}};
  for (const U& c : cases)
    EXPECT_EQ(tavrel_app::media_url_unsupported(u8(std::string(c.url)), std::strlen(c.url)),
              c.refused)
        << c.url;
  double s = -1, e = -1;
  EXPECT_FALSE(tavrel_app::parse_range_ms(u8(std::string("4000")), 4, &s, &e));
  EXPECT_EQ(s, -1);
  EXPECT_TRUE(tavrel_app::parse_range_ms(u8(std::string("0,4000")), 6, &s, &e));
  EXPECT_DOUBLE_EQ(s, 0);
  EXPECT_DOUBLE_EQ(e, 4.0);
}

TEST(Media, MediaSourceAppendsAndControl) {
  Host h;
  node::Document* doc = tavrel_app::dom_build(h.run.get(), u8(std::string("<p>")), 3);
  Machine mm(doc);
  tavrel_app::media_drop_all();
  domjs::host_med_known(&mm.m.host, 12);
  mm.push(1, 12, "blob:tavrel-mse/abc");
  mm.run_commands();
  int64_t slot = tavrel_app::mpl_find(12);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(tavrel_app::app.media_mse_state[slot], 1);
  domjs::mse_blob_push(&mm.m.host, u8(std::string("seg")), 3);
  mm.push(8, 12, "", 0);
  mm.push(8, 12, "", 1);  // no segment waits: result 1
  mm.run_commands();
  std::string msgs = mm.msgs();
  EXPECT_NE(msgs.find("12 open abc\n12 done 0 0 0,1000\n"), std::string::npos) << msgs;
  EXPECT_NE(msgs.find("12 done 1 1 \n"), std::string::npos) << msgs;
  EXPECT_EQ(tavrel_app::app.media_mse_state[slot], 2);
  player::Player* p = tavrel_app::app.media_players[slot];
  mm.push(9, 12, "-2000 0", 4 << 8);
  mm.push(9, 12, "-2000 0", (4 << 8) | 2);
  mm.push(9, 12, "5000 0", 3 << 8);
  mm.push(9, 12, "0 100", 1 << 8);
  mm.run_commands();
  EXPECT_DOUBLE_EQ(p->ts_offset[0], -2.0);
  EXPECT_DOUBLE_EQ(p->ts_offset[1], 0.0);
  EXPECT_DOUBLE_EQ(p->mse_duration, 5.0);
  EXPECT_NE(mm.msgs().find("12 done 0 0 0,1000\n", msgs.size()), std::string::npos);
  // Both tracks buffered: their intersection.
  p->track_has[1] = 1;
  p->track_ms[1] = 6000;
  p->track_ms[0] = 4000;
  double s, e;
  ASSERT_TRUE(tavrel_app::pl_buffered_range(p, &s, &e));
  EXPECT_DOUBLE_EQ(s, 0);
  EXPECT_DOUBLE_EQ(e, 4.0);
  tavrel_app::media_drop_all();
}

TEST(MediaTick, StepSeekReportsAndLoopGaps) {
  Host h;
  node::Document* doc = tavrel_app::dom_build(h.run.get(), u8(std::string("<p>")), 3);
  Machine mm(doc);
  tavrel_app::media_drop_all();
  tavrel_app::app.media_on = 0;
  tavrel_app::app.stall_last_us = 0;
  EXPECT_FALSE(tavrel_app::media_tick(&mm.m, nullptr, nullptr));
  EXPECT_NE(tavrel_app::app.stall_last_us, 0u);
  tavrel_app::app.media_on = 1;
  domjs::host_med_known(&mm.m.host, 4);
  mm.push(1, 4, data_url(wav(200)));
  EXPECT_TRUE(tavrel_app::media_tick(&mm.m, nullptr, nullptr));
  ASSERT_GE(tavrel_app::mpl_find(4), 0);
  mm.push(4, 4, "", 0, 0.01);  // a seek while paused: reported by the step
  EXPECT_TRUE(tavrel_app::media_tick(&mm.m, nullptr, nullptr));
  EXPECT_EQ(mm.m.host.last_kind, 3);
  EXPECT_EQ(mm.m.host.last_flags & 32, 32);
  EXPECT_DOUBLE_EQ(mm.m.host.last_time, 0.01);
  EXPECT_FALSE(tavrel_app::media_tick(&mm.m, nullptr, nullptr));  // nothing new
  // A 350 ms gap while something plays counts in the third bucket.
  tavrel_app::app.media_playing = 1;
  uint64_t before = tavrel_app::app.stall_hist[2];
  tavrel_app::app.stall_last_us = vclock::vclock_mono_us() - 350000;
  tavrel_app::loop_stall_meter();
  EXPECT_EQ(tavrel_app::app.stall_hist[2], before + 1);
  EXPECT_GE(tavrel_app::app.stall_max_ms, 350u);
  tavrel_app::app.media_playing = 0;
  uint64_t quiet = tavrel_app::app.stall_hist[2];
  tavrel_app::app.stall_last_us = vclock::vclock_mono_us() - 350000;
  tavrel_app::loop_stall_meter();
  EXPECT_EQ(tavrel_app::app.stall_hist[2], quiet);
  tavrel_app::media_drop_all();
  tavrel_app::app.media_on = 0;
}

void video_boxes(box::Box* b, uint32_t video, rt::GcVec* out) {
  if (b == nullptr) return;
  const node::Node* n = b->node;
  if (node::node_is_elem(n) && static_cast<const node::Elem*>(n)->name == video)
    rt::gcvec_append_raw(out, reinterpret_cast<uint64_t>(b));
  for (uint64_t i = 0; i < box::box_kids(b); ++i) video_boxes(box::box_kid(b, i), video, out);
}

TEST(MediaBars, VideoPassAndClicks) {
  NEED_SITE();
  Host h;
  ASSERT_TRUE(h.load(hosttest::at("/video.html")));
  rt::GcVec* boxes = rt::gcvec_new().vec;
  uint32_t video = names::names_find_bytes(driver::run_names(h.run.get()), "video", 5);
  video_boxes(h.pc->root, video, boxes);
  ASSERT_EQ(rt::gcvec_length(boxes), 2u);
  box::Box* b0 = rt::gcvec_read<box::Box>(boxes, 0);
  box::Box* b1 = rt::gcvec_read<box::Box>(boxes, 1);
  ASSERT_NE(b0->flags & box::kFlagReplaced, 0u);
  Machine mm(h.pc->document);
  domjs::MedInfoRec with{{1, 1, 1, 1, 4, 1, 0, 0, 0, 10.0, 1.0}};
  domjs::MedInfoRec without{{2, 1, 1, 0, 4, 1, 0, 0, 0, 10.0, 1.0}};
  domjs::host_med_known(&mm.m.host, 1);
  domjs::host_med_info_set(&mm.m.host, b0->node, &with);
  domjs::host_med_info_set(&mm.m.host, b1->node, &without);
  tavrel_app::app.media_on = 1;
  // The video pass: a black picture above the bar where no frame is drawn.
  uint64_t vw = 800, vh = 600;
  std::string px(vw * vh * 4, '\x11');
  uint32_t* rows = reinterpret_cast<uint32_t*>(&px[0]);
  EXPECT_TRUE(tavrel_app::media_video_pass(rows, vw, vh, boxes, &mm.m, 0));
  uint64_t x = static_cast<uint64_t>(b0->x), y = static_cast<uint64_t>(b0->y);
  EXPECT_EQ(rows[(y + 10) * vw + x + 10], 0xff000000u);
  EXPECT_EQ(rows[(y + 360 - 20) * vw + x + 10], 0x11111111u);  // the bar's 44 rows stay
  // Clicks: above the bar toggles, in the bar by position; the video
  // without controls is not consumed.
  double bx = b0->x, by = b0->y + b0->h - 20;
  EXPECT_TRUE(tavrel_app::media_bar_click(&mm.m, boxes, bx + 100, b0->y + 50));
  EXPECT_EQ(mm.m.host.last_action, 1u);
  EXPECT_TRUE(tavrel_app::media_bar_click(&mm.m, boxes, bx + 148, by));
  EXPECT_EQ(mm.m.host.last_action, 2u);
  EXPECT_DOUBLE_EQ(mm.m.host.last_value, 0);
  EXPECT_TRUE(tavrel_app::media_bar_click(&mm.m, boxes, bx + 268, by));
  EXPECT_DOUBLE_EQ(mm.m.host.last_value, 10.0);
  uint64_t n = mm.m.host.ui_actions;
  EXPECT_TRUE(tavrel_app::media_bar_click(&mm.m, boxes, bx + 271, by));
  EXPECT_EQ(mm.m.host.ui_actions, n);
  EXPECT_TRUE(tavrel_app::media_bar_click(&mm.m, boxes, bx + 45, by));
  EXPECT_EQ(mm.m.host.last_action, 1u);
  EXPECT_TRUE(tavrel_app::media_bar_click(&mm.m, boxes, bx + 300, by));
  EXPECT_EQ(mm.m.host.last_action, 3u);
  EXPECT_FALSE(tavrel_app::media_bar_click(&mm.m, boxes, b1->x + 5, b1->y + 5));
  EXPECT_FALSE(tavrel_app::media_bar_click(&mm.m, boxes, 790, 590));
  tavrel_app::app.media_on = 0;
}

}  // namespace
