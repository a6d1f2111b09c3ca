// Favicon, title and first show (see show.h).
#include "browser/host/load/show.h"

#include <cstring>

#include "browser/app/app_state.h"
#include "browser/host/base/area.h"
#include "browser/host/base/bgrx.h"
#include "browser/host/base/helpers.h"
#include "browser/host/standin/chrome_standin.h"
#include "browser/host/standin/profile_standin.h"
#include "browser/host/standin/res_standin.h"
#include "browser/host/standin/stats_standin.h"
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_images.h"
#include "net/http/client.h"
#include "net/http/fetch.h"
#include "net/http/resp.h"
#include "net/url/url.h"
#include "paint/image/standin_png.h"
#include "window/shellapi.h"

namespace tavrel_app {

namespace {

void submit_blit(const uint8_t* pixels, uint64_t w, uint64_t h, uint64_t x, uint64_t y) {
  if (chrome_record == nullptr || chrome_record->window == nullptr) return;
  shellapi::ShellFrame f{};
  f.kind = 1;
  f.pixels = pixels;
  f.width = w;
  f.height = h;
  f.stride = w * 4;
  f.x = x;
  f.y = y;
  shellapi::shell_submit_frame(chrome_record->window, &f);
}

void submit_present() {
  if (chrome_record == nullptr || chrome_record->window == nullptr) return;
  shellapi::ShellFrame f{};
  f.kind = 3;
  shellapi::shell_submit_frame(chrome_record->window, &f);
}

// The page area of the window: x, y and its size.
void area_of(uint64_t ww, uint64_t wh, uint64_t* x, uint64_t* y, uint64_t* w, uint64_t* h) {
  const chrome::TabStrip* s = current_strip();
  *x = page_x(s);
  *y = page_y(s);
  *w = ww > *x + 16 ? ww - *x : 16;
  *h = wh > *y + 16 ? wh - *y : 16;
}

bool decode_icon(const uint8_t* b, uint64_t n, image::DecodedImage* img) {
  if (ico::ico_sniff(b, n)) return ico::decode_ico(b, n, img);
  if (ico::bmp_sniff(b, n)) return ico::bmp_core(b + 14, n - 14, img);
  if (n >= 16 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0)
    return webp::decode_webp(b, n, img);
  if (avif::avif_sniff(b, n)) return avifdec::decode_avif(b, n, img);
  if (image::ist_svg(b, n)) return image::svg_to_image_big(b, n, img, 0, 64, 64);
  return png::decode_png(b, n, img);
}

}  // namespace

void first_show(const canvas::Canvas* c, uint64_t window_w, uint64_t window_h) {
  uint64_t t0 = micros();
  if (chrome_record == nullptr) return;
  uint64_t x, y, w, h;
  area_of(window_w, window_h, &x, &y, &w, &h);
  to_bgrx_window(c, &chrome_record->bgrx, 0, 0, w, h, chrome_record->background);
  if (chrome_record->bgrx.len == w * h * 4) submit_blit(chrome_record->bgrx.data, w, h, x, y);
  draw_bar(-1.0);
  submit_present();
  load_times.slot[kLtShowSum] += micros() - t0;
  app.fresh_frame = app.fresh_switch;
  if (app.first_frame_shown == 0) {
    app.first_frame_shown = 1;
    first_frame_note(c);
  }
}

void kolm_show(uint64_t window_w, uint64_t window_h) {
  if (chrome_record == nullptr) return;
  uint64_t x, y, w, h;
  area_of(window_w, window_h, &x, &y, &w, &h);
  if (!kolmseite::kolm_paint(&chrome_record->bgrx, w, h, chrome_record->background)) return;
  submit_blit(chrome_record->bgrx.data, w, h, x, y);
  draw_bar(-1.0);
  submit_present();
}

void first_frame_note(const canvas::Canvas* c) {
  uint64_t now = micros();
  app.first_frame_time = app.load_start != 0 ? now - app.load_start : 0;
  app.distinct_rows = app.row_checks != 0 ? distinct_rows(c) : 0;
  sag("FIRSTFRAME", 10, static_cast<int64_t>(app.first_frame_time),
      static_cast<int64_t>(app.distinct_rows));
}

uint64_t distinct_rows(const canvas::Canvas* c) {
  if (c == nullptr || c->pixels == nullptr || c->width == 0 || c->height == 0) return 0;
  // An open-addressing set of row hashes; slot value 0 means empty, so a
  // hash of 0 is remembered apart.
  constexpr uint64_t kSlots = 8192;
  uint64_t* set = static_cast<uint64_t*>(mem::heap_alloc(kSlots * 8));
  if (set == nullptr) return 0;
  uint64_t count = 0;
  bool zero_seen = false;
  for (uint64_t y = 0; y < c->height; ++y) {
    const uint8_t* row = reinterpret_cast<const uint8_t*>(c->pixels + y * c->width);
    uint64_t h = 0x14650fb0739d0383ull;
    for (uint64_t i = 0; i < c->width * 4; ++i) {
      h ^= row[i];
      h = (h << 7) | (h >> 57);
      h ^= h >> 13;
    }
    if (count >= kDistinctRows) continue;
    if (h == 0) {
      if (!zero_seen) {
        zero_seen = true;
        ++count;
      }
      continue;
    }
    uint64_t k = (h * 0x9E3779B97F4A7C15ull) >> 51;  // 13 bits
    while (set[k] != 0 && set[k] != h) k = (k + 1) & (kSlots - 1);
    if (set[k] == 0) {
      set[k] = h;
      ++count;
    }
  }
  mem::heap_free(set, kSlots * 8);
  return count;
}

void title_take(const mem::MemBuf* body, const mem::MemBuf* address) {
  if (chrome_record == nullptr) return;
  uint8_t title[256];
  uint64_t tn = page::page_titel(body->data, body->len, title, sizeof title);
  if (tn > sizeof title) tn = sizeof title;
  if (tn != 0 && chrome_record->window != nullptr) {
    uint8_t shown[264];
    uint64_t sn = 0;
    if (app.private_window != 0 && tn < 230) {
      std::memcpy(shown, "Privat: ", 8);
      sn = 8;
    }
    std::memcpy(shown + sn, title, tn);
    sn += tn;
    shellapi::ShellCtl ctl{};
    ctl.kind = 1;
    ctl.a = reinterpret_cast<uint64_t>(shown);
    ctl.b = sn;
    shellapi::shell_ctl(chrome_record->window, &ctl);
  }
  if (app.private_window == 0) history_remember(address->data, address->len, title, tn);
  chrome::TabStrip* strip = chrome_record->strip;
  if (strip == nullptr) return;
  chrome::tab_title_set(strip, strip->active, title, tn);
  chrome::tab_adr_set(strip, strip->active, address->data, address->len);
  if (app.history_move != 0) {
    app.history_move = 0;
    tabhist::th_replace(strip->active, address->data, address->len);
  } else {
    tabhist::th_push(strip->active, address->data, address->len);
  }
}

void favicon_get(http::HttpClient* client, const mem::MemBuf* body,
                 const mem::MemBuf* final_address) {
  if (chrome_record == nullptr || chrome_record->strip == nullptr) return;
  chrome::TabStrip* strip = chrome_record->strip;
  url::Url base;
  url::url_new(&base);
  if (!url::url_parse_rel(nullptr, final_address->data, final_address->len, &base)) return;
  url::Url icon;
  url::url_new(&icon);
  bool resolved = false;
  uint64_t off = 0, len = 0;
  if (linkscan::icon_scan(body->data, body->len, &off, &len) && off <= body->len &&
      len <= body->len - off) {
    uint8_t text[1024];
    uint64_t count = 0;
    uint64_t k = linkscan::ent_entschaerfen(body->data + off, len, text, sizeof text, &count);
    resolved = url::url_parse_rel(&base, text, k, &icon);
  }
  if (!resolved) {
    url::url_new(&icon);
    resolved =
        url::url_parse_rel(&base, reinterpret_cast<const uint8_t*>("/favicon.ico"), 12, &icon);
  }
  if (strip->active < chrome::kTabs) strip->fav_present[strip->active] = 0;
  if (!resolved) {
    draw_tab();
    return;
  }
  rt::RtBuf w{};
  url::url_write(&icon, &w);
  http::HttpResp r;
  http::resp_new(&r);
  http::resp_reset(&r);
  bool success = client != nullptr && http::ok(http::http_get(client, w.data, w.len, &r));
  rt::buf_free(&w);
  if (!success || r.status != 200 || r.body.len <= 8) {
    draw_tab();
    sag("FAVICON ", 8, 0, 0);
    http::resp_free(&r);
    return;
  }
  image::DecodedImage img{};
  bool decoded = decode_icon(r.body.data, r.body.len, &img);
  if (decoded && img.width != 0) {
    uint64_t side = img.width < img.height ? img.width : img.height;
    chrome::tab_fav_set(strip, strip->active, reinterpret_cast<const uint32_t*>(img.pixels), side);
    draw_tab();
    submit_present();
    sag("FAVICON ", 8, static_cast<int64_t>(side), 1);
  }
  if (decoded) png::decoded_free(&img);
  http::resp_free(&r);
}

}  // namespace tavrel_app
