#include "css/syntax/parser.h"
#include "css/syntax/parser_internal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "css/syntax/tokenizer.h"
#include "support/alloc_fail.h"
#include "support/shared_data.h"

using namespace cv;

namespace {

// Token store of one text; cursors over it are made per parse.
struct Store {
  tok::Tokens t;
  explicit Store(const std::u32string& s) {
    tok::tokens_new(&t);
    tok::tokenize_ptr(&t, reinterpret_cast<const uint32_t*>(s.data()), s.size());
  }
  explicit Store(const std::string& s) : Store(std::u32string(s.begin(), s.end())) {}
  ~Store() { tok::tokens_free(&t); }
  Cursor cursor() {
    Cursor c;
    parser_new(&c, &t);
    return c;
  }
};

std::string text_of(const node::Chain* c) {
  std::string out;
  for (uint64_t k = 0; k < node::chain_len(c); ++k) {
    uint32_t ch = node::chain_at(c, k);
    out += ch < 0x80 ? static_cast<char>(ch) : '?';
  }
  return out;
}

std::string describe(const Cv* n);

std::string vec_text(const rt::GcVec* v) {
  std::string out;
  for (uint64_t k = 0; k < rt::gcvec_length(v); ++k) {
    if (k != 0) out += ' ';
    out += describe(rt::gcvec_read<Cv>(v, k));
  }
  return out;
}

// Compact form: idents bare, "_" whitespace, 'x' delims, blocks with their
// brackets, f(...) functions, @name[prelude]{block} or @name[prelude];
// Q[prelude]{block}, D(name:value) with "!" when important, E<code>, <list>.
std::string describe(const Cv* n) {
  if (n == nullptr) return "null";
  std::string t = text_of(n->text);
  switch (n->kind) {
    case tok::kIdent: return t;
    case tok::kAtKeyword: return "@" + t;
    case tok::kHash: return "#" + t;
    case tok::kString: return "\"" + t + "\"";
    case tok::kUrl: return "url(" + t + ")";
    case tok::kDelim: return "'" + t + "'";
    case tok::kNumber: return t;
    case tok::kPercentage: return t + "%";
    case tok::kDimension: return t + text_of(n->unit);
    case tok::kWhitespace: return "_";
    case tok::kColon: return ":";
    case tok::kSemicolon: return ";";
    case tok::kComma: return ",";
    case tok::kCdo: return "CDO";
    case tok::kCdc: return "CDC";
    case kCurlyBlock: return "{" + vec_text(n->kids) + "}";
    case kSquareBlock: return "[" + vec_text(n->kids) + "]";
    case kParenBlock: return "(" + vec_text(n->kids) + ")";
    case kFunction: return t + "(" + vec_text(n->kids) + ")";
    case kAtRule:
      return "@" + t + "[" + vec_text(n->kids) + "]" +
             ((n->flags & kFlagHasBlock) != 0 ? "{" + vec_text(n->extra) + "}" : ";");
    case kQualifiedRule: return "Q[" + vec_text(n->kids) + "]{" + vec_text(n->extra) + "}";
    case kDeclaration:
      return "D(" + t + ":" + vec_text(n->kids) + ")" + ((n->flags & kFlagImportant) != 0 ? "!" : "");
    case kError: return "E" + std::to_string(n->num_a);
    case kList: return "<" + vec_text(n->kids) + ">";
    default: return "?" + std::to_string(n->kind);
  }
}

using Entry = Result<Cv> (*)(Cursor*);

std::string parse(Entry entry, const std::string& s) {
  Store st(s);
  Cursor c = st.cursor();
  Result<Cv> r = entry(&c);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(c.depth, 0u);
  return describe(r.value);
}

Result<Cv> decl_list_mode(Cursor* c) { return consume_declaration(c, true, false); }
Result<Cv> decl_nested(Cursor* c) { return consume_declaration(c, true, true); }
Result<Cv> rules_inner(Cursor* c) { return parse_rules(c, false); }

Cv* ident(const char* name) {
  Cv* n = cv_new(tok::kIdent).value;
  n->text = chain_from_ascii(name, std::char_traits<char>::length(name)).value;
  return n;
}

// The whole sliced parse with a deadline long past, so every step stops as
// early as it may; returns the list and the number of steps taken.
Cv* sliced(Store* st, uint32_t* steps) {
  Cursor c = st->cursor();
  Cv* list = parse_stylesheet_start(&c).value;
  Half half;
  half_new(&half);
  *steps = 0;
  for (;;) {
    StepResult r = parse_stylesheet_step(&c, list, &half, 0);
    EXPECT_EQ(r.status, 0u);
    ++*steps;
    if (r.done || r.status != 0 || *steps > 100000) break;
  }
  EXPECT_EQ(half.block, nullptr);
  return list;
}

}  // namespace

