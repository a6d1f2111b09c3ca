// The least of the cascade proper and of the value computation that the
// style declarations need: the style rule record, the winner table, the
// var() test, the item tests of the value parsers and the grid shorthand
// expanders. See cascade_standin.h.
#include "css/cascade_standin.h"

#include <cstddef>
#include <cstring>

// Every definition here is weak: the cascade and the value computation
// define the same functions, and theirs take over wherever they are linked.
#define STANDIN __attribute__((weak))

namespace cascade {

namespace {

gc::TypeReg<Rule> reg_rule(gc::kTypeRule, "Rule", 0,
                           {offsetof(Rule, sels), offsetof(Rule, decls), offsetof(Rule, next),
                            offsetof(Rule, cq)});

// A value given as a one-item list reads as its item.
const Cv* item_of(const Cv* v) {
  if (v != nullptr && v->kind == cv::kList && non_ws_count(v) == 1) return non_ws_at(v, 0);
  return v;
}

bool fn_named(const Cv* node, const char* name) {
  return node != nullptr && node->kind == cv::kFunction &&
         node::chain_equal_ascii_small(node->text, name, std::strlen(name));
}

bool ident_in(const Cv* node, const char* const* words, uint32_t n, uint32_t* index) {
  if (node == nullptr || node->kind != tok::kIdent) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (node::chain_equal_ascii_small(node->text, words[i], std::strlen(words[i]))) {
      *index = i;
      return true;
    }
  }
  return false;
}

bool unit_is(const Cv* node, const char* u) {
  return node::chain_equal_ascii_small(node->unit, u, std::strlen(u));
}

}  // namespace

// ---------------------------------------------------------------------------
// Cascade
// ---------------------------------------------------------------------------

STANDIN Result<Rule> rule_new(sel::Sel* sels, rt::GcVec* decls) {
  Rule* r = rt::gc_new<Rule>(gc::kTypeRule);
  if (r == nullptr) return {1, nullptr};
  r->sels = sels;
  r->decls = decls;
  r->generates = rule_generates(decls) ? 1 : 0;
  return {0, r};
}

STANDIN WinnerTable* winner_new(WinnerTable* t) {
  std::memset(static_cast<void*>(t), 0, sizeof(WinnerTable));
  return t;
}

STANDIN bool has_var(const Cv* node) {
  if (node == nullptr) return false;
  if (fn_named(node, "var") || fn_named(node, "env")) return true;
  uint64_t n = cv::cv_kids_count(node);
  for (uint64_t i = 0; i < n; ++i)
    if (has_var(cv::cv_kid(node, i))) return true;
  return false;
}

STANDIN bool is_custom_name(const Chain* name) {
  return node::chain_len(name) >= 3 && node::chain_at(name, 0) == '-' &&
         node::chain_at(name, 1) == '-';
}

// ---------------------------------------------------------------------------
// Item tests
// ---------------------------------------------------------------------------

STANDIN int32_t keyword_kind(const Cv* node) {
  static const char* const kWords[] = {"inherit", "initial", "unset", "revert", "revert-layer"};
  uint32_t i = 0;
  return ident_in(node, kWords, 5, &i) ? static_cast<int32_t>(i + 1) : 0;
}

STANDIN bool is_ident_word(const Cv* node, const char* bytes, uint64_t n) {
  return node != nullptr && node->kind == tok::kIdent &&
         node::chain_equal_ascii_small(node->text, bytes, n);
}

STANDIN bool is_solidus(const Cv* node) {
  return node != nullptr && node->kind == tok::kDelim && node::chain_len(node->text) == 1 &&
         node::chain_at(node->text, 0) == '/';
}

STANDIN bool property_inherited(uint32_t id) {
  switch (id) {
    case 1: case 2: case 25: case 40: case 42: case 60: case 63: case 67: case 68:
    case 69: case 70: case 71: case 116: case 117: case 128: case 131: case 132:
      return true;
    default:
      return false;
  }
}

