// Selector records and the selector parser: the parse table (valid and
// invalid lists with their structure, specificity and pseudo-element),
// atoms, flags, switches and the depth guard.
#include "css/selectors/selector.h"

#include <gtest/gtest.h>

#include <string>

#include "css/selectors/sel_support.h"
#include "css/selectors/weight.h"

using namespace seltest;

namespace {

struct ParseCase {
  const char* input;
  const char* dump;  // nullptr: the list is invalid
  const char* spec;  // specificity of the first selector
  int32_t pe;        // pseudo-element of the first selector
};

const ParseCase kCases[] = {
    // Type, universal, class, id and their combinations.
    {"*", "*", "0,0,0", 0},
    {"div", "div", "0,0,1", 0},
    {".a", ".a", "0,1,0", 0},
    {"#x", "#x", "1,0,0", 0},
    {"div.a#x", "div.a#x", "1,1,1", 0},
    {"div.a*", "div.a*", "0,1,1", 0},
    {".a.b", ".a.b", "0,2,0", 0},
    {"*.a", "*.a", "0,1,0", 0},
    {"  a  ", "a", "0,0,1", 0},
    {"\xC3\xA9t\xC3\xA9", "\\u233t\\u233", "0,0,1", 0},
    // Combinators.
    {"a b", "a b", "0,0,2", 0},
    {"a>b", "a > b", "0,0,2", 0},
    {"a > b", "a > b", "0,0,2", 0},
    {"a >b", "a > b", "0,0,2", 0},
    {"a+b", "a + b", "0,0,2", 0},
    {"a~b", "a ~ b", "0,0,2", 0},
    {"a\n>\tb", "a > b", "0,0,2", 0},
    {"a b > c + d ~ e", "a b > c + d ~ e", "0,0,5", 0},
    {"#n .c > p", "#n .c > p", "1,1,1", 0},
    // Lists.
    {"a , b", "a, b", "0,0,1", 0},
    {"#a,.b,c", "#a, .b, c", "1,0,0", 0},
    // Attribute selectors.
    {"[x]", "[x]", "0,1,0", 0},
    {"[x=y i]", "[x=\"y\" i]", "0,1,0", 0},
    {"[X=y]", "[x=\"y\"]", "0,1,0", 0},
    {"[ x = \"y z\" S ]", "[x=\"y z\" s]", "0,1,0", 0},
    {"[x~=y]", "[x~=\"y\"]", "0,1,0", 0},
    {"[x|=en]", "[x|=\"en\"]", "0,1,0", 0},
    {"[x^=a]", "[x^=\"a\"]", "0,1,0", 0},
    {"[x$=a]", "[x$=\"a\"]", "0,1,0", 0},
    {"[x*=a]", "[x*=\"a\"]", "0,1,0", 0},
    {"[x=\"\"]", "[x=\"\"]", "0,1,0", 0},
    {"[*|x]", "[x]", "0,1,0", 0},
    {"[|x]", "[x]", "0,1,0", 0},
    {"[type=text]", "[type=\"text\" ci]", "0,1,0", 0},
    {"[TYPE=text s]", "[type=\"text\" s ci]", "0,1,0", 0},
    {"[data-type=text]", "[data-type=\"text\"]", "0,1,0", 0},
    {"a[href][title]", "a[href][title]", "0,2,1", 0},
    // Pseudo-classes.
    {":hover", ":hover", "0,1,0", 0},
    {":HOVER", ":hover", "0,1,0", 0},
    {":Hover", ":hover", "0,1,0", 0},
    {":first-child:last-child:only-child", ":first-child:last-child:only-child", "0,3,0", 0},
    {":root:focus:checked:link:visited", ":root:focus:checked:link:visited", "0,5,0", 0},
    {":enabled:disabled:placeholder-shown", ":enabled:disabled:placeholder-shown", "0,3,0", 0},
    {":empty:first-of-type:last-of-type:only-of-type",
     ":empty:first-of-type:last-of-type:only-of-type", "0,4,0", 0},
    {":any-link:focus-within:focus-visible:scope:defined",
     ":any-link:focus-within:focus-visible:scope:defined", "0,5,0", 0},
    {":required:optional:read-write:read-only", ":required:optional:read-write:read-only", "0,4,0",
     0},
    {":host", ":host", "0,1,0", 0},
    {":popover-open", ":popover-open", "0,1,0", 0},
    {":target", ":never", "0,1,0", 0},
    {":active", ":never", "0,1,0", 0},
    {":fullscreen", ":never", "0,1,0", 0},
    {":-webkit-autofill", ":never", "0,1,0", 0},
    {":indeterminate", ":never", "0,1,0", 0},
    {":user-invalid", ":never", "0,1,0", 0},
    {"a:hover", "a:hover", "0,1,1", 0},
    // An+B.
    {":nth-child(2n+1)", ":nth-child(2n+1)", "0,1,0", 0},
    {":nth-child(odd)", ":nth-child(2n+1)", "0,1,0", 0},
    {":nth-child( -n+3 )", ":nth-child(-1n+3)", "0,1,0", 0},
    {":nth-child(2n - 1)", ":nth-child(2n-1)", "0,1,0", 0},
    {":nth-last-child(2)", ":nth-last-child(0n+2)", "0,1,0", 0},
    {":nth-of-type(even)", ":nth-of-type(2n+0)", "0,1,0", 0},
    {":nth-last-of-type(n)", ":nth-last-of-type(1n+0)", "0,1,0", 0},
    {":NTH-CHILD(+N-2)", ":nth-child(1n-2)", "0,1,0", 0},
    // Selector-list pseudo-classes and their specificity.
    {":not(#a, .b)", ":not(#a, .b)", "1,0,0", 0},
    {":not(.a):not(.b)", ":not(.a):not(.b)", "0,2,0", 0},
    {":is(#a, .b.c.d)", ":is(#a, .b.c.d)", "1,0,0", 0},
    {":is(p, .b)", ":is(p, .b)", "0,1,0", 0},
    {":where(#a)", ":where(#a)", "0,0,0", 0},
    {"a:where(.x, #y) b", "a:where(.x, #y) b", "0,0,2", 0},
    {":is(:has(a))", ":is(:has(a))", "0,0,1", 0},
    {":is(a :is(b > c))", ":is(a :is(b > c))", "0,0,3", 0},
    {":has(> a, + b)", ":has(> a, + b)", "0,0,1", 0},
    {":has(a)", ":has(a)", "0,0,1", 0},
    {":has(~ .a b)", ":has(~ .a b)", "0,1,1", 0},
    {":has(> #x, .y)", ":has(> #x, .y)", "1,0,0", 0},
    {"a:has(> img):hover", "a:has(> img):hover", "0,1,2", 0},
    // :lang().
    {":lang(EN, de-CH)", ":lang(en,de-ch)", "0,1,0", 0},
    {":lang(\"Fr\")", ":lang(fr)", "0,1,0", 0},
    {":lang(\"*-CH\")", ":lang(*-ch)", "0,1,0", 0},
    {":lang(de, \"\")", ":lang(de,)", "0,1,0", 0},
    // Shadow-tree functions.
    {":host(.a)", ":host(.a)", "0,2,0", 0},
    {":host-context(body.dark)", ":host-context(body.dark)", "0,2,1", 0},
    {"::slotted(span)", "::slotted(span)", "0,0,2", 0},
    {"::slotted(#x.y)", "::slotted(#x.y)", "1,1,1", 0},
    {":host > p", ":host > p", "0,1,1", 0},
    // Pseudo-elements.
    {"::before", "*", "0,0,1", 2},
    {":before", "*", "0,0,1", 2},
    {"::BEFORE", "*", "0,0,1", 2},
    {"::after", "*", "0,0,1", 3},
    {":first-line", "*", "0,0,1", 4},
    {":first-letter", "*", "0,0,1", 4},
    {"::marker", "*", "0,0,1", 4},
    {"::selection", "*", "0,0,1", 4},
    {"::backdrop", "*", "0,0,1", 4},
    {"::file-selector-button", "*", "0,0,1", 4},
    {"::cue", "*", "0,0,1", 4},
    {"::target-text", "*", "0,0,1", 4},
    {"::-webkit-scrollbar", "*", "0,0,1", 4},
    {"::-webkit-", "*", "0,0,1", 4},
    {"::placeholder", "*", "0,0,1", 1},
    {":placeholder", "*", "0,0,1", 1},
    {"::-webkit-input-placeholder", "*", "0,0,1", 1},
    {":-ms-input-placeholder", "*", "0,0,1", 1},
    {"::-moz-placeholder", "*", "0,0,1", 1},
    {"p::before", "p*", "0,0,2", 2},
    {"a:hover::before", "a:hover*", "0,1,2", 2},
    {"::before::after", "**", "0,0,2", 3},
    {"::before span", "* span", "0,0,2", 2},
    {"input::placeholder, p", "input*, p", "0,0,2", 1},
    {":is(::before)", ":is(*)", "0,0,1", 0},

    // Invalid lists.
    {"", nullptr, "", 0},
    {"   ", nullptr, "", 0},
    {"a,", nullptr, "", 0},
    {",a", nullptr, "", 0},
    {"a,,b", nullptr, "", 0},
    {"a!b", nullptr, "", 0},
    {"a !b", nullptr, "", 0},
    {"a >", nullptr, "", 0},
    {"a > > b", nullptr, "", 0},
    {"> a", nullptr, "", 0},
    {"#1a", nullptr, "", 0},
    {".1", nullptr, "", 0},
    {". a", nullptr, "", 0},
    {"div#", nullptr, "", 0},
    {"[x=1]", nullptr, "", 0},
    {"[x=y z]", nullptr, "", 0},
    {"[x=y i s]", nullptr, "", 0},
    {"[x=y q]", nullptr, "", 0},
    {"[x=y ii]", nullptr, "", 0},
    {"[ ]", nullptr, "", 0},
    {"[]", nullptr, "", 0},
    {"[ns|x]", nullptr, "", 0},
    {"[*x]", nullptr, "", 0},
    {"[x=]", nullptr, "", 0},
    {"[x==y]", nullptr, "", 0},
    {"[1]", nullptr, "", 0},
    {"&", nullptr, "", 0},
    {"a &", nullptr, "", 0},
    {"ns|div", nullptr, "", 0},
    {"*|*", nullptr, "", 0},
    {"|a", nullptr, "", 0},
    {"a | b", nullptr, "", 0},
    {": hover", nullptr, "", 0},
    {":", nullptr, "", 0},
    {"a:", nullptr, "", 0},
    {"a::", nullptr, "", 0},
    {":unknown", nullptr, "", 0},
    {"a, b:unknown", nullptr, "", 0},
    {":hover()", nullptr, "", 0},
    {":marker", nullptr, "", 0},
    {":-webkit-scrollbar", nullptr, "", 0},
    {"::part(x)", nullptr, "", 0},
    {"::highlight(x)", nullptr, "", 0},
    {"::before(x)", nullptr, "", 0},
    {":::before", nullptr, "", 0},
    {"::hover", nullptr, "", 0},
    {":not()", nullptr, "", 0},
    {":is()", nullptr, "", 0},
    {":where( )", nullptr, "", 0},
    {":not(a,)", nullptr, "", 0},
    {":is(a, :unknown)", nullptr, "", 0},
    {":where(a, 1)", nullptr, "", 0},
    {":has()", nullptr, "", 0},
    {":has(>)", nullptr, "", 0},
    {":has(a,)", nullptr, "", 0},
    {":has(:has(a))", nullptr, "", 0},
    {":has(:is(:has(a)))", nullptr, "", 0},
    {":has(:not(:where(:has(a))))", nullptr, "", 0},
    {":nth-child(2n+1 of .x)", nullptr, "", 0},
    {":nth-child(2n+1 of p, .x)", nullptr, "", 0},
    {":nth-child('1')", nullptr, "", 0},
    {":nth-child()", nullptr, "", 0},
    {":nth-child(n + + 5)", nullptr, "", 0},
    {":nth-child(3-n)", nullptr, "", 0},
    {":nth-child(+ n)", nullptr, "", 0},
    {":nth-child(5 6)", nullptr, "", 0},
    {":nth-child(2.0n)", nullptr, "", 0},
    {":nth-child(10%)", nullptr, "", 0},
    {":lang()", nullptr, "", 0},
    {":lang(en,)", nullptr, "", 0},
    {":lang(en de)", nullptr, "", 0},
    {":lang(,en)", nullptr, "", 0},
    {":lang(1)", nullptr, "", 0},
    {":lang(*-CH)", nullptr, "", 0},
    {"::slotted()", nullptr, "", 0},
    {"::slotted(a,)", nullptr, "", 0},
    {":slotted(a)", nullptr, "", 0},
    {":host()", nullptr, "", 0},
    {":host-context()", nullptr, "", 0},
    {"::host", nullptr, "", 0},
};

TEST(SelParse, Table) {
  for (const ParseCase& c : kCases) {
    sel::Sel* s = parse(c.input);
    if (c.dump == nullptr) {
      EXPECT_EQ(s, nullptr) << "'" << c.input << "' parsed as " << (s ? dump_list(s) : "");
      continue;
    }
    ASSERT_NE(s, nullptr) << "'" << c.input << "' is invalid";
    EXPECT_EQ(dump_list(s), c.dump) << c.input;
    EXPECT_EQ(spec_text(sel::sel_specificity(s)), c.spec) << c.input;
    EXPECT_EQ(sel::sel_pe(s), c.pe) << c.input;
    EXPECT_EQ(s->tree_scope, 0) << c.input;
    EXPECT_EQ(s->anc_state, 0u) << c.input;
    EXPECT_EQ(s->scope_rule.get(), nullptr) << c.input;
  }
}

TEST(SelParse, EachSelectorOfAListHasItsOwnCountsAndPseudoElement) {
  sel::Sel* s = parse("#a::after, .b, p q::marker");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(spec_text(s->specificity), "1,0,1");
  EXPECT_EQ(s->pe, 3);
  sel::Sel* t = sel::sel_next(s);
  EXPECT_EQ(spec_text(t->specificity), "0,1,0");
  EXPECT_EQ(t->pe, 0);
  sel::Sel* u = sel::sel_next(t);
  EXPECT_EQ(spec_text(u->specificity), "0,0,3");
  EXPECT_EQ(u->pe, 4);
  EXPECT_EQ(sel::sel_next(u), nullptr);
}

TEST(SelParse, RecordFields) {
  // p::before: a subject of two simple selectors, type p then the carrier.
  sel::Sel* s = parse("p::before");
  ASSERT_NE(s, nullptr);
  const sel::Cpd* c = s->subject;
  EXPECT_EQ(c->left.get(), nullptr);
  EXPECT_EQ(c->comb, 0);
  EXPECT_EQ(c->first->kind, sel::kType);
  EXPECT_EQ(c->first->next->kind, sel::kUniversal);
  EXPECT_EQ(c->first->next->next.get(), nullptr);

  // Type selectors keep the lowered atom and the atom as written.
  s = parse("DiV");
  EXPECT_EQ(s->subject->first->atom, atom("div"));
  EXPECT_EQ(s->subject->first->atom_exact, atom("DiV"));
  // Class and id: exact atoms only.
  s = parse(".Ab#Cd");
  EXPECT_EQ(s->subject->first->atom, 0u);
  EXPECT_EQ(s->subject->first->atom_exact, atom("Ab"));
  EXPECT_EQ(s->subject->first->next->atom_exact, atom("Cd"));
  // [X=y] and [x=y] are the same attribute.
  EXPECT_EQ(parse("[X=y]")->subject->first->atom, parse("[x=y]")->subject->first->atom);
  // :lang() looks up "lang".
  EXPECT_EQ(parse(":lang(en)")->subject->first->atom, atom("lang"));

  // Stored right to left: a > b + c has subject c, then b (comb 3), then a
  // (comb 2).
  s = parse("a > b + c");
  c = s->subject;
  EXPECT_EQ(dump_compound(c), "c");
  EXPECT_EQ(c->comb, sel::kNextSibling);
  EXPECT_EQ(dump_compound(c->left), "b");
  EXPECT_EQ(c->left->comb, sel::kChild);
  EXPECT_EQ(dump_compound(c->left->left), "a");
  EXPECT_EQ(c->left->left->comb, 0);

  // Relative selectors carry their leading combinator on the leftmost compound.
  s = parse(":has(> a, + b, ~ c, d e)");
  const sel::Sel* r = s->subject->first->args;
  EXPECT_EQ(r->subject->comb, sel::kChild);
  EXPECT_EQ(r->pe, 0);
  EXPECT_EQ(r->next->subject->comb, sel::kNextSibling);
  EXPECT_EQ(r->next->next->subject->comb, sel::kLaterSibling);
  EXPECT_EQ(r->next->next->next->subject->left->comb, sel::kDescendant);

  // ::slotted() marks its compound.
  s = parse("::slotted(span)");
  EXPECT_EQ(s->subject->slotted, 1);
  EXPECT_EQ(s->subject->first->kind, sel::kScopedFn);
  EXPECT_EQ(s->subject->first->code, sel::kSlotted);
  EXPECT_EQ(s->pe, 0);
  EXPECT_EQ(parse("span")->subject->slotted, 0);
}

TEST(SelParse, SimNewAndAccessors) {
  sel::Result<sel::Sim> r = sel::sim_new(sel::kHover);
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(r.value->kind, sel::kHover);
  EXPECT_EQ(r.value->next.get(), nullptr);
  EXPECT_EQ(r.value->text.get(), nullptr);
  EXPECT_EQ(r.value->atom, 0u);
  EXPECT_EQ(r.value->nth_a, 0);
  EXPECT_EQ(sel::sel_pe(nullptr), 0);
}

TEST(SelParse, TreeScopeSwitchIsCopied) {
  sel::set_parse_scope(-1);
  sel::Sel* s = parse("a, b");
  EXPECT_EQ(s->tree_scope, -1);
  EXPECT_EQ(s->next->tree_scope, -1);
  sel::set_parse_scope(7);
  EXPECT_EQ(parse(".x")->tree_scope, 7);
  sel::set_parse_scope(0);
  EXPECT_EQ(parse(".x")->tree_scope, 0);
}

TEST(SelParse, AmpersandOnlyWhileNestingSwitchIsOn) {
  EXPECT_EQ(parse("& > a"), nullptr);
  sel::nesting_amp = 1;
  sel::Sel* s = parse("& > a");
  sel::nesting_amp = 0;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(dump_list(s), ":scope > a");
  EXPECT_EQ(spec_text(s->specificity), "0,0,1");
}

TEST(SelParse, EmptyListNodeIsNull) {
  cv::Cv* empty = cv::list_new().value;
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  sel::Result<sel::Sel> r = sel::sel_parse(empty, seltest::names(), &scratch);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.value, nullptr);
  r = sel::sel_parse(nullptr, seltest::names(), &scratch);
  EXPECT_EQ(r.value, nullptr);
  mem::cp_free(&scratch);
}