TEST(CvNodes, AccessorsOnEmptyAndPlainNodes) {
  Cv* n = cv_new(kList).value;
  EXPECT_EQ(cv_kids_count(n), 0u);
  EXPECT_EQ(cv_extra_count(n), 0u);
  EXPECT_EQ(cv_kid(n, 0), nullptr);
  EXPECT_EQ(cv_kids_count(nullptr), 0u);
  EXPECT_EQ(cv_extra(nullptr, 0), nullptr);

  Cv* a = ident("a");
  EXPECT_EQ(wertliste_count(a), 1u);
  EXPECT_EQ(wertliste_at(a, 0), a);
  EXPECT_EQ(wertliste_at(a, 1), nullptr);
  EXPECT_EQ(wertliste_count(nullptr), 0u);
  EXPECT_EQ(wertliste_at(nullptr, 0), nullptr);

  for (const char* s : {"x", "y", "z"}) ASSERT_EQ(kids_append(n, ident(s)), 0u);
  EXPECT_EQ(wertliste_count(n), 3u);
  EXPECT_EQ(describe(wertliste_at(n, 2)), "z");
  EXPECT_EQ(wertliste_at(n, 3), nullptr);
  cv_truncate(n, 5);
  EXPECT_EQ(describe(n), "<x y z>");
  cv_truncate(n, 1);
  EXPECT_EQ(describe(n), "<x>");
  cv_truncate(n, 0);
  EXPECT_EQ(cv_kids_count(n), 0u);

  Cv* e = cv_error(kErrBadUrl).value;
  EXPECT_EQ(e->kind, kError);
  EXPECT_EQ(e->num_a, 6u);
}

TEST(CvNodes, ExtraAsListSharesTheBlock) {
  Store st("a { b }");
  Cursor c = st.cursor();
  Cv* rule = consume_qualified_rule(&c, false).value;
  ASSERT_EQ(describe(rule), "Q[a _]{_ b _}");
  Cv* list = cv_extra_as_list(rule).value;
  EXPECT_EQ(list->kind, kList);
  ASSERT_EQ(kids_append(list, ident("added")), 0u);
  EXPECT_EQ(cv_extra_count(rule), 4u);
  EXPECT_EQ(describe(cv_extra(rule, 3)), "added");
  // A node without a block gives an empty list of its own.
  Cv* empty = cv_extra_as_list(ident("x")).value;
  EXPECT_EQ(cv_kids_count(empty), 0u);
  EXPECT_EQ(empty->kids.get(), nullptr);
}

TEST(CvNodes, PreservedTokens) {
  Store st("'' : 12px U+26-2B #x 'a\n) ] } 'eof");
  Cursor c = st.cursor();
  auto next = [&] {
    skip_whitespace(&c);
    return preserved_token(&c).value;
  };
  Cv* s = next();
  EXPECT_EQ(s->kind, tok::kString);
  ASSERT_NE(s->text.get(), nullptr);
  EXPECT_EQ(node::chain_len(s->text), 0u);
  Cv* colon = next();
  EXPECT_EQ(colon->text.get(), nullptr);
  Cv* dim = next();
  EXPECT_EQ(text_of(dim->text), "12");
  EXPECT_EQ(text_of(dim->unit), "px");
  EXPECT_EQ(dim->flags, 1u);
  Cv* range = next();
  EXPECT_EQ(range->kind, tok::kUnicodeRange);
  EXPECT_EQ(range->num_a, 0x26u);
  EXPECT_EQ(range->num_b, 0x2Bu);
  EXPECT_EQ(range->text.get(), nullptr);
  EXPECT_EQ(next()->flags, 2u);  // hash of type id
  for (uint32_t code : {4u, 10u, 9u, 8u}) {
    Cv* e = next();
    EXPECT_EQ(e->kind, kError);
    EXPECT_EQ(e->num_a, code);
  }
  EXPECT_EQ(describe(next()), "\"eof\"");
  EXPECT_EQ(describe(next()), "E5");
  EXPECT_TRUE(at_end(&c));
  EXPECT_EQ(kind_at(&c), 0);
}

