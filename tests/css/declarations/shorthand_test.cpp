// Shorthand expansion through the declaration builder: for each shorthand a
// table of values and the longhand records they become (property id =
// value, "!" for important, <...> for a value kept as a list).
#include <gtest/gtest.h>

#include "css/declarations/builder.h"
#include "css/declarations/builder_internal.h"
#include "css/style/decl.h"
#include "css/style/props.h"
#include "css/style/style.h"
#include "css/values/image.h"
#include "support/style_support.h"

namespace {

using ct::expand;

struct Case {
  const char* name;
  const char* value;
  const char* want;
};

void run_table(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(expand(c.name, c.value), c.want) << c.name << ": " << c.value;
  }
}

TEST(CascadeShorthand, FourSidedGroups) {
  static const Case kCases[] = {
      {"margin", "a b c", "3=a; 4=b; 5=c; 6=b"},
      {"margin", "1px", "3=1px; 4=1px; 5=1px; 6=1px"},
      {"MARGIN", "1px 2px", "3=1px; 4=2px; 5=1px; 6=2px"},
      {"padding", "1px 2px 3px 4px", "7=1px; 8=2px; 9=3px; 10=4px"},
      {"padding", "1px 2px 3px 4px 5px", "rejected"},
      {"padding", "", "rejected"},
      {"border-width", "thin thick", "11=thin; 12=thick; 13=thin; 14=thick"},
      {"border-style", "solid", "27=solid; 28=solid; 29=solid; 30=solid"},
      {"border-color", "red blue green yellow", "31=red; 32=blue; 33=green; 34=yellow"},
      {"inset", "auto", "21=auto; 22=auto; 23=auto; 24=auto"},
      {"margin", "inherit", "3=inherit; 4=inherit; 5=inherit; 6=inherit"},
      // Items are not judged here.
      {"margin", "bogus 1px", "3=bogus; 4=1px; 5=bogus; 6=1px"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, OneItemFeedsSidesSharedNode) {
  rt::GcVec* out = rt::gcvec_new().vec;
  cv::Cv* value = ct::parse("auto");
  ASSERT_TRUE(cascade::append_declaration(ct::chain("inset"), value, false, out).ok);
  ASSERT_EQ(rt::gcvec_length(out), 4u);
  cv::Cv* item = cascade::non_ws_at(value, 0);
  for (uint64_t i = 0; i < 4; ++i)
    EXPECT_EQ(rt::gcvec_read<cascade::Decl>(out, i)->value.get(), item);
}

TEST(CascadeShorthand, OverflowAndPlace) {
  static const Case kCases[] = {
      {"overflow", "hidden scroll", "39=hidden; 133=scroll"},
      {"overflow", "hidden", "39=hidden; 133=hidden"},
      {"overflow", "a b c", "rejected"},
      {"overflow", "", "rejected"},
      {"place-items", "center", "50=center; 90=center"},
      {"place-content", "start end", "52=start; 49=end"},
      {"place-self", "auto stretch", "51=auto; 91=stretch"},
      {"place-self", "a b c", "rejected"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, Flex) {
  static const Case kCases[] = {
      {"flex", "none", "45=0; 46=0; 26=none"},
      {"flex", "auto", "45=1; 46=1; 26=auto"},
      {"flex", "initial", "45=0; 46=1; 26=auto"},
      {"flex", "2", "45=2; 46=1; 26=0%"},
      {"flex", "2 3", "45=2; 46=3; 26=0%"},
      {"flex", "1 1 0", "45=1; 46=1; 26=0"},
      {"flex", "10px", "45=1; 46=1; 26=10px"},
      {"flex", "2 10px", "45=2; 46=1; 26=10px"},
      {"flex", "2 3 10px", "45=2; 46=3; 26=10px"},
      {"flex", "inherit", "45=1; 46=1; 26=inherit"},
      {"flex", "10px 2", "rejected"},
      {"flex", "1 2 3 4", "rejected"},
      {"flex", "", "rejected"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, FlexFlow) {
  static const Case kCases[] = {
      {"flex-flow", "wrap", "44=wrap"},
      {"flex-flow", "column bogus", "43=column"},
      {"flex-flow", "row-reverse wrap-reverse", "43=row-reverse; 44=wrap-reverse"},
      {"flex-flow", "wrap wrap", "44=wrap; 44=wrap"},
      {"flex-flow", "bogus", ""},
      {"flex-flow", "inherit", ""},
      {"flex-flow", "row wrap x", "rejected"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, BorderSides) {
  static const Case kCases[] = {
      {"border-top", "2px dashed", "11=2px; 27=dashed; 31=initial"},
      {"border-left", "red", "34=red; 14=medium; 30=initial"},
      {"border-right", "none", "28=none; 12=medium; 32=initial"},
      {"border-bottom", "thick #fff solid", "13=thick; 33=#fff; 29=solid"},
      {"border-top", "2px bogus", "11=2px"},
      {"border-top", "1px 2px", "11=1px; 11=2px; 27=initial; 31=initial"},
      {"border-top", "inherit", ""},
      {"border-top", "1px solid red blue", "rejected"},
      {"border-top", "", "rejected"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, Border) {
  static const Case kCases[] = {
      {"border", "solid",
       "27=solid; 28=solid; 29=solid; 30=solid; 11=medium; 12=medium; 13=medium; 14=medium; "
       "31=initial; 32=initial; 33=initial; 34=initial"},
      // currentcolor is no colour for the colour parser: the value is
      // incomplete, so no missing part is reset.
      {"border", "1px solid currentcolor",
       "11=1px; 12=1px; 13=1px; 14=1px; 27=solid; 28=solid; 29=solid; 30=solid"},
      {"border", "none",
       "27=none; 28=none; 29=none; 30=none; 11=medium; 12=medium; 13=medium; 14=medium; "
       "31=initial; 32=initial; 33=initial; 34=initial"},
      {"border", "1px solid red",
       "11=1px; 12=1px; 13=1px; 14=1px; 27=solid; 28=solid; 29=solid; 30=solid; "
       "31=red; 32=red; 33=red; 34=red"},
      {"border", "1px solid red blue", "rejected"},
      {"border", "inherit", ""},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, ImportantReachesEveryLonghand) {
  EXPECT_EQ(expand("border-top", "1px", true), "11=1px!; 27=initial!; 31=initial!");
  EXPECT_EQ(expand("margin-block", "1px", true), "3=1px!; 5=1px!");
  EXPECT_EQ(expand("flex", "none", true), "45=0!; 46=0!; 26=none!");
  EXPECT_EQ(expand("font", "12px serif", true),
            "69=normal!; 68=normal!; 2=12px!; 25=normal!; 67=serif!");
  EXPECT_EQ(expand("outline", "red", true), "119=initial!; 120=initial!; 121=red!");
  EXPECT_EQ(expand("border-radius", "1px", true), "54=1px!; 55=1px!; 56=1px!; 57=1px!");
}

TEST(CascadeShorthand, LogicalPairs) {
  static const Case kCases[] = {
      {"inset-inline", "1px 2px", "24=1px; 22=2px"},
      {"inset-block", "3px", "21=3px; 23=3px"},
      {"margin-inline", "auto bogus", "6=auto; 4=bogus"},
      {"padding-block", "inherit", "7=inherit; 9=inherit"},
      {"PADDING-INLINE", "1px 2px", "10=1px; 8=2px"},
      {"margin-block", "1px 2px 3px", "rejected"},
      {"padding-inline", "", "rejected"},
      {"border-block", "1px solid red", "rejected"},
      {"margin-inline-start", "5px", "6=5px"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, Font) {
  static const Case kCases[] = {
      {"font", "12px serif", "69=normal; 68=normal; 2=12px; 25=normal; 67=serif"},
      {"font", "italic bold 12px/30px Georgia, serif",
       "69=italic; 68=bold; 2=12px; 25=30px; 67=<Georgia, serif>"},
      {"font", "12px / 1.5 serif", "69=normal; 68=normal; 2=12px; 25=1.5; 67=serif"},
      {"font", "oblique 10deg 12px serif", "69=oblique; 68=normal; 2=12px; 25=normal; 67=serif"},
      {"font", "oblique 12px serif", "69=oblique; 68=normal; 2=12px; 25=normal; 67=serif"},
      {"font", "small-caps condensed 12px serif",
       "69=normal; 68=normal; 2=12px; 25=normal; 67=serif"},
      {"font", "normal normal normal normal 12px serif",
       "69=normal; 68=normal; 2=12px; 25=normal; 67=serif"},
      {"font", "normal normal normal normal bold 12px serif", "rejected"},
      {"font", "700 12px serif", "69=normal; 68=700; 2=12px; 25=normal; 67=serif"},
      {"font", "0 serif", "69=normal; 68=normal; 2=0; 25=normal; 67=serif"},
      {"font", "1200 12px serif", "rejected"},
      {"font", "large \"Times New Roman\", serif",
       "69=normal; 68=normal; 2=large; 25=normal; 67=<\"Times New Roman\", serif>"},
      {"font", "bold calc(1em + 2px) sans-serif",
       "69=normal; 68=bold; 2=calc(1em + 2px); 25=normal; 67=sans-serif"},
      {"font", "caption", "69=normal; 68=normal; 2=small; 25=normal; 67=sans-serif"},
      {"font", "STATUS-BAR", "69=normal; 68=normal; 2=small; 25=normal; 67=sans-serif"},
      {"font", "inherit", "69=inherit; 68=inherit; 2=inherit; 25=inherit; 67=inherit"},
      {"font", "inherit 12px serif", "rejected"},
      {"font", "12px", "rejected"},
      {"font", "12px /", "rejected"},
      {"font", "12px / serif", "rejected"},
      {"font", "12px serif 3", "rejected"},
      {"font", "bold italic bold 12px serif", "rejected"},
      {"font", "serif", "rejected"},
      {"font", "", "rejected"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, FontKeywordSharesOneListNode) {
  rt::GcVec* out = rt::gcvec_new().vec;
  ASSERT_TRUE(cascade::font_shorthand(ct::parse(" inherit "), false, out).ok);
  ASSERT_EQ(rt::gcvec_length(out), 5u);
  cv::Cv* first = rt::gcvec_read<cascade::Decl>(out, 0)->value;
  for (uint64_t i = 1; i < 5; ++i)
    EXPECT_EQ(rt::gcvec_read<cascade::Decl>(out, i)->value.get(), first);
}

TEST(CascadeShorthand, FontItemTests) {
  using namespace cascade;
  EXPECT_TRUE(font_size_token(non_ws_at(ct::parse("50%"), 0)));
  EXPECT_TRUE(font_size_token(non_ws_at(ct::parse("0.0"), 0)));
  EXPECT_FALSE(font_size_token(non_ws_at(ct::parse("3"), 0)));
  EXPECT_TRUE(font_size_token(non_ws_at(ct::parse("xxx-large"), 0)));
  EXPECT_TRUE(font_size_token(non_ws_at(ct::parse("Smaller"), 0)));
  EXPECT_FALSE(font_size_token(nullptr));
  EXPECT_TRUE(is_angle_token(non_ws_at(ct::parse("1TURN"), 0)));
  EXPECT_FALSE(is_angle_token(non_ws_at(ct::parse("1px"), 0)));
  EXPECT_TRUE(font_variant_or_width_word(non_ws_at(ct::parse("ultra-expanded"), 0)));
  EXPECT_FALSE(font_variant_or_width_word(non_ws_at(ct::parse("\"condensed\""), 0)));
  EXPECT_TRUE(font_system_keyword(non_ws_at(ct::parse("message-box"), 0)));
  EXPECT_FALSE(font_system_keyword(non_ws_at(ct::parse("messagebox"), 0)));
}

TEST(CascadeShorthand, Outline) {
  static const Case kCases[] = {
      {"outline", "2px dotted red", "119=2px; 120=dotted; 121=red"},
      {"outline", "dotted", "119=initial; 120=dotted; 121=initial"},
      {"outline", "auto", "119=initial; 120=auto; 121=initial"},
      {"outline", "invert", "119=initial; 120=initial; 121=invert"},
      {"outline", "currentcolor", "119=initial; 120=initial; 121=currentcolor"},
      {"outline", "hidden", "119=initial; 120=hidden; 121=initial"},
      {"outline", "red thick", "119=thick; 120=initial; 121=red"},
      {"outline", "solid dashed", "rejected"},
      {"outline", "1px solid red blue", "rejected"},
      {"outline", "1px 2px", "rejected"},
      {"outline", "inherit", "119=inherit; 120=inherit; 121=inherit"},
      {"outline", "inherit 2px", "rejected"},
      {"outline", "", "rejected"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, BorderRadius) {
  static const Case kCases[] = {
      {"border-radius", "1px 2px 3px", "54=1px; 55=2px; 56=3px; 57=2px"},
      {"border-radius", "10px / 20px",
       "54=<10px 20px>; 55=<10px 20px>; 56=<10px 20px>; 57=<10px 20px>"},
      {"border-radius", "1px 2px / 3px", "54=<1px 3px>; 55=<2px 3px>; 56=<1px 3px>; 57=<2px 3px>"},
      {"border-radius", "1px 2px 3px 4px / 5px 6px 7px 8px",
       "54=<1px 5px>; 55=<2px 6px>; 56=<3px 7px>; 57=<4px 8px>"},
      {"border-radius", "5px /", "54=5px; 55=5px; 56=5px; 57=5px"},
      {"border-radius", "1px / 2px / 3px",
       "54=<1px 2px>; 55=<1px 3px>; 56=<1px 2px>; 57=<1px 3px>"},
      {"border-radius", "1px 2px 3px 4px 5px", "rejected"},
      {"border-radius", "1px / 1px 2px 3px 4px 5px", "rejected"},
      {"border-radius", "/ 1px", "rejected"},
      {"border-radius", "", "rejected"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, GradientNames) {
  using cascade::is_gradient_function;
  EXPECT_TRUE(is_gradient_function(cascade::non_ws_at(ct::parse("Linear-Gradient(red, blue)"), 0)));
  EXPECT_TRUE(
      is_gradient_function(cascade::non_ws_at(ct::parse("repeating-conic-gradient(red)"), 0)));
  EXPECT_FALSE(
      is_gradient_function(cascade::non_ws_at(ct::parse("-webkit-linear-gradient(red)"), 0)));
  EXPECT_FALSE(is_gradient_function(cascade::non_ws_at(ct::parse("image-set(\"a\" 1x)"), 0)));
}

TEST(CascadeShorthand, All) {
  std::string unset = expand("all", "unset");
  rt::GcVec* out = rt::gcvec_new().vec;
  ASSERT_TRUE(cascade::append_declaration(ct::chain("all"), ct::parse("unset"), false, out).ok);
  ASSERT_EQ(rt::gcvec_length(out), 143u);
  for (uint32_t id = 0; id < 143; ++id) {
    const cascade::Decl* d = rt::gcvec_read<cascade::Decl>(out, id);
    EXPECT_EQ(d->prop, id);
    EXPECT_EQ(ct::show(d->value), cascade::property_inherited(id) ? "inherit" : "initial") << id;
  }
  out = rt::gcvec_new().vec;
  cv::Cv* value = ct::parse("revert");
  ASSERT_TRUE(cascade::append_declaration(ct::chain("ALL"), value, true, out).ok);
  ASSERT_EQ(rt::gcvec_length(out), 143u);
  EXPECT_EQ(rt::gcvec_read<cascade::Decl>(out, 94)->value.get(), cascade::non_ws_at(value, 0));
  EXPECT_EQ(rt::gcvec_read<cascade::Decl>(out, 142)->flags, 1u);
  EXPECT_EQ(expand("all", "red"), "rejected");
  EXPECT_EQ(expand("all", "inherit initial"), "rejected");
  EXPECT_EQ(expand("all", ""), "rejected");
}

TEST(CascadeShorthand, Background) {
  static const Case kCases[] = {
      {"background", "inherit", "53=inherit; 61=inherit"},
      {"background", "red", "53=transparent; 53=red"},
      {"background", "", "53=transparent"},
      {"Background", "currentcolor", "53=transparent; 53=currentcolor"},
      {"background", "url(a.png), url(b.png)", "53=transparent; 61=url(a.png)"},
      {"background", "center / cover no-repeat",
       "53=transparent; 111=no-repeat; 110=center; 109=cover"},
      {"background", "url(a.png) left top / 10px 20px repeat-x #fff",
       "53=transparent; 111=repeat-x; 53=#fff; 61=url(a.png); 110=<lefttop>; 109=<10px20px>"},
      {"background", "linear-gradient(red, blue), radial-gradient(red, blue)",
       "53=transparent; 61=<linear-gradient(red, blue),radial-gradient(red, blue)>; 110=,"},
      {"background", "none", "53=transparent; 110=none"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, ContainerGapSpacing) {
  static const Case kCases[] = {
      {"container", "a / size", "135=a; 134=size"},
      {"container", "a b", "135=a"},
      {"container", "a b / inline-size", "135=a; 134=inline-size"},
      {"container", "a /", "135=a"},
      {"container", "/ size", "rejected"},
      {"container", "", "rejected"},
      {"gap", "1px", "88=1px; 89=1px"},
      {"grid-gap", "1px 2px", "88=1px; 89=2px"},
      {"gap", "1px 2px 3px", "rejected"},
      {"border-spacing", "2px 3px", "94=2px; 95=3px"},
      {"border-spacing", "2px", "94=2px; 95=2px"},
      {"border-spacing", "", "rejected"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, GridFamily) {
  static const Case kCases[] = {
      {"grid-row", "1 / 3", "86=1; 87=3"},
      {"grid-row", "a", "86=a; 87=a"},
      {"grid-row", "2", "86=2; 87=auto"},
      {"grid-row", "1 / 2 / 3", "rejected"},
      {"grid-column", "span 2 / 4", "84=<span2>; 85=4"},
      {"grid-area", "a / b", "86=a; 84=b; 87=a; 85=b"},
      {"grid-area", "1 / a", "86=1; 84=a; 87=auto; 85=a"},
      {"grid-area", "a / b / c / d / e", "rejected"},
      {"grid-template", "none", "79=none; 78=none; 80=none"},
      {"grid-template", "/ 10px", "78=10px; 79=none; 80=none"},
      {"grid-template", "10px /", "rejected"},
      {"grid-template", "\"x\" [b] \"y\"", "78=none; 79=<auto[b]auto>; 80=<\"x\"\"y\">"},
      {"grid", "100px / 1fr 2fr", "78=<1fr2fr>; 79=100px; 80=none"},
      {"grid", "auto-flow / 1fr", "rejected"},
  };
  run_table(kCases, std::size(kCases));
}

TEST(CascadeShorthand, UnknownNamesAreDropped) {
  static const Case kCases[] = {
      {"colour", "red", "rejected"},
      {"border-inline", "1px solid", "rejected"},
      {"margin ", "1px", "rejected"},
      {"", "1px", "rejected"},
  };
  run_table(kCases, std::size(kCases));
}

}  // namespace