TEST(SelParse, SpecificityCountsSaturate) {
  std::string ids;
  for (int i = 0; i < 1100; ++i) ids += "#a";
  sel::Sel* s = parse(ids + ".b");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(spec_text(s->specificity), "1023,1,0");
}

// Input nested or chained past the limit is invalid as a whole, so neither
// parsing nor matching can run out of stack.
TEST(SelParse, DepthLimit) {
  auto nested = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += ":is(";
    s += "a";
    for (int i = 0; i < n; ++i) s += ")";
    return s;
  };
  auto chain = [](int n, const char* comb) {
    std::string s = "a";
    for (int i = 1; i < n; ++i) s += std::string(comb) + "a";
    return s;
  };
  EXPECT_NE(parse(nested(100)), nullptr);
  EXPECT_EQ(parse(nested(300)), nullptr);
  EXPECT_NE(parse(chain(200, " ")), nullptr);
  EXPECT_EQ(parse(chain(300, " ")), nullptr);
  EXPECT_EQ(parse(chain(300, " ~ ")), nullptr);
  // The limit counts along one path: many short selectors in a list are fine.
  std::string list;
  for (int i = 0; i < 2000; ++i) list += (i ? ", " : "") + chain(4, " > ");
  EXPECT_NE(parse(list), nullptr);
  // A failed deep parse leaves nothing behind for the next one.
  EXPECT_NE(parse("a b c"), nullptr);
}

TEST(SelParse, PseudoNameTables) {
  auto ch = [](const char* s) {
    node::Chain* c = node::chain_new().value;
    for (const char* p = s; *p; ++p) node::chain_push(c, static_cast<unsigned char>(*p));
    return c;
  };
  EXPECT_EQ(sel::pe_of_name(ch("before"), true), 2);
  EXPECT_EQ(sel::pe_of_name(ch("marker"), true), 0);
  EXPECT_EQ(sel::pe_of_name(ch("marker"), false), 4);
  EXPECT_EQ(sel::pe_of_name(ch("-WEBKIT-x"), false), 4);
  EXPECT_EQ(sel::pe_of_name(ch("-webkit"), false), 0);
  EXPECT_TRUE(sel::is_placeholder_name(ch("-MOZ-placeholder")));
  EXPECT_FALSE(sel::is_placeholder_name(ch("placeholders")));
  EXPECT_EQ(sel::pseudo_code(ch("host")), 15);
  EXPECT_EQ(sel::pseudo_code(ch("popover-open")), 16);
  EXPECT_EQ(sel::pseudo_code(ch("modal")), 8);
  EXPECT_EQ(sel::pseudo_code(ch("hover")), 0);
}

}  // namespace