TEST(CvIntern, SharingAndTheFullTable) {
  // Off at start: every text gets its own chain.
  Cv* first = nullptr;
  {
    Store a("color");
    Store b("color");
    Cursor ca = a.cursor(), cb = b.cursor();
    first = preserved_token(&ca).value;
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->text.get(), preserved_token(&cb).value->text.get());
    EXPECT_EQ(intern_table(), nullptr);
  }
  intern_off(false);
  {
    Store a("color: red");
    Store b("x { color: blue }");
    Cursor ca = a.cursor();
    Cv* da = parse_declaration_list(&ca).value;
    Cursor cb = b.cursor();
    Cv* rb = consume_qualified_rule(&cb, false).value;
    node::Chain* ca_text = cv_kid(da, 0)->text;
    node::Chain* cb_text = cv_extra(rb, 1)->text;
    EXPECT_EQ(ca_text, cb_text);
    EXPECT_EQ(text_of(ca_text), "color");
    std::string long_name(65, 'q');
    Store l(long_name + " " + long_name);
    Cursor cl = l.cursor();
    node::Chain* l1 = preserved_token(&cl).value->text;
    step(&cl);
    node::Chain* l2 = preserved_token(&cl).value->text;
    EXPECT_NE(l1, l2);
    EXPECT_EQ(node::chain_len(l2), 65u);
  }
  // Turning the switch off again changes nothing once the table exists.
  intern_off(true);
  EXPECT_NE(intern_table(), nullptr);
  EXPECT_EQ(intern_hash(reinterpret_cast<const uint32_t*>(U"abc"), 3), 0xF2B6A39F6BDB9FF0ull);

  // Fill the table with distinct texts, then one more.
  std::u32string all;
  for (uint32_t k = 0; k < 40000; ++k) {
    all += U'n';
    for (uint32_t v = k; v != 0; v /= 26) all += static_cast<char32_t>(U'a' + v % 26);
    all += U' ';
  }
  Store big(all);
  for (uint64_t i = 0; i < tok::tok_count(&big.t) && intern_count() < 32768; ++i)
    if (tok::tok_kind(&big.t, i) == tok::kIdent) {
      ASSERT_EQ(chain_from_pool(&big.t, tok::tok_value_off(&big.t, i), tok::tok_value_len(&big.t, i)).status, 0u);
    }
  EXPECT_EQ(intern_count(), 32768u);
  Store extra("zzzzyyyy");
  node::Chain* late = chain_from_pool(&extra.t, 0, 8).value;
  EXPECT_EQ(text_of(late), "zzzzyyyy");
  EXPECT_EQ(intern_count(), 32768u);
  EXPECT_NE(chain_from_pool(&extra.t, 0, 8).value, late);  // not stored, so not shared
  // Texts stored before the table filled are still shared.
  Store again("color");
  EXPECT_EQ(text_of(chain_from_pool(&again.t, 0, 5).value), "color");
  EXPECT_TRUE(chain_same_pool(nullptr, nullptr, 0));
}

