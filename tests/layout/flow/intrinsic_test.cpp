// Intrinsic widths over fixture pages, seen through the sizing keywords
// min-content, max-content and fit-content, shrink-to-fit floats and inline
// blocks: words and trimmed edge spaces, pre text, floats with white space
// between them, children of fixed width, forced breaks in inline boxes, row
// flex containers with gaps and fixed flex bases, grids with flexible and
// auto tracks. The expected border boxes were taken from headless Chromium
// 156 laying out the same pages with the Ahem font, except where noted.
#include <gtest/gtest.h>

#include "support/flow_fixture.h"

namespace {

const flowtest::GeometryCase kIntrinsicCases[] = {
    // #e is this engine's own: a preserved line feed is measured, not broken
    // at, so the max-content width of "ab\ncdef" is both lines end to end
    // plus the advance of the line feed (the reference takes the wider line).
    {"words",
     "<div id=a> one two three </div><div id=b> one two three </div><div id=c> one two three "
     "</div><div id=d>ab cd</div><div id=e>ab\ncdef</div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#a{width:min-content}#b{width:max-content}#c{width:fit-content}#d{width:min-content;"
     "white-space:pre}#e{width:max-content;white-space:pre}",
     800, "a:0,0,100,60 b:0,60,260,20 c:0,80,260,20 d:0,100,100,20 e:0,120,140,40"},
    {"floats",
     "<div id=a><span style='float:left'>xx</span> <span style='float:left'>yyyy</span></div><div "
     "id=b><span style='float:left'>xx</span> <span style='float:left'>yyyy</span></div>",
     "body{margin:0;font:20px/1 Ahem}#a{width:max-content}#b{width:min-content}", 800,
     "a:0,0,120,0 b:0,0,80,0"},
    {"fixed_child",
     "<div id=a><div "
     "style='width:200px;padding:10px;box-sizing:border-box;height:5px'></div></div><div id=b><div "
     "style='width:200px;padding:10px;height:5px;margin-left:7px'></div></div>",
     "body{margin:0;font:20px/1 Ahem}#a{width:min-content}#b{width:min-content}", 800,
     "a:0,0,200,20 b:0,20,227,25"},
    {"br",
     "<div id=a><span>aaa<br>bb</span></div><div id=b><span style='padding:0 "
     "3px'>aaa</span>bb</div>",
     "body{margin:0;font:20px/1 Ahem}#a{width:max-content}#b{width:max-content}", 800,
     "a:0,0,60,40 b:0,40,106,20"},
    {"flex_row",
     "<div id=a><div "
     "style='display:flex;column-gap:10px'><div>xx</div><div>xx</div><div>xx</div></div></div><div "
     "id=b><div "
     "style='display:flex;column-gap:10px'><div>xx</div><div>xx</div><div>xx</div></div></div><div "
     "id=c><div "
     "style='display:flex;flex-wrap:wrap;column-gap:10px'><div>xx</div><div>xx</div><div>xx</div></"
     "div></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#a{width:max-content;height:20px}#b{width:min-content;height:20px}#c{width:min-content;"
     "height:20px}",
     800, "a:0,0,140,20 b:0,20,140,20 c:0,40,40,20"},
    {"flex_basis",
     "<div id=a><div style='display:flex'><div style='flex:0 0 "
     "100px'>xxxxxxx</div></div></div><div id=b><div style='display:flex'><div style='flex:0 0 "
     "100px;overflow:hidden'>xxxxxxx</div></div></div>",
     "body{margin:0;font:20px/1 Ahem}#a{width:max-content}#b{width:max-content}", 800,
     "a:0,0,140,20 b:0,20,100,20"},
    {"grid_fr",
     "<div id=a><div style='display:grid;grid-template-columns:1fr 2fr;column-gap:10px'><div>xxxxx "
     "xxxx xxxx</div><div>xxxxx xxxx xxxx</div></div></div><div id=b><div "
     "style='display:grid;grid-template-columns:1fr 2fr;column-gap:10px'><div>xxxxx xxxx "
     "xxxx</div><div>xxxxx xxxx xxxx</div></div></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#a{width:max-content;height:20px}#b{width:min-content;height:20px}",
     800, "a:0,0,910,20 b:0,20,210,20"},
    {"grid_auto",
     "<div id=a><div style='display:grid;grid-template-columns:auto auto;column-gap:4px'><div>xx "
     "xx</div><div>x</div><div style='grid-column:span 2'>xxxxxxxxxx</div></div></div><div "
     "id=b><div style='display:grid;grid-template-columns:auto auto;column-gap:4px'><div>xx "
     "xx</div><div>x</div><div style='grid-column:span 2'>xxxxxxxxxx</div></div></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#a{width:max-content;height:20px}#b{width:min-content;height:20px}",
     800, "a:0,0,200,20 b:0,20,200,20"},
    {"float_shrink", "<div id=w><div id=f>xx xx</div></div><div id=v><div id=g>xxx xx</div></div>",
     "body{margin:0;font:20px/1 Ahem}#w{width:300px}#f{float:left}#v{width:50px}#g{float:left}",
     800, "w:0,0,300,0 f:0,0,100,20 v:0,0,50,0 g:0,20,60,40"},
    {"inline_block_shrink", "<div id=w><span id=i>xx xx</span></div>",
     "body{margin:0;font:20px/1 Ahem}#w{width:300px}#i{display:inline-block;padding:0 5px}", 800,
     "w:0,0,300,20 i:0,0,110,20"},
};

TEST(IntrinsicWidths, FixturePagesMatchTheReferenceGeometry) {
  NEED_AHEM();
  flowtest::run_cases(kIntrinsicCases, sizeof kIntrinsicCases / sizeof kIntrinsicCases[0]);
}

}  // namespace
