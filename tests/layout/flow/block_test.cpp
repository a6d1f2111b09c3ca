// Block layout over fixture pages: margin collapsing between siblings,
// through a parent's top and bottom and through empty blocks, clearance,
// floats left and right, block formatting context roots beside floats,
// box-sizing, min/max sizes, auto margins and aspect-ratio. The expected
// border boxes (page coordinates) were taken from headless Chromium 156
// laying out the same pages with the Ahem font at an 800 px viewport.
#include <gtest/gtest.h>

#include "support/flow_fixture.h"

namespace {

const flowtest::GeometryCase kBlockCases[] = {
    {"siblings", "<div id=a></div><div id=b></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#a{height:10px;margin-bottom:20px}#b{height:10px;margin-top:-5px}",
     800, "a:0,0,800,10 b:0,25,800,10"},
    {"negatives", "<div id=a></div><div id=b></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#a{height:10px;margin-bottom:-10px}#b{height:10px;margin-top:-4px}",
     800, "a:0,0,800,10 b:0,0,800,10"},
    {"parent_first", "<div id=p><div id=c></div></div><div id=n></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#p{margin-top:10px}#c{margin-top:30px;height:10px}#n{height:5px}",
     800, "p:0,30,800,10 c:0,30,800,10 n:0,40,800,5"},
    {"parent_border", "<div id=p><div id=c></div></div>",
     "body{margin:0;font:20px/1 Ahem}#p{margin-top:10px;border-top:1px "
     "solid}#c{margin-top:30px;height:10px}",
     800, "p:0,10,800,41 c:0,41,800,10"},
    {"last_child", "<div id=p><div id=c></div></div><div id=n></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#c{height:10px;margin-bottom:25px}#n{height:5px;margin-top:10px}",
     800, "p:0,0,800,10 c:0,0,800,10 n:0,35,800,5"},
    {"fixed_height", "<div id=p><div id=c></div></div><div id=n></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#p{height:50px}#c{height:10px;margin-bottom:25px}#n{height:5px;margin-top:10px}",
     800, "p:0,0,800,50 c:0,0,800,10 n:0,60,800,5"},
    {"empty_through", "<p id=a></p><div id=e></div><p id=b></p>",
     "body{margin:0;font:20px/1 Ahem}#a{margin:20px 0;height:10px}#e{margin:30px 0}#b{margin:15px "
     "0;height:10px}",
     800, "a:0,20,800,10 e:0,60,800,0 b:0,60,800,10"},
    {"clear_both", "<div id=f></div><div id=c></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#f{float:left;width:100px;height:50px}#c{clear:both;margin-top:20px;height:10px}",
     800, "f:0,0,100,50 c:0,50,800,10"},
    {"clear_margin", "<div id=f></div><div id=c></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#f{float:left;width:100px;height:50px}#c{clear:both;margin-top:80px;height:10px}",
     800, "f:0,0,100,50 c:0,50,800,10"},
    {"bfc_beside", "<div id=w><div id=f></div><div id=r></div></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#w{width:500px}#f{float:left;width:200px;height:100px}#r{overflow:hidden;height:20px}",
     800, "w:0,0,500,20 f:0,0,200,100 r:200,0,300,20"},
    {"bfc_below", "<div id=w><div id=f></div><div id=r></div></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#w{width:500px}#f{float:left;width:200px;height:100px}#r{overflow:hidden;height:20px;"
     "width:400px}",
     800, "w:0,0,500,120 f:0,0,200,100 r:0,100,400,20"},
    {"float_wide", "<div id=w><div id=f></div><div id=g></div></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#w{width:500px}#f{float:left;width:600px;height:10px}#g{float:right;width:100px;height:"
     "10px}",
     800, "w:0,0,500,0 f:0,0,600,10 g:400,10,100,10"},
    {"floats_lr", "<div id=w><div id=f></div><div id=g></div><div id=h></div></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#w{width:500px}#f{float:left;width:100px;height:30px;margin:5px}#g{float:right;width:"
     "100px;height:10px}#h{float:left;width:350px;height:10px}",
     800, "w:0,0,500,0 f:5,5,100,30 g:400,0,100,10 h:110,10,350,10"},
    {"sizing", "<div id=a></div><div id=b></div><div id=c></div><div id=d></div><div id=e></div>",
     "body{margin:0;font:20px/1 Ahem}#a{width:100px;padding:10px;border:5px "
     "solid;box-sizing:border-box;height:50px}#b{width:100px;padding:10px;border:5px "
     "solid;height:50px}#c{width:300px;max-width:200px;min-width:250px;height:5px}#d{width:200px;"
     "margin:0 auto;height:5px}#e{width:10px;padding:20px;box-sizing:border-box;height:5px}",
     800, "a:0,0,100,50 b:0,50,130,80 c:0,130,250,5 d:300,135,200,5 e:0,140,40,40"},
    {"text_lines", "<div id=w><p id=p>xxx xx xxxx x</p></div>",
     "body{margin:0;font:20px/1 Ahem} p{margin:0}#w{width:100px}", 800,
     "w:0,0,100,80 p:0,0,100,80"},
    {"aspect", "<div id=a></div><div id=b></div>",
     "body{margin:0;font:20px/1 "
     "Ahem}#a{width:300px;aspect-ratio:2}#b{width:300px;aspect-ratio:2;padding:10px;box-sizing:"
     "border-box}",
     800, "a:0,0,300,150 b:0,150,300,150"},
    {"pct_height", "<div id=a>x</div>", "body{margin:0;font:20px/1 Ahem}#a{height:50%}", 800,
     "a:0,0,800,20"},
};

TEST(BlockLayout, FixturePagesMatchTheReferenceGeometry) {
  NEED_AHEM();
  flowtest::run_cases(kBlockCases, sizeof kBlockCases / sizeof kBlockCases[0]);
}

}  // namespace