TEST(CvParser, EntryPoints) {
  struct Case {
    Entry entry;
    const char* in;
    const char* out;
  } cases[] = {
      {parse_component_value_list, "a b", "<a _ b>"},
      {parse_component_value_list, "f(a, [b]) {c}", "<f(a , _ [b]) _ {c}>"},
      {parse_component_value_list, ") ]", "<E10 _ E9>"},
      {parse_one_component_value, "  ", "E2"},
      {parse_one_component_value, "a b", "E3"},
      {parse_one_component_value, " (a) ", "(a)"},
      {decl_list_mode, "color : red", "D(color:_ red)"},
      {decl_list_mode, "color: red !IMPORTANT", "D(color:_ red _)!"},
      {decl_list_mode, "color: red ! important ", "D(color:_ red _)!"},
      {decl_list_mode, "color: red !important x", "D(color:_ red _ '!' important _ x)"},
      {decl_list_mode, "a: x !important !important", "D(a:_ x _ '!' important _ '!' important)"},
      {decl_list_mode, "a: x ! ! important", "D(a:_ x _ '!' _ '!' _ important)"},
      {decl_list_mode, "a: b; c: d", "D(a:_ b)"},
      {decl_list_mode, "a b", "null"},
      {decl_list_mode, "'a': b", "null"},
      {decl_nested, "a: {b}", "D(a:_ {b})"},
      {decl_nested, "a: {b} c", "null"},
      {decl_nested, "a: {b}{c}", "null"},
      {decl_nested, "--x: {b} c", "null"},
      {decl_nested, "a: {b} !important", "D(a:_ {b} _)!"},
      {parse_declaration_list, "a:1;;b;c:2", "<D(a:1) E1 D(c:2)>"},
      {parse_declaration_list, "@x y; a:b", "<@x[_ y]; D(a:b)>"},
      {parse_block_contents, "color: red; a:hover { color: blue }",
       "<D(color:_ red) Q[a : hover _]{_ color : _ blue _}>"},
      {parse_block_contents, "a:b } c:d", "<D(a:b _)>"},
      {parse_block_contents, "@m x } y", "<@m[_ x _];>"},
      {parse_block_contents, "x y; z:1", "<E1 D(z:1)>"},
      {parse_one_declaration, " ", "E2"},
      {parse_one_declaration, "1: a", "E1"},
      {parse_one_declaration, "a b", "E1"},
      {parse_one_declaration, "a:b;c", "D(a:b ; c)"},
      {parse_stylesheet, "<!-- a {} -->", "<Q[a _]{}>"},
      {rules_inner, "<!-- a {}", "<Q[CDO _ a _]{}>"},
      {parse_stylesheet, "a { b", "<Q[a _]{_ b}>"},
      {parse_stylesheet, "a } b {}", "<Q[a _ E8 _ b _]{}>"},
      {parse_stylesheet, "x", "<E1>"},
      {parse_stylesheet, "@i url(a.css);", "<@i[_ url(a.css)];>"},
      {parse_stylesheet, "@m x { a { } }", "<@m[_ x _]{_ a _ {_} _}>"},
      {parse_stylesheet, "@m { a", "<@m[_]{_ a}>"},
      {parse_one_rule, "a {} b", "E3"},
      {parse_one_rule, "@x;", "@x[];"},
      {parse_one_rule, "a", "E1"},
      {parse_one_rule, "  ", "E2"},
      {parse_one_rule, " a{} ", "Q[a]{}"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.entry, c.in), c.out) << "input: " << c.in;
}

TEST(CvParser, DeclarationNoneLeavesPositionForTheCaller) {
  Store st("a b; c:d");
  Cursor c = st.cursor();
  Result<Cv> r = consume_declaration(&c, true, false);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.value, nullptr);
  c.position = 0;
  EXPECT_EQ(skip_bad_declaration(&c, false), 0u);
  skip_whitespace(&c);
  EXPECT_EQ(describe(consume_declaration(&c, true, false).value), "D(c:d)");
}

TEST(CvParser, NestingLimit) {
  for (int open : {400, 401, 1000}) {
    std::string s(open, '(');
    s += "x)";
    Store st(s);
    Cursor c = st.cursor();
    Result<Cv> r = parse_component_value_list(&c);
    ASSERT_EQ(r.status, 0u);
    EXPECT_EQ(c.depth, 0u);
    // Walk down the first child of each level.
    Cv* n = cv_kid(r.value, 0);
    int levels = 0;
    while (n != nullptr && n->kind == kParenBlock) {
      ++levels;
      n = cv_kid(n, 0);
    }
    EXPECT_EQ(levels, open <= 400 ? open : 400) << open;
    if (open > 400) {
      // The innermost block holds the error node, then the rest of the
      // input as siblings (each further "(" past the limit its own error).
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(n->kind, kError);
      EXPECT_EQ(n->num_a, 1u);
    }
  }
  // Functions count towards the same limit.
  std::string f;
  for (int k = 0; k < 401; ++k) f += "f(";
  Store st(f);
  Cursor c = st.cursor();
  Cv* n = parse_component_value_list(&c).value;
  int levels = 0;
  for (n = cv_kid(n, 0); n != nullptr && n->kind == kFunction; n = cv_kid(n, 0)) ++levels;
  EXPECT_EQ(levels, 400);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->kind, kError);
}

