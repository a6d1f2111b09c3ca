// The winner table: which declaration wins each property in one cascade run.
#include "css/cascade/winner.h"

#include <cstring>

#include "css/style/decl.h"
#include "css/style/props.h"
#include "css/syntax/tokenizer.h"
#include "css/values/cursor.h"
#include "css/values/values.h"

namespace cascade {

// The white-space keyword reader of the value helpers.
bool value_white_space(const cv::Cv* value, uint32_t* out);

namespace {

struct Rank {
  uint32_t level, spec, order;
};

// A beats B: greater level word, then greater specificity, then an order
// word at least as great (so the later offer wins a complete tie).
bool beats(Rank a, Rank b) {
  if (a.level != b.level) return a.level > b.level;
  if (a.spec != b.spec) return a.spec > b.spec;
  return a.order >= b.order;
}

uint32_t kind_of(const Decl* d) {
  return d == nullptr ? 0 : static_cast<uint32_t>(keyword_kind(non_ws_at(d->value, 0)));
}

bool dropped(uint32_t prop, const Decl* d) {
  if (prop >= property_count) return true;
  Cv* v = d == nullptr ? nullptr : d->value.get();
  if (prop == kPropCursor) return !cursor_value_valid(v);
  if (prop == kPropPointerEvents) return !pevents_value_valid(v);
  if (prop == kPropWhiteSpace) {
    const Cv* first = non_ws_at(v, 0);
    if (first != nullptr && first->kind == tok::kIdent && kind_of(d) == 0) {
      uint32_t code = 0;
      if (!value_white_space(first, &code)) return true;
    }
  }
  return false;
}

}  // namespace

void winner_clear(WinnerTable* t) {
  uint32_t n = t->touched_count > property_count ? property_count : t->touched_count;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t p = t->touched_list[k];
    if (p >= property_count) continue;
    t->win_decl[p] = nullptr;
    t->win_level[p] = t->win_spec[p] = t->win_order[p] = t->win_set[p] = 0;
    t->touched[p] = 0;
    for (uint32_t l = 0; l < kLevels; ++l) {
      uint32_t j = p * kLevels + l;
      t->best_decl[j] = nullptr;
      t->best_spec[j] = t->best_order[j] = t->best_set[j] = t->best_level[j] = 0;
      t->fb_decl[j] = nullptr;
      t->fb_level[j] = t->fb_spec[j] = t->fb_order[j] = t->fb_set[j] = 0;
    }
  }
  t->touched_count = 0;
  t->revert_seen = 0;
}

bool decl_is_revert(const Decl* decl) {
  uint32_t k = kind_of(decl);
  return k == 4 || k == 5;
}

bool decl_ist_revert_layer(const Decl* decl) {
  return kind_of(decl) == 5;
}

uint64_t cascade_rank(uint32_t level, uint32_t spec, uint32_t order) {
  return (static_cast<uint64_t>(level & 0xFFF) << 52) |
         (static_cast<uint64_t>(spec & 0x3FFFFFF) << 26) | (order & 0x3FFFFFF);
}

void winner_offer_rank(WinnerTable* t, uint32_t prop, Decl* decl, uint64_t rank) {
  winner_offer(t, prop, decl, static_cast<uint32_t>(rank >> 52),
               static_cast<uint32_t>((rank >> 26) & 0x3FFFFFF),
               static_cast<uint32_t>(rank & 0x3FFFFFF));
}

void winner_offer(WinnerTable* t, uint32_t prop, Decl* decl, uint32_t level, uint32_t spec,
                  uint32_t order) {
  if (dropped(prop, decl)) return;
  if (t->touched[prop] == 0) {
    t->touched[prop] = 1;
    t->touched_list[t->touched_count++] = prop;
  }
  Rank r{level, spec, order};
  uint32_t lv = level >> 8;
  if (lv < kLevels) {
    uint32_t j = prop * kLevels + lv;
    Rank best{t->best_level[j], t->best_spec[j], t->best_order[j]};
    if (t->best_set[j] == 0 || beats(r, best)) {
      if (t->best_set[j] != 0 && t->best_level[j] < level && !decl_is_revert(t->best_decl[j])) {
        t->fb_decl[j] = t->best_decl[j];
        t->fb_level[j] = t->best_level[j];
        t->fb_spec[j] = t->best_spec[j];
        t->fb_order[j] = t->best_order[j];
        t->fb_set[j] = 1;
      }
      t->best_decl[j] = decl;
      t->best_spec[j] = spec;
      t->best_order[j] = order;
      t->best_level[j] = level;
      t->best_set[j] = 1;
    } else if (t->best_level[j] > level && !decl_is_revert(decl)) {
      Rank fb{t->fb_level[j], t->fb_spec[j], t->fb_order[j]};
      if (t->fb_set[j] == 0 || beats(r, fb)) {
        t->fb_decl[j] = decl;
        t->fb_level[j] = level;
        t->fb_spec[j] = spec;
        t->fb_order[j] = order;
        t->fb_set[j] = 1;
      }
    }
  }
  Rank win{t->win_level[prop], t->win_spec[prop], t->win_order[prop]};
  if (t->win_set[prop] == 0 || beats(r, win)) {
    t->win_decl[prop] = decl;
    t->win_level[prop] = level;
    t->win_spec[prop] = spec;
    t->win_order[prop] = order;
    t->win_set[prop] = 1;
    if (decl_is_revert(decl)) t->revert_seen = 1;
  }
}

void winner_revert_resolve(WinnerTable* t) {
  if (t->revert_seen == 0) return;
  for (uint32_t p = 0; p < property_count; ++p) {
    for (int pass = 0; pass < 8; ++pass) {
      if (t->win_set[p] == 0 || !decl_is_revert(t->win_decl[p])) break;
      uint32_t lv = t->win_level[p] >> 8;
      if (decl_ist_revert_layer(t->win_decl[p]) && lv < kLevels) {
        uint32_t j = p * kLevels + lv;
        if (t->fb_set[j] != 0 && !decl_is_revert(t->fb_decl[j])) {
          t->win_decl[p] = t->fb_decl[j];
          t->win_level[p] = t->fb_level[j];
          t->win_spec[p] = t->fb_spec[j];
          t->win_order[p] = t->fb_order[j];
          t->fb_set[j] = 0;
          continue;
        }
      }
      bool found = false;
      uint32_t top = lv < kLevels ? lv : kLevels;
      for (uint32_t l = top; l > 0 && !found; --l) {
        uint32_t j = p * kLevels + (l - 1);
        if (t->best_set[j] != 0 && !decl_is_revert(t->best_decl[j])) {
          t->win_decl[p] = t->best_decl[j];
          t->win_level[p] = t->best_level[j];
          t->win_spec[p] = t->best_spec[j];
          t->win_order[p] = t->best_order[j];
          found = true;
        }
      }
      if (found) continue;
      t->win_decl[p] = nullptr;
      t->win_set[p] = 0;
      t->win_level[p] = t->win_spec[p] = t->win_order[p] = 0;
      break;
    }
  }
}

}  // namespace cascade
