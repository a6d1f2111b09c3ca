// The modal move and size guard: Windows' modal loops (moving, sizing, the
// system menu, system keys) run on a fiber of their own, which the window
// procedure pauses at every tick of a 16 ms timer and while moving, sizing
// and painting, so that the main loop keeps running between the steps.
#include "lib/windows/standin/trace_standin.h"
#include "lib/windows/window/backend.h"
#include "prof/modal/modsafe.h"

namespace backend {

static uint64_t u(const void* p) {
  return reinterpret_cast<uint64_t>(p);
}

void mod_safe_init() {
  uint64_t gui = user32_get("GetGUIThreadInfo");
  uint64_t temp = kernel32_get("GetTempPathW");
  modsafe::ms_init(gui, temp);
  if (modsafe::ms_debug()) {
    u32_once();
    uint64_t f = u32_table()->GetSystemMetricsForDpi;
    uint64_t a = modsafe::ms_w64(f, 0, 96, 0, 0, 0, 0, 0);
    uint64_t b = modsafe::ms_w64(f, 0, 96, 0, 0, 0, 0, 0);
    modsafe::ms_trace(6, a, b);
  }
}

bool mod_open(BackendSurface* s) {
  return s->mod_ready == 1 && s->mod_fiber.running;
}

bool mod_start(BackendSurface* s, uint32_t kind) {
  if (!s->hwnd || !modsafe::ms_enabled() || !modsafe::ms_on_main()) return false;
  if (!s->mod_ready) {
    if (!fiber::fiber_init(&s->mod_fiber, 4ull << 20)) return false;
    s->mod_ready = 1;
  }
  if (!fiber::fiber_ready(&s->mod_fiber) || s->mod_fiber.running) return false;
  fiber::fiber_start(&s->mod_fiber, mod_job, s);
  s->mod_kind = kind;
  s->mod_zombie_ms = 0;
  modsafe::ms_mark_open();
  modsafe::ms_trace(1, kind, 0);
  u32_once();
  if (u32_table()->SetTimer) modsafe::ms_w64(u32_table()->SetTimer, u(s->hwnd), 77, 16, 0, 0, 0, 0);
  mod_step(s);
  return true;
}

void mod_job(void* arg) {
  auto* s = static_cast<BackendSurface*>(arg);
  U32Table* t = u32_table();
  switch (s->mod_kind) {
    case 1:
      DispatchMessageW(reinterpret_cast<const MSG*>(s->mod_msg));
      break;
    case 2:
      if (t->SendMessageW) {
        modsafe::ms_w64(t->SendMessageW, u(s->hwnd), static_cast<uint64_t>(s->mod_arg1),
                        static_cast<uint64_t>(s->mod_arg2), static_cast<uint64_t>(s->mod_arg3), 0,
                        0, 0);
      }
      break;
    case 3:
      if (t->TrackPopupMenu) {
        uint64_t cmd = modsafe::ms_w64(t->TrackPopupMenu, static_cast<uint64_t>(s->mod_arg1), 0x102,
                                       static_cast<uint64_t>(s->mod_arg2),
                                       static_cast<uint64_t>(s->mod_arg3), 0, u(s->hwnd), 0);
        if (static_cast<int32_t>(cmd) != 0 && t->PostMessageW) {
          modsafe::ms_w64(t->PostMessageW, u(s->hwnd), 0x112,
                          static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(cmd))), 0,
                          0, 0, 0);
        }
      }
      break;
    default:
      break;
  }
}

void mod_step1(BackendSurface* s) {
  s->mod_last_ms = modsafe::ms_now_ms();
  uint64_t high = s->mod_fiber.stack_top;
  uint64_t low = high - s->mod_fiber.stack_size;
  modsafe::ms_enter(low, high);
  dragtrace::dt_step_begin();
  U32Table* t = u32_table();
  if (dragtrace::dt_on() && t->GetQueueStatus && t->GetCursorPos) {
    uint64_t q = modsafe::ms_w64(t->GetQueueStatus, 0x4FF, 0, 0, 0, 0, 0, 0);
    POINT p{0, 0};
    modsafe::ms_w64(t->GetCursorPos, u(&p), 0, 0, 0, 0, 0, 0);
    dragtrace::dt_probe((q >> 16) & 0xFFFF, static_cast<uint64_t>(static_cast<int64_t>(p.x)),
                        static_cast<uint64_t>(static_cast<int64_t>(p.y)));
  }
  bool ended = fiber::fiber_resume(&s->mod_fiber);
  dragtrace::dt_step_end();
  modsafe::ms_leave();
  if (ended) {
    if (t->KillTimer) modsafe::ms_w64(t->KillTimer, u(s->hwnd), 77, 0, 0, 0, 0, 0);
    modsafe::ms_mark_close();
    modsafe::ms_trace(2, s->mod_kind, 0);
  }
}

void mod_step(BackendSurface* s) {
  mod_step1(s);
  uint32_t n = dragtrace::dt_burst();
  for (uint32_t i = 0; i < n; ++i) {
    MSG m;
    if (!(s->mod_ready == 1 && s->mod_fiber.running)) break;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) break;
    mod_step1(s);
  }
}

void mod_yield(BackendSurface* s, bool force) {
  if (!(s->mod_ready == 1 && s->mod_fiber.active)) return;
  if (!force && modsafe::ms_now_ms() - s->mod_last_ms < 12) return;
  modsafe::ModalGuard* g = modsafe::ms_state();
  if (g->debug && g->teb != 0 && g->no_teb == 0 && !modsafe::ms_teb_ok()) {
    modsafe::ms_trace(3, 0, 0);
  }
  fiber::fiber_pause(&s->mod_fiber);
}

void mod_pump(BackendSurface* s, int64_t wait) {
  if (!modsafe::ms_on_main()) return;
  mod_watch(s);
  MSG m;
  if (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    mod_step(s);
    return;
  }
  if (wait == 0) return;
  if (wait < 0 || wait > 16) wait = 16;
  MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(wait), QS_ALLINPUT, 0);
  mod_step(s);
}

void mod_watch(BackendSurface* s) {
  int64_t flags = modsafe::ms_gui_flags();
  if (flags < 0) return;
  if (flags & 0x1E) {
    s->mod_zombie_ms = 0;
    return;
  }
  uint64_t now = modsafe::ms_now_ms();
  if (s->mod_zombie_ms == 0) {
    s->mod_zombie_ms = now;
    return;
  }
  if (now - s->mod_zombie_ms > 2000) {
    modsafe::ms_trace(4, static_cast<uint64_t>(flags), 0);
    u32_once();
    if (u32_table()->PostMessageW) {
      modsafe::ms_w64(u32_table()->PostMessageW, u(s->hwnd), 0x1F, 0, 0, 0, 0, 0);
    }
    modsafe::ms_disable_now(true);
    s->mod_zombie_ms = now;
  }
}

}  // namespace backend