TEST(CvSliced, StepsAndTheirGrain) {
  uint32_t steps = 0;
  {
    Store st("");
    Cv* list = sliced(&st, &steps);
    EXPECT_EQ(steps, 1u);
    EXPECT_EQ(cv_kids_count(list), 0u);
  }
  {
    std::string s;
    for (int k = 0; k < 15; ++k) s += "a{}";
    Store st(s);
    sliced(&st, &steps);
    EXPECT_EQ(steps, 1u);  // fewer than 16 items finish whatever the deadline
  }
  for (const char* sep : {"", " "}) {
    std::string s;
    for (int k = 0; k < 40; ++k) s += std::string("a{}") + sep;
    Store st(s);
    Cursor c = st.cursor();
    Cv* list = parse_stylesheet_start(&c).value;
    Half half;
    half_new(&half);
    StepResult r = parse_stylesheet_step(&c, list, &half, 0);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(cv_kids_count(list), *sep ? 8u : 16u);
    EXPECT_EQ(parser_place(&c), *sep ? 32u : 48u);
    EXPECT_FALSE(parser_done(&c));
  }
  {
    std::string s;
    for (int k = 0; k < 40; ++k) s += "a{}";
    Store st(s);
    EXPECT_EQ(cv_kids_count(sliced(&st, &steps)), 40u);
    EXPECT_EQ(steps, 3u);
  }
}

TEST(CvSliced, StopsInsideAnAtRuleBlock) {
  std::string s = "@media x {";
  for (int k = 0; k < 50; ++k) s += "a ";
  s += "} @i y; b";
  Store st(s);
  Cursor c = st.cursor();
  Cv* list = parse_stylesheet_start(&c).value;
  Half half;
  half_new(&half);
  StepResult r = parse_stylesheet_step(&c, list, &half, 0);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(cv_kids_count(list), 0u);
  ASSERT_NE(half.rule, nullptr);
  EXPECT_EQ(cv_kids_count(half.block), 16u);
  EXPECT_EQ(half.rule->flags & kFlagHasBlock, 0u);
  uint32_t steps = 1;
  while (!r.done && steps < 100) {
    r = parse_stylesheet_step(&c, list, &half, 0);
    ++steps;
  }
  EXPECT_TRUE(r.done);
  EXPECT_EQ(steps, 7u);  // 100 values at 16 a step, then the rest
  ASSERT_EQ(cv_kids_count(list), 3u);
  Cv* media = cv_kid(list, 0);
  EXPECT_EQ(media->flags, kFlagHasBlock);
  EXPECT_EQ(cv_extra_count(media), 100u);
  EXPECT_EQ(describe(cv_kid(list, 1)), "@i[_ y];");
  EXPECT_EQ(describe(cv_kid(list, 2)), "E1");  // cut off by the end of input
  // Done stays done.
  r = parse_stylesheet_step(&c, list, &half, 0);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(cv_kids_count(list), 3u);
}

namespace {

void expect_same_as_whole(const std::string& s) {
  Store st(s);
  uint32_t steps = 0;
  std::string a = describe(sliced(&st, &steps));
  Cursor c = st.cursor();
  std::string b = describe(parse_stylesheet(&c).value);
  EXPECT_EQ(a, b) << s.substr(0, 200);
}

}  // namespace

TEST(CvSliced, SameListAsTheWholeParse) {
  for (const char* s : {"", "a{}", "@m{", "@m x { @n { a { b: c } } d {} } e { f: g } <!-- --> h{}",
                        "@charset 'x'; @import url(y); a, b > c { d: e !important; } @media (x) { p { q: r } } }",
                        "@a { ( } ) [ ] } b { c", "@a; @b {} @c"})
    expect_same_as_whole(s);
}

