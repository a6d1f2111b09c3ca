// Declaration records and the records built from them: one stored
// declaration (Decl), one collected style rule (Rule) and the per-run table
// of winning declarations (WinnerTable); reading a declaration's value as a
// list; and the tests whether a value holds var() or env() and whether a
// name is a custom property name, which decide how a declaration is stored.
// Everything here runs on the page thread. Operations that allocate answer
// a status (0 ok, 1 out of memory).
#pragma once

#include <cstdint>

#include "css/style/props.h"
#include "css/syntax/parser.h"
#include "dom/node/node.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"

namespace sel {
struct Sel;
}  // namespace sel

namespace cascade {

template <typename T>
using Result = node::Result<T>;
using OkResult = node::OkResult;
using cv::Cv;
using node::Chain;

// One stored declaration.
struct Decl {
  gc::Field<Cv> value;    // compacted value (ids 197 and 198: the list as parsed)
  gc::Field<Chain> name;  // set only for ids 197 and 198
  uint32_t prop;          // property id 0-142, 197 or 198
  uint32_t flags;         // bit 0 !important, bit 1 weak presentational hint
  uint64_t name_fp;       // fingerprint of name, 0 until the cascade computes it
};

inline constexpr uint32_t kDeclImportant = 1;
inline constexpr uint32_t kDeclWeakHint = 2;

Result<Decl> decl_new(uint32_t prop, Cv* value, uint32_t flags);
Result<Decl> decl_new_custom(Chain* name, Cv* value, uint32_t flags);
OkResult decls_append(rt::GcVec* vector, Decl* decl);

// A new list node (kind 48) whose only child is node (shared).
Result<Cv> single_value(Cv* node);
bool ist_wertliste(const Cv* value);

// Reading a value that is either a list node or a single node.
uint64_t value_count(const Cv* value);
Cv* value_at(const Cv* value, uint64_t i);
uint64_t non_ws_count(const Cv* value);
Cv* non_ws_at(const Cv* value, uint64_t i);

// A one-item list whose item is neither whitespace nor a list becomes the
// item (unless the raw-values switch is on).
Cv* value_compact(Cv* value);
void rawvalues_set(bool on);
bool rohwerte_an();
Cv* decl_value(const Decl* d);
uint32_t decl_property(const Decl* d);

// True for a var() or env() function node.
bool is_var_function(const Cv* node);
bool is_env_function(const Cv* node);
// True when the node is a var() or env() function or has one below it.
bool has_var(const Cv* node);
// At least three code points, the first two "-".
bool is_custom_name(const Chain* name);

struct CQ;  // container-query block of the cascade

// One collected style rule (made by the cascade's rule collection).
struct Rule {
  gc::Field<sel::Sel> sels;    // first selector of the list (linked through Sel.next)
  gc::Field<rt::GcVec> decls;  // Decl references in block order
  gc::Field<Rule> next;
  int32_t origin;  // 0 user agent, 2 page
  uint32_t order;  // source order
  uint32_t layer_id;
  int32_t generates;  // 1 when a declaration sets content
  gc::Field<CQ> cq;
};

// The per-run table of winning declarations. A plain record owned by its
// user (not collected); it holds declaration references only for the length
// of one cascade run, while the rules that own them are alive.
struct WinnerTable {
  // Overall winners by property id.
  Decl* win_decl[property_count];
  uint32_t win_level[property_count];
  uint32_t win_spec[property_count];
  uint32_t win_order[property_count];
  uint32_t win_set[property_count];
  // Best declaration per (property id, cascade level): index id * 6 + level.
  Decl* best_decl[property_count * 6];
  uint32_t best_spec[property_count * 6];
  uint32_t best_order[property_count * 6];
  uint32_t best_set[property_count * 6];
  uint32_t best_level[property_count * 6];
  // Fallbacks from a lower layer, same index.
  Decl* fb_decl[property_count * 6];
  uint32_t fb_level[property_count * 6];
  uint32_t fb_spec[property_count * 6];
  uint32_t fb_order[property_count * 6];
  uint32_t fb_set[property_count * 6];
  uint32_t revert_seen;
  uint32_t touched[property_count];
  uint32_t touched_list[property_count];
  uint32_t touched_count;
};

// Every field to zero; returns the table.
WinnerTable* winner_new(WinnerTable* t);

// True when a declaration of the vector sets `content`.
bool rule_generates(const rt::GcVec* decls);

}  // namespace cascade