STANDIN double chain_number(const Chain* text) {
  uint64_t n = node::chain_len(text), i = 0;
  double sign = 1, value = 0;
  if (n == 0) return 0;
  uint32_t c = node::chain_at(text, 0);
  if (c == '-') sign = -1, i = 1;
  else if (c == '+') i = 1;
  while (i < n && (c = node::chain_at(text, i)) - '0' < 10) value = value * 10 + (c - '0'), ++i;
  if (i < n && node::chain_at(text, i) == '.') {
    ++i;
    double step = 0.1;
    while (i < n && (c = node::chain_at(text, i)) - '0' < 10) value += (c - '0') * step, step *= 0.1, ++i;
  }
  value *= sign;
  if (i < n && (node::chain_at(text, i) | 0x20) == 'e') {
    ++i;
    bool down = false;
    if (i < n && (node::chain_at(text, i) == '-' || node::chain_at(text, i) == '+'))
      down = node::chain_at(text, i) == '-', ++i;
    uint32_t e = 0;
    while (i < n && (c = node::chain_at(text, i)) - '0' < 10) {
      if (e < 100) e = e * 10 + (c - '0');
      ++i;
    }
    for (uint32_t k = 0; k < e; ++k) value = down ? value / 10 : value * 10;
  }
  return value;
}

namespace {

// Pixels per unit, or false for a unit that is not known here.
bool unit_factor(const Cv* node, double* factor) {
  struct U {
    const char* name;
    double f;
  };
  static const U kAbs[] = {{"px", 1},         {"pt", 96.0 / 72}, {"pc", 16},  {"in", 96},
                           {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"em", 16},  {"rem", 16},
                           {"ex", 8},         {"ch", 8}};
  for (const U& u : kAbs) {
    if (unit_is(node, u.name)) {
      *factor = u.f;
      return true;
    }
  }
  if (vp_width <= 0 || vp_height <= 0) return false;
  double w = vp_width / 100, h = vp_height / 100;
  static const char* const kW[] = {"vw", "dvw", "svw", "lvw", "cqw", "cqi"};
  static const char* const kH[] = {"vh", "dvh", "svh", "lvh", "cqh", "cqb"};
  for (const char* u : kW)
    if (unit_is(node, u)) return *factor = w, true;
  for (const char* u : kH)
    if (unit_is(node, u)) return *factor = h, true;
  if (unit_is(node, "vmin") || unit_is(node, "cqmin")) return *factor = w < h ? w : h, true;
  if (unit_is(node, "vmax") || unit_is(node, "cqmax")) return *factor = w > h ? w : h, true;
  return false;
}

bool parse_length(const Cv* node, double* value, uint32_t* unit) {
  if (node == nullptr) return false;
  if (fn_named(node, "calc") || fn_named(node, "min") || fn_named(node, "max") ||
      fn_named(node, "clamp")) {
    *value = 0;
    *unit = kUnitPx;
    return true;
  }
  if (node->kind == tok::kDimension) {
    double f = 0;
    if (!unit_factor(node, &f)) return false;
    *value = chain_number(node->text) * f;
    *unit = kUnitPx;
    return true;
  }
  if (node->kind == tok::kPercentage) {
    *value = chain_number(node->text);
    *unit = kUnitPercent;
    return true;
  }
  if (node->kind == tok::kNumber && chain_number(node->text) == 0) {
    *value = 0;
    *unit = kUnitPx;
    return true;
  }
  return false;
}

}  // namespace

STANDIN bool parse_border_width(const Cv* node, double* value, uint32_t* unit) {
  node = item_of(node);
  static const char* const kWords[] = {"thin", "medium", "thick"};
  static const double kPx[] = {1, 3, 5};
  uint32_t i = 0;
  if (ident_in(node, kWords, 3, &i)) {
    *value = kPx[i];
    *unit = kUnitPx;
    return true;
  }
  return parse_length(node, value, unit);
}

STANDIN uint32_t value_border_style(const Cv* node) {
  static const char* const kWords[] = {"hidden", "dotted", "dashed", "solid", "double",
                                       "groove", "ridge",  "inset",  "outset"};
  uint32_t i = 0;
  return ident_in(item_of(node), kWords, 9, &i) ? i + 1 : 0;
}

