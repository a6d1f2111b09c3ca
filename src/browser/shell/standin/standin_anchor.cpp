// STAND-IN: fragment-anchor following (see the header).
#include "browser/shell/standin/standin_anchor.h"

#include <cstring>

#include "browser/app/shell_state.h"
#include "browser/host/base/helpers.h"
#include "browser/host/standin/pump_standin.h"
#include "dom/node/names.h"
#include "dom/node/node.h"
#include "layout/box/box.h"

namespace anker {

namespace {

constexpr uint64_t kSettleUs = 3000000;

uint8_t g_text[256];  // the fragment last seen armed
uint64_t g_text_n = 0;
uint64_t g_moved_us = 0;  // when the target last moved (or the anchor was armed)
double g_last_y = -2;

// The first box, in tree order, of an element whose id is the fragment.
const box::Box* find(const box::Box* b, const uint8_t* text, uint64_t n, int depth) {
  if (b == nullptr || depth > 4000) return nullptr;
  if (b->node != nullptr) {
    const node::Chain* id = node::attr_value(b->node, names::kAtomId, 0);
    if (id != nullptr && node::chain_equal_ascii(id, text, n)) return b;
  }
  uint64_t kids = box::box_kids(b);
  for (uint64_t i = 0; i < kids; i++) {
    const box::Box* f = find(box::box_kid(b, i), text, n, depth + 1);
    if (f != nullptr) return f;
  }
  return nullptr;
}

// Notes a newly armed fragment.
void track() {
  uint64_t n = anchor_text_n();
  if (n > sizeof g_text) n = sizeof g_text;
  if (n != g_text_n || std::memcmp(g_text, anchor_text(), n) != 0) {
    std::memcpy(g_text, anchor_text(), n);
    g_text_n = n;
    g_moved_us = tavrel_app::micros();
    g_last_y = -2;
  }
}

}  // namespace

double anchor_y() {
  track();
  tavrel_app::PageContext* pc = tavrel_app::shell_page;
  if (g_text_n == 0 || pc == nullptr || pc->root == nullptr) return -1;
  const box::Box* b = find(pc->root, g_text, g_text_n, 0);
  double y = b != nullptr ? b->y : -1;
  if (y != g_last_y) {
    g_last_y = y;
    g_moved_us = tavrel_app::micros();
  }
  return y;
}

bool anchor_open() {
  track();
  if (g_text_n == 0) return false;
  anchor_y();
  return tavrel_app::micros() - g_moved_us < kSettleUs;
}

void anchor_followup() {
  g_moved_us = tavrel_app::micros();
}

}  // namespace anker
