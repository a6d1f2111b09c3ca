// The box tree's records: Box, the node of the tree that construction builds
// from the DOM and the computed styles and that layout, the stamps, paint
// order and painting read and fill, and its companions BoxXf (accumulated
// transform), IfcMemo (inline-layout memo), GSize (grid track size), TextRun
// (text placed on a line), Item (inline-layout item, pooled) and Frag
// (fragment rectangle); their constructors, the child list, the span word,
// the transform entries, the item pool and collapsing-margin pairs.
//
// The module is split over several files sharing namespace box: box.cpp
// (records), box_scroll (scroll offsets of inner scroll containers),
// box_stamp (opacity, transform, clip and font stamps, geometry reset),
// box_font (font requests, metric wrappers, line heights), box_length
// (length resolution, classification, float context) and box_replaced
// (replaced and form-control sizes).
//
// Geometry is in CSS pixels, page coordinates (x right, y down). Everything
// here runs on the main thread; nothing is locked.
#pragma once

#include <cstdint>

#include "dom/node/node.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"

namespace cascade {
struct Style;
}

namespace box {

using cascade::Style;
using node::Node;
template <typename T>
using Result = node::Result<T>;

struct BoxXf;
struct IfcMemo;

// Box kinds. Kind 6 is never made.
enum Kind : int32_t {
  kBlock = 0,
  kInline = 1,
  kTextBox = 2,
  kAtomic = 3,
  kAnonBlock = 4,
  kFlex = 5,
  kGrid = 7,
  kTable = 8,
};

// Flag word bits.
enum Flag : uint32_t {
  kFlagAbs = 0x1,               // position absolute or fixed: out of flow
  kFlagFloat = 0x2,             // floated
  kFlagBfc = 0x4,               // establishes a block formatting context
  kFlagReplaced = 0x8,          // natural-size fields are valid
  kFlagBlockKids = 0x10,        // children laid out as blocks (else lines)
  kFlagCollapseThrough = 0x20,  // margins collapse through the box
  kFlagPlaced = 0x40,           // placed by the out-of-flow or tree pass
  kFlagItem = 0x100,            // flex or grid item
  kFlagStaticVp = 0x200,        // static position converted to the viewport
  kFlagFlexBox = 0x400,         // display flex or inline-flex
  kFlagHeightDep = 0x800,       // a child depends on this box's height
  kFlagBr = 0x1000,             // line-break box
  kFlagRatioOnly = 0x2000,      // replaced with a natural ratio only
  kFlagGridBox = 0x4000,        // display grid or inline-grid
  kFlagGridItem = 0x8000,       // grid item
  kFlagTableBox = 0x10000,      // table box (also anonymous tables)
  kFlagFieldMeasure = 0x20000,  // natural_width holds a character count
  kFlagWidget = 0x40000,        // form widget
  kFlagBgImage = 0x80000,       // image holds the first background image
  kFlagContentSized = 0x100000, // size taken from the content
  kFlagBefore = 0x200000,       // generated ::before box
  kFlagAfter = 0x400000,        // generated ::after box
  kFlagGenerated = 0x600000,    // either generated mark
  kFlagDeferText = 0x800000,    // text painted by a deferred operation
  kFlagInFixed = 0x1000000,     // inside a position: fixed subtree
  kFlagInputText = 0x2000000,   // input that shows editable or label text
  kFlagButton = 0x4000000,      // button element
  kFlagTextEntry = 0x8000000,   // text-entry input (width from the font)
  kFlagTextarea = 0x10000000,   // textarea
  kFlagSelect = 0x20000000,     // select element
  kFlagTurnedBlock = 0x40000000,// inline element box that became a block
  kFlagSvg = 0x80000000,        // svg element
};

// One node of the box tree.
struct Box {
  gc::Field<Style> style;         // computed style (anonymous boxes: style_anonymous)
  gc::Field<Node> node;           // generating DOM node; null for anonymous and generated boxes
  gc::Field<rt::GcVec> kids;      // child boxes in tree order
  gc::Field<rt::GcVec> lines;     // line fragments (Frag) of the box's inline content
  gc::Field<rt::GcVec> frags;     // own fragments of an inline box split over lines
  gc::Field<rt::GcVec> prev_frags;// fragments of the previous inline layout (kept for its memo)
  double x, y, w, h;              // border box
  double margin_top, margin_right, margin_bottom, margin_left;
  double border_top, border_right, border_bottom, border_left;
  double padding_top, padding_right, padding_bottom, padding_left;
  double baseline;                // first baseline from the border-box top, 0 = none
  double min_content, max_content;// cached intrinsic widths (valid while widths_ok)
  double static_x, static_y;      // static position of an out-of-flow box
  double rel_dx, rel_dy;          // relative-positioning offset
  double mtop_pos, mtop_neg;      // collapsed top margin pair
  double mlead_pos, mlead_neg;    // own top margin joined with the first child's
  double mbot_pos, mbot_neg;      // collapsed bottom margin pair
  uint64_t fonts;                 // font-set handle (not traced)
  gc::Field<rt::GcVec> runs;      // TextRuns placed on this box's lines
  gc::Field<rt::GcVec> grid_cols; // GSize column tracks of a grid container
  gc::Field<rt::GcVec> grid_rows; // GSize row tracks
  gc::Field<rt::GcVec> flex_items;// FlexItem list of a flex container, kept between layouts
  gc::Field<rt::GcVec> flex_lines;// FlexLine list of a flex container, kept between layouts
  double alpha;                   // effective opacity 0..1
  double clip_x0, clip_y0, clip_x1, clip_y1;                  // own clip
  double kid_clip_x0, kid_clip_y0, kid_clip_x1, kid_clip_y1;  // content clip
  uint64_t image;                 // decoded-image handle (not traced)
  uint64_t mask_image;            // decoded mask-image handle (not traced)
  gc::Field<node::Text> form_text;// text a form control shows
  int32_t placeholder_mark;       // 1 when form_text is the placeholder
  uint32_t placeholder_colour;    // 0xAARRGGBB, 0 = default
  double natural_width, natural_height, natural_ratio;
  gc::Field<BoxXf> xf;            // accumulated page-space transform; null = identity
  int32_t has_xf;                 // 1 when xf is to be consulted
  int32_t kind;                   // Kind
  uint32_t flags;                 // Flag bits
  int32_t widths_ok;              // 1 while min_content/max_content are valid
  uint32_t span;                  // colspan << 16 | rowspan (cells); cols << 16 | rows (textarea)
  int32_t clamp_runs;             // line clamping: runs painted, 0 = not clamped
  double clamp_x;                 // line clamping: ellipsis offset
  double corner_clip;             // inherited rounded clip: mask * 1e6 + radius
  double scroll_y;                // scroll offset applied to the content
  gc::Field<IfcMemo> ifc_memo;    // inline-layout memo
};

// 2D affine matrix mapping (x, y) to (a x + c y + e, b x + d y + f).
struct BoxXf {
  double a, b, c, d, e, f;
};

// What inline layout keeps of a box's last inline layout.
struct IfcMemo {
  uint64_t key;
  uint64_t in0, in1, in2;
  int32_t valid;
  double out0, out1;
  double baseline;
  gc::Field<rt::GcVec> saved0;  // saved line fragments
  gc::Field<rt::GcVec> saved1;  // saved text runs
  gc::Field<rt::GcVec> saved2;  // fragments of the inline boxes inside
  gc::Field<rt::GcVec> saved3;
};

// One resolved grid track size.
struct GSize {
  double size;
};

// A run of text placed on a line.
struct TextRun {
  gc::Field<Box> box;
  gc::Field<Style> style;
  double x, y, w;
  int32_t start, end;  // code-point range, end exclusive
};

// One unit of inline layout.
struct Item {
  gc::Field<Style> style;
  gc::Field<Box> box;
  double w;
  int32_t end;
  int32_t kind;
  int32_t start;
};

// A fragment rectangle in page coordinates.
struct Frag {
  gc::Field<Box> box;
  double x, y, w, h;
};

// A collapsing-margin pair: largest non-negative and most negative margin.
struct MarginPair {
  double pos;
  double neg;
};

// ---- Constructors (status 0 ok, 1 out of memory; no record on failure) ----
Result<Box> box_new(int32_t kind, Style* style, Node* node);
uint64_t box_alloc_n();
Result<BoxXf> boxxf_new();
Result<IfcMemo> ifc_memo_new(uint64_t key, double out0, double out1, double baseline);
Result<GSize> gsize_new(double size);
Result<TextRun> textrun_new(Box* b, Style* style);
Result<Frag> frag_new(Box* b);
Result<Item> item_new(int32_t kind, Style* style, Box* b);
Result<Item> item_alloc(int32_t kind, Style* style, Box* b);

// ---- Child list ----
uint32_t box_add(Box* parent, Box* child);
uint64_t box_kids(const Box* b);
Box* box_kid(const Box* b, uint64_t i);

// ---- Span word and transform entries ----
uint32_t box_colspan(const Box* b);
uint32_t box_rowspan(const Box* b);
void box_set_span(Box* b, uint64_t cols, uint64_t rows);
double box_tm(const Box* b, uint32_t index);

// ---- Item pool ----
uint64_t item_pool_top();
void item_pool_release(uint64_t mark);

// ---- Margin pairs ----
MarginPair margin_empty();
MarginPair margin_add(MarginPair p, double m);
MarginPair margin_join(MarginPair a, MarginPair b);
double margin_value(MarginPair p);
double fmax2(double a, double b);
double fmin2(double a, double b);

}  // namespace box