namespace {

struct StandinColor {
  const char* name;
  uint32_t argb;
};

constexpr StandinColor kColors[] = {
    {"aliceblue", 0xFFF0F8FF}, {"antiquewhite", 0xFFFAEBD7}, {"aqua", 0xFF00FFFF},
    {"aquamarine", 0xFF7FFFD4}, {"azure", 0xFFF0FFFF}, {"beige", 0xFFF5F5DC},
    {"bisque", 0xFFFFE4C4}, {"black", 0xFF000000}, {"blanchedalmond", 0xFFFFEBCD},
    {"blue", 0xFF0000FF}, {"blueviolet", 0xFF8A2BE2}, {"brown", 0xFFA52A2A},
    {"burlywood", 0xFFDEB887}, {"cadetblue", 0xFF5F9EA0}, {"chartreuse", 0xFF7FFF00},
    {"chocolate", 0xFFD2691E}, {"coral", 0xFFFF7F50}, {"cornflowerblue", 0xFF6495ED},
    {"cornsilk", 0xFFFFF8DC}, {"crimson", 0xFFDC143C}, {"cyan", 0xFF00FFFF},
    {"darkblue", 0xFF00008B}, {"darkcyan", 0xFF008B8B}, {"darkgoldenrod", 0xFFB8860B},
    {"darkgray", 0xFFA9A9A9}, {"darkgreen", 0xFF006400}, {"darkgrey", 0xFFA9A9A9},
    {"darkkhaki", 0xFFBDB76B}, {"darkmagenta", 0xFF8B008B}, {"darkolivegreen", 0xFF556B2F},
    {"darkorange", 0xFFFF8C00}, {"darkorchid", 0xFF9932CC}, {"darkred", 0xFF8B0000},
    {"darksalmon", 0xFFE9967A}, {"darkseagreen", 0xFF8FBC8F}, {"darkslateblue", 0xFF483D8B},
    {"darkslategray", 0xFF2F4F4F}, {"darkslategrey", 0xFF2F4F4F}, {"darkturquoise", 0xFF00CED1},
    {"darkviolet", 0xFF9400D3}, {"deeppink", 0xFFFF1493}, {"deepskyblue", 0xFF00BFFF},
    {"dimgray", 0xFF696969}, {"dimgrey", 0xFF696969}, {"dodgerblue", 0xFF1E90FF},
    {"firebrick", 0xFFB22222}, {"floralwhite", 0xFFFFFAF0}, {"forestgreen", 0xFF228B22},
    {"fuchsia", 0xFFFF00FF}, {"gainsboro", 0xFFDCDCDC}, {"ghostwhite", 0xFFF8F8FF},
    {"gold", 0xFFFFD700}, {"goldenrod", 0xFFDAA520}, {"gray", 0xFF808080},
    {"green", 0xFF008000}, {"greenyellow", 0xFFADFF2F}, {"grey", 0xFF808080},
    {"honeydew", 0xFFF0FFF0}, {"hotpink", 0xFFFF69B4}, {"indianred", 0xFFCD5C5C},
    {"indigo", 0xFF4B0082}, {"ivory", 0xFFFFFFF0}, {"khaki", 0xFFF0E68C},
    {"lavender", 0xFFE6E6FA}, {"lavenderblush", 0xFFFFF0F5}, {"lawngreen", 0xFF7CFC00},
    {"lemonchiffon", 0xFFFFFACD}, {"lightblue", 0xFFADD8E6}, {"lightcoral", 0xFFF08080},
    {"lightcyan", 0xFFE0FFFF}, {"lightgoldenrodyellow", 0xFFFAFAD2}, {"lightgray", 0xFFD3D3D3},
    {"lightgreen", 0xFF90EE90}, {"lightgrey", 0xFFD3D3D3}, {"lightpink", 0xFFFFB6C1},
    {"lightsalmon", 0xFFFFA07A}, {"lightseagreen", 0xFF20B2AA}, {"lightskyblue", 0xFF87CEFA},
    {"lightslategray", 0xFF778899}, {"lightslategrey", 0xFF778899}, {"lightsteelblue", 0xFFB0C4DE},
    {"lightyellow", 0xFFFFFFE0}, {"lime", 0xFF00FF00}, {"limegreen", 0xFF32CD32},
    {"linen", 0xFFFAF0E6}, {"magenta", 0xFFFF00FF}, {"maroon", 0xFF800000},
    {"mediumaquamarine", 0xFF66CDAA}, {"mediumblue", 0xFF0000CD}, {"mediumorchid", 0xFFBA55D3},
    {"mediumpurple", 0xFF9370DB}, {"mediumseagreen", 0xFF3CB371}, {"mediumslateblue", 0xFF7B68EE},
    {"mediumspringgreen", 0xFF00FA9A}, {"mediumturquoise", 0xFF48D1CC},
    {"mediumvioletred", 0xFFC71585}, {"midnightblue", 0xFF191970}, {"mintcream", 0xFFF5FFFA},
    {"mistyrose", 0xFFFFE4E1}, {"moccasin", 0xFFFFE4B5}, {"navajowhite", 0xFFFFDEAD},
    {"navy", 0xFF000080}, {"oldlace", 0xFFFDF5E6}, {"olive", 0xFF808000},
    {"olivedrab", 0xFF6B8E23}, {"orange", 0xFFFFA500}, {"orangered", 0xFFFF4500},
    {"orchid", 0xFFDA70D6}, {"palegoldenrod", 0xFFEEE8AA}, {"palegreen", 0xFF98FB98},
    {"paleturquoise", 0xFFAFEEEE}, {"palevioletred", 0xFFDB7093}, {"papayawhip", 0xFFFFEFD5},
    {"peachpuff", 0xFFFFDAB9}, {"peru", 0xFFCD853F}, {"pink", 0xFFFFC0CB},
    {"plum", 0xFFDDA0DD}, {"powderblue", 0xFFB0E0E6}, {"purple", 0xFF800080},
    {"rebeccapurple", 0xFF663399}, {"red", 0xFFFF0000}, {"rosybrown", 0xFFBC8F8F},
    {"royalblue", 0xFF4169E1}, {"saddlebrown", 0xFF8B4513}, {"salmon", 0xFFFA8072},
    {"sandybrown", 0xFFF4A460}, {"seagreen", 0xFF2E8B57}, {"seashell", 0xFFFFF5EE},
    {"sienna", 0xFFA0522D}, {"silver", 0xFFC0C0C0}, {"skyblue", 0xFF87CEEB},
    {"slateblue", 0xFF6A5ACD}, {"slategray", 0xFF708090}, {"slategrey", 0xFF708090},
    {"snow", 0xFFFFFAFA}, {"springgreen", 0xFF00FF7F}, {"steelblue", 0xFF4682B4},
    {"tan", 0xFFD2B48C}, {"teal", 0xFF008080}, {"thistle", 0xFFD8BFD8},
    {"tomato", 0xFFFF6347}, {"transparent", 0x00000000}, {"turquoise", 0xFF40E0D0},
    {"violet", 0xFFEE82EE}, {"wheat", 0xFFF5DEB3}, {"white", 0xFFFFFFFF},
    {"whitesmoke", 0xFFF5F5F5}, {"yellow", 0xFFFFFF00}, {"yellowgreen", 0xFF9ACD32},
};

uint32_t hex_digit(uint32_t c) {
  if (c - '0' < 10) return c - '0';
  if ((c | 0x20) - 'a' < 6) return (c | 0x20) - 'a' + 10;
  return 16;
}

bool parse_hex(const Chain* text, uint32_t* color) {
  uint64_t n = node::chain_len(text);
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  uint32_t d[8];
  for (uint64_t i = 0; i < n; ++i)
    if ((d[i] = hex_digit(node::chain_at(text, i))) == 16) return false;
  uint32_t r, g, b, a = 255;
  if (n <= 4) {
    r = d[0] * 17, g = d[1] * 17, b = d[2] * 17;
    if (n == 4) a = d[3] * 17;
  } else {
    r = d[0] * 16 + d[1], g = d[2] * 16 + d[3], b = d[4] * 16 + d[5];
    if (n == 8) a = d[6] * 16 + d[7];
  }
  *color = (a << 24) | (r << 16) | (g << 8) | b;
  return true;
}

}  // namespace

