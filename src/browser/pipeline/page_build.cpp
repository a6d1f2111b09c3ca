// The page build: document, sheets, rule index, animations, styling, box
// tree, images, stamps, layout, scroll height and paint context, with the
// reuse paths that take over the kept results of the previous build where
// they still fit (rule index, element styles, the box tree after a
// sheet-only change) and the rule-index probe.
#include <cstdio>

#include "breath/breath.h"
#include "browser/pipeline/page.h"
#include "browser/pipeline/standin_anim.h"
#include "browser/pipeline/standin_images.h"
#include "browser/pipeline/standin_update.h"
#include "css/cascade/element.h"
#include "css/cascade/layers.h"
#include "css/cascade/restyle.h"
#include "css/queries/container.h"
#include "css/style/containers.h"
#include "css/style/env.h"
#include "dom/node/shadow.h"
#include "layout/box/stamp.h"
#include "layout/build/build.h"
#include "layout/flow/document.h"
#include "layout/flow/entry.h"
#include "layout/stack/stack.h"

namespace page {

namespace {

// Sheets of the user-agent and linked part of the kept sheet list (the
// style-element sheets follow them).
uint64_t g_kept_linked_n = 0;

uint32_t intern(names::Names* names, const char* s) {
  uint64_t n = 0;
  while (s[n] != 0) ++n;
  return names::names_of_bytes(names, s, n);
}

Style* style_of(const rt::GcMap* map, const Node* n) {
  if (map == nullptr || n == nullptr) return nullptr;
  return reinterpret_cast<Style*>(rt::gcmap_get(map, reinterpret_cast<uint64_t>(n), 0));
}

void append(rt::GcVec* v, const void* p) {
  if (v != nullptr) rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(p));
}

// Working records of one build.
struct Work {
  driver::ParseRun* driver;
  names::Names* names;
  tok::Tokens tokens;
  mem::CpBuf text;     // sheet text
  mem::CpBuf scratch;  // rule collection scratch
  mem::CpBuf decl;     // declaration text of element styling
  mem::CpBuf spare;
  sel::MatchCtx ctx;
  cascade::WinnerTable* winners;
  MediaKey key;
  uint32_t counter;
  Rule* head;
  rt::GcVec* sheets;
  rt::GcMap* style_elems;
};

// Decodes (when bytes are given), parses and attaches one sheet.
void sheet_from_bytes(Work* w, const uint8_t* bytes, uint64_t length, int32_t origin) {
  place_set(12);
  decode_bytes(bytes, length, &w->text);
  breath_slice();
  place_set(2);
  SheetResult r = sheet_whole(&w->text, &w->tokens);
  Cv* sheet = r.status == 0 ? r.rules : nullptr;
  place_set(3);
  AttachResult a =
      rc_attach(w->head, sheet, origin, &w->counter, w->names, &w->scratch, &w->key, true);
  if (a.status == 0) w->head = a.head;
  breath_slice();
  append(w->sheets, sheet);
  ++state.number[2];
  state.number[3] += length;
}

// Parses the text in w->text through the sheet cache and attaches it as a
// sheet of the style element (or dynamically loaded link) elem.
void sheet_of_text(Work* w, Node* elem, bool is_style, Cv* om_sheet) {
  Cv* sheet = om_sheet;
  if (sheet == nullptr) {
    uint64_t h = cp_hash(&w->text);
    sheet = sc_find(h, w->text.len);
    if (sheet == nullptr) {
      place_set(2);
      SheetResult r = sheet_whole(&w->text, &w->tokens);
      sheet = r.status == 0 ? r.rules : nullptr;
    }
    sc_note(h, w->text.len, sheet);
  }
  place_set(3);
  if (is_style) {
    rule_cache.serial = static_cast<int32_t>(shadow::tree_scope(elem));
    cascade::set_rule_scope(rule_cache.serial);
    cascade::set_scope_owner(elem->parent);
  }
  AttachResult a = rc_attach(w->head, sheet, 2, &w->counter, w->names, &w->scratch, &w->key,
                             om_sheet == nullptr);
  if (a.status == 0) w->head = a.head;
  rule_cache.serial = 0;
  cascade::set_rule_scope(0);
  cascade::set_scope_owner(nullptr);
  breath_slice();
  append(w->sheets, sheet);
  ++state.number[2];
}

void style_element_walk(Work* w, Node* doc) {
  uint32_t style_atom = names::kAtomStyle;
  for (Node* n = doc; n != nullptr; n = shadow::next_flat(n, doc)) {
    if (!node::node_is_elem(n)) continue;
    uint32_t name = node::elem_name(n);
    const uint8_t* bytes = nullptr;
    uint64_t length = 0;
    if (name == names::kAtomLink && node::dynsheet_get(n, &bytes, &length)) {
      if (w->style_elems != nullptr)
        rt::gcmap_set(w->style_elems, reinterpret_cast<uint64_t>(n), 1);
      place_set(12);
      decode_bytes(bytes, length, &w->text);
      breath_slice();
      sheet_of_text(w, n, false, nullptr);
    } else if (name == style_atom && node::elem_ns(n) == node::kNsHtml) {
      if (w->style_elems != nullptr)
        rt::gcmap_set(w->style_elems, reinterpret_cast<uint64_t>(n), 1);
      Cv* om = cv::om_map(false) == nullptr
                   ? nullptr
                   : static_cast<Cv*>(cv::om_get(reinterpret_cast<uint64_t>(n)));
      if (om != nullptr) {
        ++upd_state.om_hits;
        sheet_of_text(w, n, true, om);
        continue;
      }
      place_set(12);
      w->text.len = 0;
      for (Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
        if (c->kind == node::kText)
          node::chain_after_cpbuf(static_cast<node::Text*>(c)->data, &w->text);
      }
      breath_slice();
      sheet_of_text(w, n, true, nullptr);
    }
  }
}

void probe_element(Work* w, cascade::RIndex* index, Node* n) {
  uint32_t full = cascade::cascade_hit_full(w->head, n, &w->ctx);
  uint32_t via = cascade::cascade_hit_index(index, n, &w->ctx);
  if (full == via) return;
  ++state.number[7];
  if (state.number[8] != 0) return;
  state.number[8] = node::elem_name(n);
  state.number[9] = full;
  state.number[10] = via;
  state.number[17] = cascade::kask_fehlschluessel(w->head, n, &w->ctx);
  state.number[18] = node::elem_ns(n);
  const uint8_t* p = names::names_ptr(w->names, node::elem_name(n));
  uint64_t len = p == nullptr ? 0 : names::names_length(w->names, node::elem_name(n));
  if (len > 63) len = 63;
  for (uint64_t i = 0; i < len; ++i) state.abw_name[i] = p[i];
  state.abw_name[len] = 0;
  state.abw_name_n = len;
}

void free_work(Work* w) {
  tok::tokens_free(&w->tokens);
  mem::cp_free(&w->text);
  mem::cp_free(&w->scratch);
  mem::cp_free(&w->decl);
  mem::cp_free(&w->spare);
  sel::ctx_free(&w->ctx);
  if (w->winners != nullptr) mem::heap_free(w->winners, sizeof(cascade::WinnerTable));
}

}  // namespace