// A ";" ends an at-rule: a "{" after it starts a qualified rule with an
// empty prelude, also when the sliced parse meets it right after the header.
TEST(CvSliced, BlockAfterASemicolonIsARuleOfItsOwn) {
  expect_same_as_whole("@a;{h;}");
  Store st("@a;{h;}");
  uint32_t steps = 0;
  Cv* list = sliced(&st, &steps);
  ASSERT_EQ(cv_kids_count(list), 2u);
  EXPECT_EQ(cv_kid(list, 0)->kind, kAtRule);
  EXPECT_EQ(cv_kid(list, 0)->flags & kFlagHasBlock, 0u);
  EXPECT_EQ(cv_kid(list, 1)->kind, kQualifiedRule);
  EXPECT_EQ(cv_kids_count(cv_kid(list, 1)), 0u);
}

// An at-rule's block counts as one level toward the nesting limit in both
// parses, so the trees agree at the limit.
TEST(CvSliced, AtRuleBlockCountsTowardTheNestingLimit) {
  for (uint32_t opens : {kNestingLimit - 2, kNestingLimit - 1, kNestingLimit, kNestingLimit + 1}) {
    std::string s = "@a{" + std::string(opens, '(') + "x";
    expect_same_as_whole(s);
  }
}

// A real stylesheet; too large to parse under the collector's stress mode.
TEST(CvSliced, SameListOverARealSheetSlow) {
  SKIP_WITHOUT_SHARED_DATA("corpus/css/bootstrap.css");
  std::ifstream f(testdata::path("corpus/css/bootstrap.css"), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  expect_same_as_whole(ss.str());
}

TEST(CvRuleObjectMap, EntriesAndClear) {
  EXPECT_EQ(om_get(12345), nullptr);
  EXPECT_EQ(om_count(), 0u);
  EXPECT_EQ(om_map(false), nullptr);  // nothing was made

  Cv* owner = cv_new(tok::kIdent).value;
  Cv* first = list_new().value;
  Cv* second = list_new().value;
  uint64_t key = reinterpret_cast<uint64_t>(owner);
  om_set(key, first);
  om_set(key, second);
  EXPECT_EQ(om_get(key), second);
  EXPECT_EQ(om_count(), 1u);
  om_set(key ^ kOmSecond, first);
  EXPECT_EQ(om_count(), 2u);
  EXPECT_EQ(om_get(key ^ kOmSecond), first);
  // The map keeps its values alive.
  first = second = nullptr;
  rt::gc_collect();
  EXPECT_EQ(static_cast<Cv*>(om_get(key))->kind, kList);
  EXPECT_EQ(static_cast<Cv*>(om_get(key ^ kOmSecond))->kind, kList);
  om_drop(99);
  EXPECT_EQ(om_count(), 2u);
  om_drop(key);
  EXPECT_EQ(om_get(key), nullptr);
  EXPECT_EQ(om_count(), 1u);
  om_clear();
  EXPECT_EQ(om_get(key ^ kOmSecond), nullptr);
  EXPECT_EQ(om_count(), 0u);
  om_set(key, owner);
  EXPECT_EQ(om_get(key), owner);
  EXPECT_EQ(om_count(), 1u);
  om_clear();
}

TEST(CvParser, OutOfMemoryIsAStatus) {
  std::string s;
  for (int k = 0; k < 20; ++k) s += "a.b" + std::to_string(k) + " { c: d(e, [f]) !important } @m { g {} } ";
  Store st(s);
  const struct {
    Result<Cv> (*entry)(Cursor*);
    const char* name;
  } entries[] = {{parse_stylesheet, "stylesheet"},
                 {parse_component_value_list, "component value list"}};
  for (const auto& e : entries) {
    auto run = [&] {
      Cursor c = st.cursor();
      return e.entry(&c);
    };
    ASSERT_EQ(run().status, 0u) << e.name;
    uint64_t n = allocfail::count([&] { ASSERT_EQ(run().status, 0u) << e.name; });
    allocfail::each_point(n, [&](uint64_t k) {
      Result<Cv> r = run();
      EXPECT_EQ(r.status, 1u) << e.name << ": allocation " << k << " of " << n;
      EXPECT_EQ(r.value, nullptr) << e.name << ": allocation " << k << " of " << n;
    });
  }
}