// Hex colours and named colours give their colour; the colour functions
// are recognised by name only and give opaque black.
STANDIN bool parse_color_value(const Cv* node, uint32_t* color) {
  node = item_of(node);
  if (node == nullptr) return false;
  if (node->kind == tok::kHash) return parse_hex(node->text, color);
  if (node->kind == cv::kFunction) {
    static const char* const kFns[] = {"rgb", "rgba", "hsl", "hsla", "color-mix", "light-dark"};
    for (const char* f : kFns) {
      if (fn_named(node, f)) {
        *color = 0xFF000000;
        return true;
      }
    }
    return false;
  }
  if (node->kind != tok::kIdent) return false;
  for (const StandinColor& c : kColors) {
    if (node::chain_equal_ascii_small(node->text, c.name, std::strlen(c.name))) {
      *color = c.argb;
      return true;
    }
  }
  return false;
}

STANDIN bool is_current_color(const Cv* node) { return is_ident_word(item_of(node), "currentcolor", 12); }

STANDIN bool value_flex_direction(const Cv* node, uint32_t* code) {
  static const char* const kWords[] = {"row", "row-reverse", "column", "column-reverse"};
  return ident_in(item_of(node), kWords, 4, code);
}

STANDIN bool value_flex_wrap(const Cv* node, uint32_t* code) {
  static const char* const kWords[] = {"nowrap", "wrap", "wrap-reverse"};
  return ident_in(item_of(node), kWords, 3, code);
}

