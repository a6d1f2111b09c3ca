// The application's shared state (see app_state.h).
#include "browser/app/app_state.h"

#include <cstring>

namespace tavrel_app {

LoadTimes load_times;
AppState app;
uint32_t place_word = 0;
gc::Global<node::Document> last_rendered_doc;

namespace {

// The start values of a fresh process.
struct AppInit {
  AppInit() { app_reset(); }
} app_init;

}  // namespace

bool pagectx_new(PageContext* pc) {
  std::memset(static_cast<void*>(pc), 0, sizeof(PageContext));
  const char* first = reinterpret_cast<const char*>(&pc->root);
  const char* last = reinterpret_cast<const char*>(&pc->document) + sizeof(pc->document);
  return rt::gc_root_register(&pc->root, static_cast<uint64_t>(last - first));
}

void pagectx_free(PageContext* pc) {
  mem::MemBuf* bufs[] = {&pc->profile,  &pc->address,      &pc->body,
                         &pc->status,   &pc->content_type, &pc->disposition,
                         &pc->ua_sheet, &pc->sheets,       &pc->final_address};
  for (mem::MemBuf* b : bufs) mem::buf_free(b);
  rt::gc_root_unregister(&pc->root);
  pc->root = nullptr;
  pc->paint_context = nullptr;
  pc->document = nullptr;
}

void app_reset() {
  for (mem::MemBuf* b : {&app.post_content_type, &app.post_body, &app.post_referer})
    mem::buf_free(b);
  for (rt::RtBuf* b : {&app.page_source, &app.page_source_address, &app.password_origin})
    rt::buf_free(b);
  std::memset(static_cast<void*>(&app), 0, sizeof(AppState));
  std::memset(static_cast<void*>(&load_times), 0, sizeof(LoadTimes));
  last_rendered_doc = nullptr;
  app.js_on = 1;
  app.jsdefer_on = 1;
  app.wasm_on = 1;
  app.checksum_on = 1;
  app.fresh_switch = 1;
  app.incremental_on = 1;
  app.fastbgrx = 1;
  app.fxgap = 160.0;
  app.damage_mode = 1;
  app.sheetpipe = 1;
  app.user_zoom = 1.0;
  app.dpr = 1.0;
  app.eff_zoom = 1.0;
  app.media_dbg_state = 9;
}

}  // namespace tavrel_app