bool page_build(driver::ParseRun* driver, const uint8_t* text, uint64_t text_length,
                const uint8_t* ua_sheet, uint64_t ua_length, const uint8_t* const* linked,
                const uint64_t* linked_lengths, uint64_t linked_count, double width, double height,
                FontSet* fonts, images::ImageStore* images, double* scroll_height, Box** root_out,
                rt::GcVec** paint_context, uint32_t* area_atom, uint64_t* box_count) {
  // ---- 1. Set-up ----
  images::media_size[0] = med_w(width);
  images::media_size[1] = med_h(height);
  Work w{};
  w.driver = driver;
  tok::tokens_new(&w.tokens);
  tok::tokens_init(&w.tokens);
  mem::cp_new(&w.text);
  mem::cp_new(&w.scratch);
  mem::cp_new(&w.decl);
  mem::cp_new(&w.spare);
  w.names = driver::run_names(driver);
  uint32_t slot_atom = intern(w.names, "slot");
  uint32_t name_atom = intern(w.names, "name");
  shadow::shadow_ids_set(slot_atom, name_atom, slot_atom);
  sel::ctx_new(&w.ctx, w.names);
  sel::ctx_init(&w.ctx);
  w.winners = static_cast<cascade::WinnerTable*>(mem::heap_alloc(sizeof(cascade::WinnerTable)));
  if (w.winners != nullptr) cascade::winner_new(w.winners);
  for (uint64_t i = 0; i < kTimes; ++i) state.time_us[i] = 0;
  for (uint64_t i = 0; i < kNumbers; ++i) state.number[i] = 0;
  env_read();
  page_scheiben_an(state.slice_budget_us);
  place_set(1);
  uint64_t t_start = now_us();
  state.last_breath_us = t_start;
  trace_line('A', t_start, 0, 0);
  phase_set(kPhaseDocument);
  pp_set(2);

  // ---- 2. Document ----
  bool keep = keep_auf();
  upd_state.refused = 0;
  bool armed = upd_state.sheet_delta_armed != 0;
  upd_state.sheet_delta_armed = 0;
  uint32_t saved_rebuild = upd_state.saved_box_rebuild;
  uint32_t saved_relayout = upd_state.saved_relayout;
  upd_state.saved_box_rebuild = 0;
  upd_state.saved_relayout = 0;
  Node* kept_doc = page_kept_doc();
  Node* doc = nullptr;
  bool reattach = false;
  bool doc_from_kept = false;
  if (state.document_preset != nullptr) {
    doc = state.document_preset;
    state.document_preset = nullptr;
    if (state.source_equal == 0) mark_static_left(doc, linked_count);
    reattach =
        state.source_equal == 1 && keep && kld(kKeptSheets) != nullptr && state.kept_sheet_n > 0;
  } else if (state.source_equal == 1 && keep && kept_doc != nullptr &&
             kld(kKeptSheets) != nullptr) {
    doc = kept_doc;
    reattach = true;
    doc_from_kept = true;
  } else if (driver != nullptr) {
    cv::om_clear();
    node::dynsheet_clear();
    driver::run_text_out_bytes(driver, text, text == nullptr ? 0 : text_length);
    driver::run_document_build(driver);
    doc = driver::run_document(driver);
    mark_static_left(doc, linked_count);
  }
  uint64_t t = now_us();
  state.time_us[0] = state.phase_us[0] = t - t_start;
  breath_slice();
  phase_set(kPhaseSheets);
  pp_set(3);

  // ---- 3. Sheets ----
  uint64_t t_sheets = now_us();
  w.counter = 0;
  cascade::layer_reset();
  media_key(&w.key, med_w(width), med_h(height));
  bool casc_reuse = !container::cq_fresh() && state.casc_kept == 1 &&
                    upd_state.casc_reuse_off == 0 && state.kept != nullptr &&
                    width == state.kept_width && height == state.kept_height;
  state.relayout_possible = 0;
  rc_replay_target(static_cast<rt::GcVec*>(kld(kKeptMedia)));
  if (keep) {
    rt::VecResult mv = rt::gcvec_new();
    kst(kKeptMedia, mv.vec);
    cascade::med_rec_an(mv.vec);
  }
  rc_begin(keep, &w.key);
  rt::GcMap* prev_style_elems = keep ? static_cast<rt::GcMap*>(kld(kKeptStyleElems)) : nullptr;
  w.sheets = rt::gcvec_new().vec;
  if (!reattach) {
    sheet_from_bytes(&w, ua_sheet, ua_sheet == nullptr ? 0 : ua_length, 0);
    for (uint64_t i = 0; i < linked_count; ++i) {
      if (linked == nullptr || linked_lengths == nullptr || linked[i] == nullptr ||
          linked_lengths[i] == 0)
        continue;
      sheet_from_bytes(&w, linked[i], linked_lengths[i], 2);
    }
    g_kept_linked_n = state.number[2];
  } else {
    rt::GcVec* old = static_cast<rt::GcVec*>(kld(kKeptSheets));
    uint64_t n = rt::gcvec_length(old);
    // A preset document walks its style elements again: only the user-agent
    // and linked part of the kept list is attached here.
    if (!doc_from_kept && g_kept_linked_n < n) n = g_kept_linked_n;
    for (uint64_t i = 0; i < n; ++i) {
      Cv* sheet = rt::gcvec_read<Cv>(old, i);
      place_set(3);
      AttachResult a =
          rc_attach(w.head, sheet, i == 0 ? 0 : 2, &w.counter, w.names, &w.scratch, &w.key, true);
      if (a.status == 0) w.head = a.head;
      breath_slice();
      append(w.sheets, sheet);
    }
    state.number[2] = n;
    state.number[3] = 0;
  }
  state.kept_sheet_n = state.number[2];
  if (doc_from_kept) {
    w.style_elems = prev_style_elems;
  } else {
    w.style_elems = rt::gcmap_new(true, false).map;
    if (doc != nullptr) style_element_walk(&w, doc);
  }
  rc_end();
  anc::anc_state.ready = 0;
  anc::anc_state.all = 0;
  for (uint64_t& v : anc::anc_state.inv) v = 0;
  for (uint64_t& v : anc::anc_state.more) v = 0;
  upd_state.live_marks = 0;
  t = now_us();
  state.time_us[1] = state.phase_us[1] = t - t_sheets;
  phase_set(kPhaseCascade);

  // ---- 4. Rule index, with the reuse tests ----
  uint64_t t_cascade = t;
  cascade::cascade_counter_null();
  place_set(4);
  const RuleCache& rc = rule_cache;
  bool same_doc = doc != nullptr && doc == kept_doc;
  bool same_rules = w.head != nullptr && w.head == static_cast<Rule*>(kld(kKeptRules));
  uint64_t why = (casc_reuse ? 1 : 0) | (same_doc ? 2 : 0) | (same_rules ? 4 : 0) |
                 (rc.active ? 8 : 0) | (!rc.failed ? 16 : 0) | (rc.reuse_limit > 0 ? 32 : 0) |
                 (rc.saved_pos >= 1 ? 64 : 0) | (rc_saved_tail() != nullptr ? 128 : 0) |
                 (cascade::layer_sig() == state.layer_sig ? 256 : 0);
  state.ix_inc_us = 0;
  cascade::RIndex* delta = nullptr;
  bool delta_ready = false;
  if ((why & 511) == 511) {
    uint64_t t0 = now_us();
    cascade::Result<cascade::RIndex> d = cascade::rindex_build(nullptr, &w.ctx);
    delta = d.status == 0 ? d.value : nullptr;
    bool ok = delta != nullptr;
    if (ok && rc_saved_next() != nullptr)
      ok = cascade::rindex_add(delta, rc_saved_next(), &w.ctx) == 0;
    if (ok && rc_saved_tail()->next.get() != nullptr)
      ok = cascade::rindex_add(delta, rc_saved_tail()->next, &w.ctx) == 0;
    delta_ready = ok;
    state.ix_inc_us = now_us() - t0;
  }
  uint64_t t_ix = now_us();
  cascade::RIndex* index = nullptr;
  if (rc_ix_reuse()) {
    index = static_cast<cascade::RIndex*>(kld(kKeptIndex));
    Rule* added = rc_saved_tail() == nullptr ? nullptr : rc_saved_tail()->next.get();
    if (index != nullptr && added != nullptr && cascade::rindex_add(index, added, &w.ctx) != 0)
      index = nullptr;
    if (index != nullptr) ++state.ix_reuse_n;
  }
  if (index == nullptr) {
    cascade::Result<cascade::RIndex> r = cascade::rindex_build(w.head, &w.ctx);
    index = r.status == 0 ? r.value : nullptr;
  }
  breath_slice();
  place_set(5);
  state.time_us[8] = now_us() - t_ix;
  if (index != nullptr) {
    for (uint32_t i = 0; i < 5; ++i) state.number[11 + i] = cascade::rindex_eimer(index, i);
    state.number[16] = cascade::rindex_eimer(index, 9);
    state.number[32] = cascade::rindex_eimer(index, 5);
    state.number[33] = cascade::rindex_eimer(index, 6);
    for (uint32_t i = 0; i < 6; ++i) state.number[41 + i] = cascade::rindex_restart(index, i);
  }

  // ---- 5. Animations ----
  engine::Engine* engine = nullptr;
  rt::GcMap* prev_styles = nullptr;
  bool carried = false;
  uint64_t keyframe_n = 0;
  keyframes::KeySet* keys = nullptr;
  if (page_anim_on() && keep) {
    node::Result<keyframes::KeySet> ks = keyframes::keyset_new();
    keys = ks.value;
    for (uint64_t i = 0; keys != nullptr && i < rt::gcvec_length(w.sheets); ++i) {
      keyframe_n += keyframes::keyset_collect(keys, rt::gcvec_read<Cv>(w.sheets, i)).count;
    }
    if (same_doc && kld(kKeptEngine) != nullptr) {
      engine = static_cast<engine::Engine*>(kld(kKeptEngine));
      prev_styles = page_kept_styles();
      carried = true;
    } else {
      engine = engine::engine_new().value;
    }
    engine::engine_keys_set(engine, keys);
    engine::engine_tick(engine, now_us());
  }

  // ---- Incremental styling decision ----
  rt::GcMap* old_styles = page_kept_styles();
  Style* kept_initial = static_cast<Style*>(kld(kKeptInitial));
  rt::GcMap* cuts = nullptr;
  bool incremental = false;
  if (delta_ready) {
    if (keyframe_n != state.keyframe_n) {
      why |= 512;
    } else if (page_anim_on() && !carried) {
      why |= 1024;
    } else {
      if (carried) {
        rt::GcVec* targets = engine->targets;
        for (uint64_t i = 0; targets != nullptr && i < rt::gcvec_length(targets); ++i) {
          Node* e = rt::gcvec_read<Node>(targets, i);
          if (e == nullptr) continue;
          e->marks |= 3;
          if (e->parent.get() != nullptr) node::node_mark_up(e->parent, 8 | 16);
        }
      }
      cuts = rt::gcmap_new(true, false).map;
      if (kept_initial == nullptr || old_styles == nullptr || cuts == nullptr) {
        why |= 2048;
      } else {
        incremental = true;
      }
    }
  }
  state.casc_why = why;
  bool sheet_delta =
      armed && incremental && upd_state.sheet_delta_off == 0 && page_kept_root() != nullptr;
  if (armed && !sheet_delta) ++upd_state.sd_stat[2];

  // ---- 6. Styling ----
  rt::GcMap* styles = rt::gcmap_new(true, true).map;
  Style* initial = incremental ? kept_initial : cascade::style_root().value;
  state.styles_reused = 0;
  state.restyle_cuts = 0;
  kst(kKeptFocus, nullptr);
  StyleEnv env = style_env_new(w.names, &w.tokens, &w.decl, &w.ctx, w.winners);
  env.rules = w.head;
  env.index = index;
  env.styles = styles;
  env.old_styles = carried ? prev_styles : nullptr;
  env.engine = engine;
  for (uint64_t& m : upd_state.memo) m = 0;
  upd_state.memo_on = incremental ? 1 : 0;
  if (incremental && doc != nullptr && (doc->marks & 12) != 0) {
    bool any = false;
    for (uint32_t i = 1; i <= 4; ++i) any = any || upd_state.rule_flag[i - 1] != 0;
    if (any) casc_flag_sibs(doc);
  }
  if (sheet_delta) {
    upd_state.box_rebuild = saved_rebuild;
    upd_state.relayout_needed = saved_relayout;
    if (saved_rebuild != 0) ++upd_state.sd_stat[4];
    upd_state.box_names = w.names;
  }
  uint64_t elem_n = 0;
  for (Node* n = doc; n != nullptr; n = shadow::next_flat(n, doc)) {
    if (node::node_is_elem(n) && w.winners != nullptr) {
      ++state.number[0];
      ++elem_n;
      breath::breath_tick_s(6);
      if ((elem_n & 15) == 0 && state.slice_budget_us != 0 &&
          now_us() - state.last_breath_us >= state.slice_budget_us)
        page_atem();
      Node* parent = shadow::flat_parent(n);
      Style* ps = node::node_is_elem(parent) ? style_of(styles, parent) : nullptr;
      if (ps == nullptr) ps = initial;
      if (state.probe != 0 && index != nullptr) probe_element(&w, index, n);
      Style* old = incremental ? style_of(old_styles, n) : nullptr;
      Style* s = nullptr;
      bool computed = true;
      if (incremental && old != nullptr) {
        bool must = (n->marks & (1 | 64 | 128)) != 0 ||
                    (upd_state.rule_flag[3] != 0 && (n->marks & 8) != 0);
        if (!must) {
          bool unchanged;
          if (node::node_is_elem(parent)) {
            Style* pold = style_of(old_styles, parent);
            unchanged = (pold != nullptr && pold == ps) ||
                        rt::gcmap_has(cuts, reinterpret_cast<uint64_t>(parent));
          } else {
            unchanged = kept_initial == ps;
          }
          if (unchanged && !cascade::delta_hit(delta, n, &w.ctx)) {
            if (upd_state.casc_verify != 0) {
              Style* fresh = style_elem(&env, n, ps);
              if (fresh != nullptr &&
                  (style_change_kind(old, fresh) != 0 || !style_paint_equal(old, fresh))) {
                dbg_node(20, n, n->marks);
                s = fresh;
              } else {
                s = old;
                computed = false;
              }
            } else {
              s = old;
              computed = false;
            }
            if (!computed) {
              ++state.styles_reused;
              if (!node::node_is_elem(parent)) cascade::root_fs_set(old->font_size);
            }
          }
        }
      }
      if (computed) s = style_elem(&env, n, ps);
      if (computed && s != nullptr && old != nullptr && incremental) {
        if (old->vars.get() != s->vars.get() && old->vars.get() != nullptr &&
            s->vars.get() != nullptr) {
          // Custom-property lists that are equal keep the old record.
        }
        bool allow = (n->marks & 64) == 0 && restyle_stops_here(old, s);
        if (allow && (n->marks & 1) != 0)
          allow =
              state.restyle_cut_off == 0 && anc::anc_state.ready != 0 && anc::anc_state.all == 0;
        if (allow && (n->marks & 128) != 0 && pos_relevant(n, &w.ctx)) allow = false;
        if (allow) {
          ++state.restyle_cuts;
          rt::gcmap_set(cuts, reinterpret_cast<uint64_t>(n), 1);
        }
      }
      if (sheet_delta && computed && s != nullptr) {
        ++upd_state.sd_stat[3];
        uint32_t rb = upd_state.box_rebuild, rl = upd_state.relayout_needed;
        upd_note(old, s);
        if (old != nullptr && old->display != s->display) ++upd_state.sd_reason[11];
        if ((rb != upd_state.box_rebuild || rl != upd_state.relayout_needed) &&
            upd_state.sd_anc_off == 0 && sd_hidden_anc(styles, old_styles, n)) {
          upd_state.box_rebuild = rb;
          upd_state.relayout_needed = rl;
          ++upd_state.sd_reason[10];
        }
        if (rb == 0 && upd_state.box_rebuild == 1) {
          uint32_t code = sd_why_code(old, s);
          if (code < 12) ++upd_state.sd_reason[code];
        }
      }
      if (s != nullptr)
        rt::gcmap_set(styles, reinterpret_cast<uint64_t>(n), reinterpret_cast<uint64_t>(s));
    }
    if (sheet_delta && (n->marks & 4) != 0) {
      const Node* named = n->kind == node::kText ? n->parent.get() : n;
      if (!nobox_name(named)) {
        if (upd_state.box_rebuild == 0) ++upd_state.sd_reason[9];
        upd_state.box_rebuild = 1;
      }
    }
    n->marks = 0;
  }
  for (uint64_t& m : upd_state.memo) m = 0;
  upd_state.memo_on = 0;
  t = now_us();
  state.time_us[2] = state.phase_us[2] = t - t_cascade;
  phase_set(kPhaseLayout);
  pp_set(4);

  // ---- 7. Cascade statistics ----
  uint64_t t_layout_phase = t;
  state.number[1] = cascade::rules_count(w.head);
  uint64_t measures[cascade::kVtCount] = {};
  cascade::valuetree_measure(w.head, measures);
  for (uint32_t i = 0; i < 7; ++i) state.number[34 + i] = measures[i];
  state.number[4] = cascade::cascade_counter(0);
  state.number[5] = cascade::cascade_counter(1);
  state.number[6] = cascade::cascade_counter(2);
  state.time_us[7] = cascade::cascade_counter(3);
  for (uint32_t i = 0; i < 6; ++i) state.number[19 + i] = cascade::cascade_counter(4 + i);
  for (uint32_t i = 0; i < 6; ++i) state.number[25 + i] = cascade::cascade_counter(10 + i);
  state.number[31] = cascade::cascade_counter(16);
  breath_slice();

  // ---- 8. Box tree ----
  place_set(6);
  Box* root = nullptr;
  bool refresh = sheet_delta && upd_state.box_rebuild == 0;
  if (refresh) {
    root = page_kept_root();
  } else if (doc != nullptr) {
    upd_state.box_note_code = 4;
    bx_note(2);
    box::Result<Box> r = build::build_document(doc, styles, initial, w.names);
    root = r.status == 0 ? r.value : nullptr;
  }
  breath_slice();
  state.time_us[3] = now_us() - t_layout_phase;

  // ---- 9. Images, stamps, layout ----
  if (root != nullptr) {
    uint64_t t0 = now_us();
    place_set(7);
    if (refresh) {
      ++upd_state.sd_stat[0];
      upd_refresh_styles(styles, root, initial);
      upd_refresh_runs(root);
    }
    images::styles_map = styles;
    uint64_t out_word = 0;
    images::attach_images(root, images, w.names, &out_word);
    images::styles_map = nullptr;
    breath_slice();
    place_set(13);
    box::box_stamp_font(root, reinterpret_cast<uint64_t>(fonts));
    box::box_stamp_alpha(root, 1.0);
    breath_slice();
    state.time_us[6] = now_us() - t0;
    place_set(8);
    uint64_t t1 = now_us();
    if (!refresh || upd_state.relayout_needed != 0) {
      if (refresh) {
        upd_clear_intrinsic(root);
        box::reset_box_geometry(root);
      }
      flow::layout_document(root, width, height);
    } else {
      ++upd_state.sd_stat[1];
    }
    ++state.layout_gen;
    breath_slice();
    state.time_us[4] = now_us() - t1;
    uint64_t t2 = now_us();
    box::box_stamp_transform(root, box::kIdentity);
    box::box_stamp_clip2(root, box::kNoClipRect, box::kNoClipRect, box::kNoClipRect);
    place_set(9);
    images::collect_pending(root, images, w.names, 1e9);
    breath_slice();
    state.time_us[6] += now_us() - t2;
  }

  // ---- 10. Scroll height, outputs ----
  *scroll_height = roll_height(root, height);
  *root_out = root;
  *paint_context = nullptr;
  t = now_us();
  state.phase_us[3] = t - t_layout_phase;
  phase_set(kPhasePaintContext);
  place_set(10);

  // ---- 11. Paint context ----
  if (root != nullptr) {
    rt::VecResult v = rt::gcvec_new();
    if (v.status == 0 && stack::paint_context(root, v.vec) == 0) *paint_context = v.vec;
  }
  breath_slice();
  uint64_t t3 = now_us();
  state.time_us[5] = state.phase_us[4] = t3 - t;

  // ---- 12. Atoms, box count ----
  *area_atom = intern(w.names, "area");
  hit::target_atom = intern(w.names, "target");
  *box_count = count_boxes(root);
  cascade::med_rec_aus();

  // ---- 13. Debug line ----
  if (upd_state.debug != 0) {
    page_gc_tick();
    uint64_t v[12] = {state.time_us[1],   state.time_us[8],  state.time_us[2], state.time_us[3],
                      rule_cache.hits,    rule_cache.misses, state.ix_reuse_n, state.styles_reused,
                      state.restyle_cuts, state.number[0],   state.casc_why,   state.ix_inc_us};
    std::fputs("PBD ", stderr);
    for (uint64_t x : v) std::fprintf(stderr, "%llu ", static_cast<unsigned long long>(x));
    std::fputc('\n', stderr);
  }

  // ---- 14. Keep ----
  if (keep && root != nullptr) {
    kst(kKeptDocument, doc);
    kst(kKeptRules, w.head);
    kst(kKeptIndex, index);
    kst(kKeptStyles, styles);
    kst(kKeptInitial, initial);
    kst(kKeptRoot, root);
    kst(kKeptSheets, w.sheets);
    rc_commit(&w.key, index);
    kst(kKeptEngine, engine);
    kst(kKeptKeyframes, keys);
    kst(kKeptStyleElems, w.style_elems);
    rule_flags(w.head);
    state.layer_sig = cascade::layer_sig();
    state.keyframe_n = keyframe_n;
    state.casc_kept = 1;
    state.kept_media_bits = cascade::med_bits();
    state.kept_media_n = cascade::med_count();
    state.relayout_possible = 1;
    state.kept_width = width;
    state.kept_height = height;
  }

  // ---- 15. Close ----
  stretch_close(now_us(), true);
  sum_drag(false);
  free_work(&w);
  page_prof_close();
  return root != nullptr;
}

}  // namespace page