STANDIN bool font_size_keyword(const Cv* node, double* px) {
  static const char* const kWords[] = {"xx-small", "x-small", "small",   "medium",
                                       "large",    "x-large", "xx-large"};
  static const double kPx[] = {9, 10, 13, 16, 18, 24, 32};
  uint32_t i = 0;
  if (!ident_in(item_of(node), kWords, 7, &i)) return false;
  *px = kPx[i];
  return true;
}

STANDIN bool value_font_style(const Cv* node, uint32_t* code) {
  static const char* const kWords[] = {"normal", "italic", "oblique"};
  return ident_in(item_of(node), kWords, 3, code);
}

STANDIN bool value_font_weight(const Cv* node, uint32_t parent_weight, uint32_t* weight) {
  node = item_of(node);
  if (node == nullptr) return false;
  if (node->kind == tok::kNumber) {
    double v = chain_number(node->text);
    if (!(v >= 1 && v <= 1000)) return false;
    uint32_t w = static_cast<uint32_t>(v + 50) / 100 * 100;
    *weight = w < 100 ? 100 : w > 900 ? 900 : w;
    return true;
  }
  if (is_ident_word(node, "normal", 6)) return *weight = 400, true;
  if (is_ident_word(node, "bold", 4)) return *weight = 700, true;
  if (is_ident_word(node, "bolder", 6)) {
    *weight = parent_weight < 350 ? 400 : parent_weight < 550 ? 700 : 900;
    return true;
  }
  if (is_ident_word(node, "lighter", 7)) {
    *weight = parent_weight < 550 ? 100 : parent_weight < 750 ? 400 : 700;
    return true;
  }
  return false;
}

STANDIN bool is_repeat_word(const Cv* node) {
  static const char* const kWords[] = {"repeat", "no-repeat", "repeat-x", "repeat-y", "space", "round"};
  uint32_t i = 0;
  return ident_in(node, kWords, 6, &i);
}

