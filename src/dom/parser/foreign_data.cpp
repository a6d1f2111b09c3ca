// The word lists of the SVG and MathML name adjustments.
#include "dom/parser/foreign_data.h"

#include <cstring>

namespace foreign_data {

namespace {

// The tree-construction name tables of the WHATWG HTML standard, lowercase
// name first, then the name as SVG and MathML spell it.
constexpr char kSvgTags[] =
    "altglyph altGlyph altglyphdef altGlyphDef altglyphitem altGlyphItem "
    "animatecolor animateColor animatemotion animateMotion animatetransform "
    "animateTransform clippath clipPath feblend feBlend fecolormatrix "
    "feColorMatrix fecomponenttransfer feComponentTransfer fecomposite "
    "feComposite feconvolvematrix feConvolveMatrix fediffuselighting "
    "feDiffuseLighting fedisplacementmap feDisplacementMap fedistantlight "
    "feDistantLight fedropshadow feDropShadow feflood feFlood fefunca "
    "feFuncA fefuncb feFuncB fefuncg feFuncG fefuncr feFuncR fegaussianblur "
    "feGaussianBlur feimage feImage femerge feMerge femergenode feMergeNode "
    "femorphology feMorphology feoffset feOffset fepointlight fePointLight "
    "fespecularlighting feSpecularLighting fespotlight feSpotLight fetile "
    "feTile feturbulence feTurbulence foreignobject foreignObject glyphref "
    "glyphRef lineargradient linearGradient radialgradient radialGradient "
    "textpath textPath";

constexpr char kSvgAttrs[] =
    "attributename attributeName attributetype attributeType basefrequency "
    "baseFrequency baseprofile baseProfile calcmode calcMode clippathunits "
    "clipPathUnits diffuseconstant diffuseConstant edgemode edgeMode "
    "filterunits filterUnits glyphref glyphRef gradienttransform "
    "gradientTransform gradientunits gradientUnits kernelmatrix kernelMatrix "
    "kernelunitlength kernelUnitLength keypoints keyPoints keysplines "
    "keySplines keytimes keyTimes lengthadjust lengthAdjust "
    "limitingconeangle limitingConeAngle markerheight markerHeight "
    "markerunits markerUnits markerwidth markerWidth maskcontentunits "
    "maskContentUnits maskunits maskUnits numoctaves numOctaves pathlength "
    "pathLength patterncontentunits patternContentUnits patterntransform "
    "patternTransform patternunits patternUnits pointsatx pointsAtX "
    "pointsaty pointsAtY pointsatz pointsAtZ preservealpha preserveAlpha "
    "preserveaspectratio preserveAspectRatio primitiveunits primitiveUnits "
    "refx refX refy refY repeatcount repeatCount repeatdur repeatDur "
    "requiredextensions requiredExtensions requiredfeatures requiredFeatures "
    "specularconstant specularConstant specularexponent specularExponent "
    "spreadmethod spreadMethod startoffset startOffset stddeviation "
    "stdDeviation stitchtiles stitchTiles surfacescale surfaceScale "
    "systemlanguage systemLanguage tablevalues tableValues targetx targetX "
    "targety targetY textlength textLength viewbox viewBox viewtarget "
    "viewTarget xchannelselector xChannelSelector ychannelselector "
    "yChannelSelector zoomandpan zoomAndPan";

constexpr char kMathAttrs[] = "definitionurl definitionURL";

constexpr char kForeignAttrs[] =
    "xlink:actuate xlink actuate 4 xlink:arcrole xlink arcrole 4 "
    "xlink:href xlink href 4 xlink:role xlink role 4 xlink:show xlink show 4 "
    "xlink:title xlink title 4 xlink:type xlink type 4 xml:lang xml lang 5 "
    "xml:space xml space 5 xmlns - xmlns 6 xmlns:xlink xmlns xlink 6";

constexpr char kExtras[] =
    "sub sup var span encoding color face size definitionurl text/html "
    "application/xhtml+xml mglyph malignmark";

void append(mem::MemBuf* out, const char* text) {
  mem::buf_push_bytes(out, text, std::strlen(text));
}

}  // namespace

void svg_tag_bytes(mem::MemBuf* out) { append(out, kSvgTags); }
void svg_attr_bytes(mem::MemBuf* out) { append(out, kSvgAttrs); }
void math_attr_bytes(mem::MemBuf* out) { append(out, kMathAttrs); }
void foreign_attr_bytes(mem::MemBuf* out) { append(out, kForeignAttrs); }
void extra_bytes(mem::MemBuf* out) { append(out, kExtras); }

}  // namespace foreign_data