STANDIN bool has_auto_flow(const Cv* value) {
  uint64_t n = non_ws_count(value);
  for (uint64_t i = 0; i < n; ++i)
    if (is_ident_word(non_ws_at(value, i), "auto-flow", 9)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Grid shorthands
// ---------------------------------------------------------------------------

namespace {

OkResult append_decl(uint32_t id, Cv* list, bool important, rt::GcVec* out) {
  Result<Decl> d = decl_new(id, list, important ? kDeclImportant : 0);
  if (d.status != 0) return {1, false};
  return decls_append(out, d.value);
}

// The value a missing grid line receives, made from the source part
// (non-whitespace items first .. end of the value).
Result<Cv> missing_part(const Cv* value, uint64_t first, uint64_t end) {
  if (end == first + 1) {
    Cv* item = non_ws_at(value, first);
    if (item != nullptr && item->kind == tok::kIdent && keyword_kind(item) == 0 &&
        !is_ident_word(item, "auto", 4))
      return single_value(item);
  }
  return made_up_word("auto", 4);
}

}  // namespace

STANDIN OkResult grid_place_shorthand(Cv* value, bool important, bool is_column, bool is_row,
                              rt::GcVec* out) {
  static const uint32_t kColumn[] = {84, 85};
  static const uint32_t kRow[] = {86, 87};
  static const uint32_t kArea[] = {86, 84, 87, 85};
  const uint32_t* targets = is_column ? kColumn : is_row ? kRow : kArea;
  uint64_t n_targets = (is_column || is_row) ? 2 : 4;
  uint64_t n = non_ws_count(value);
  // Parts as ranges of item indexes.
  uint64_t starts[4] = {0, 0, 0, 0}, ends[4] = {0, 0, 0, 0};
  uint64_t parts = 1;
  for (uint64_t i = 0; i < n; ++i) {
    if (is_solidus(non_ws_at(value, i))) {
      if (parts == n_targets) return {0, false};
      ends[parts - 1] = i;
      starts[parts] = i + 1;
      ++parts;
    }
  }
  ends[parts - 1] = n;
  for (uint64_t t = 0; t < n_targets; ++t) {
    Result<Cv> v;
    if (t < parts && ends[t] > starts[t]) {
      v = cv::list_new();
      if (v.status != 0) return {1, false};
      for (uint64_t i = starts[t]; i < ends[t]; ++i)
        if (cv::kids_append(v.value, non_ws_at(value, i)) != 0) return {1, false};
    } else {
      uint64_t src = (n_targets == 4 && t == 3 && parts > 1 && ends[1] > starts[1]) ? 1 : 0;
      v = missing_part(value, starts[src], ends[src]);
    }
    if (v.status != 0) return {1, false};
    OkResult r = append_decl(targets[t], v.value, important, out);
    if (r.status != 0) return r;
  }
  return {0, true};
}

STANDIN OkResult grid_template_shorthand(Cv* value, bool important, rt::GcVec* out) {
  uint64_t n = non_ws_count(value);
  if (n == 0) return {0, false};
  uint64_t slash = n;
  for (uint64_t i = 0; i < n; ++i) {
    if (is_solidus(non_ws_at(value, i))) {
      slash = i;
      break;
    }
  }
  Result<Cv> rows = cv::list_new();
  if (rows.status != 0) return {1, false};
  Result<Cv> areas = cv::list_new();
  if (areas.status != 0) return {1, false};
  bool pending = false, any_string = false;
  uint64_t mark = 0;
  // Puts a new "auto" into the row list at the pending mark.
  auto insert_auto = [&]() -> uint32_t {
    Result<Cv> a = made_up_word("auto", 4);
    if (a.status != 0) return 1;
    Cv* word = cv::cv_kid(a.value, 0);
    if (cv::kids_append(rows.value, word) != 0) return 1;
    rt::GcVec* k = rows.value->kids;
    for (uint64_t j = rt::gcvec_length(k) - 1; j > mark; --j)
      rt::gcvec_set_raw(k, j, rt::gcvec_read_raw(k, j - 1));
    rt::gcvec_set_raw(k, mark, reinterpret_cast<uint64_t>(word));
    return 0;
  };
  for (uint64_t i = 0; i < slash; ++i) {
    Cv* item = non_ws_at(value, i);
    if (item->kind == tok::kString) {
      if (pending && insert_auto() != 0) return {1, false};
      if (cv::kids_append(areas.value, item) != 0) return {1, false};
      any_string = true;
      pending = true;
      mark = cv::cv_kids_count(rows.value);
    } else if (item->kind == cv::kSquareBlock) {
      if (cv::kids_append(rows.value, item) != 0) return {1, false};
    } else {
      if (cv::kids_append(rows.value, item) != 0) return {1, false};
      pending = false;
    }
  }
  if (pending && insert_auto() != 0) return {1, false};
  if (slash == n && !any_string) {
    Cv* first = non_ws_at(value, 0);
    for (uint32_t id : {79u, 78u, 80u}) {
      Result<Cv> one = single_value(first);
      if (one.status != 0) return {1, false};
      OkResult r = append_decl(id, one.value, important, out);
      if (r.status != 0) return r;
    }
    return {0, true};
  }
  if (slash < n && slash + 1 == n) return {0, false};
  Result<Cv> columns;
  if (slash < n) {
    columns = cv::list_new();
    if (columns.status != 0) return {1, false};
    for (uint64_t i = slash + 1; i < n; ++i)
      if (cv::kids_append(columns.value, non_ws_at(value, i)) != 0) return {1, false};
  } else {
    columns = made_up_word("none", 4);
    if (columns.status != 0) return {1, false};
  }
  OkResult r = append_decl(78, columns.value, important, out);
  if (r.status != 0) return r;
  Cv* row_value = rows.value;
  if (cv::cv_kids_count(rows.value) == 0) {
    Result<Cv> none = made_up_word("none", 4);
    if (none.status != 0) return {1, false};
    row_value = none.value;
  }
  r = append_decl(79, row_value, important, out);
  if (r.status != 0) return r;
  Cv* area_value = areas.value;
  if (!any_string) {
    Result<Cv> none = made_up_word("none", 4);
    if (none.status != 0) return {1, false};
    area_value = none.value;
  }
  r = append_decl(80, area_value, important, out);
  if (r.status != 0) return r;
  return {0, true};
}

}  // namespace cascade
