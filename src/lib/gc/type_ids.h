// Record type ids of the collected heap. Ids are fixed here, in one list,
// so that two modules never pick the same number. Ids 1..511 are valid;
// 0 marks a free block.
#pragma once

#include <cstdint>

namespace gc {

enum TypeId : uint32_t {
  kTypeFree = 0,
  // Display lists.
  kTypeCmd = 1,
  kTypeDisplayList = 2,
  // Style declarations and cascade.
  kTypeVarMap = 3,
  kTypeRB = 5,
  kTypeRIndex = 6,
  kTypeRule = 7,
  kTypeCQ = 12,
  // Box tree.
  kTypeBox = 18,
  kTypeBoxXf = 19,
  kTypeIfcMemo = 20,
  kTypeGSize = 21,
  kTypeTextRun = 22,
  kTypeItem = 23,
  kTypeFrag = 24,
  kTypePaintOp = 25,
  kTypePaintCtx = 26,
  // Grid values.
  kTypeTrack = 85,
  kTypeLineName = 86,
  kTypeTrackList = 87,
  kTypeArea = 88,
  kTypeAreaMap = 89,
  kTypeGridPlace = 90,
  // Flex, grid and table layout records.
  kTypeFlexItem = 91,
  kTypeFlexLine = 92,
  kTypeGTrack = 115,
  kTypeGridItem = 116,
  kTypeGrid = 117,
  kTypeTCell = 118,
  kTypeTCol = 119,
  kTypeTRow = 120,
  kTypeTable = 121,
  kTypeGcVec = 124,

  // Runtime records (ids of our choice).
  kTypeGcSlots = 4,
  kTypeGcMap = 8,
  kTypeStr = 9,  // collected byte string

  // DOM tree (node kinds descend from kTypeNode).
  kTypeNode = 10,
  kTypeElem = 11,
  kTypeText = 13,
  kTypeCdata = 14,
  kTypeComment = 15,
  kTypePi = 16,
  kTypeDoctype = 17,
  kTypeDocument = 48,
  kTypeFragment = 68,
  kTypeAttr = 69,
  kTypeChain = 70,
  kTypeStrand = 71,
  kTypeWTok = 72,
  kTypeWCache = 73,
  kTypeTwCache = 74,
  // CSS syntax.
  kTypeCv = 75,
  // Selectors.
  kTypeSim = 76,
  kTypeCpd = 77,
  kTypeSel = 78,
  kTypeScopeRule = 79,
  // Style declarations.
  kTypeDecl = 80,
  kTypeStyle = 81,
  kTypeAnimDecls = 82,
  kTypeTxSide = 83,
  kTypeFltSide = 84,

  // Ranges for records that a module adds later and that have no fixed id
  // yet: each module takes the next free id of its own range.
  kTypeRangeDom = 130,      // 130..149 DOM tree and HTML parse
  kTypeRangeCss = 150,      // 150..169 CSS syntax
  kTypeRangeSelect = 170,   // 170..189 selectors
  kTypeRangeStyle = 190,    // 190..209 style declarations
  kTypeRangeCascade = 210,  // 210..229 cascade
  kTypeRangeValues = 230,   // 230..249 CSS values
  kTypeForm = 230,          // basic shape (clip-path, legacy clip)
  kTypeRangeBox = 250,      // 250..269 box tree

  // Font selection and font files: 270..289.
  kTypeRangeFont = 270,

  // Block and inline layout: 290..309.
  kTypeRangeFlow = 290,
  kTypeGridStandin = 290,      // stand-in grid of the grid layout (layout/flow)
  kTypeGridItemStandin = 291,  // its placed item

  // Flex, grid and table layout: 310..329.
  kTypeRangeFlexGridTable = 310,

  // Pixel surface, rasterisers and glyph cache: 330..349.
  kTypeRangeRaster = 330,

  // Display lists and painter: 350..369.
  kTypeRangePaint = 350,

  // Page pipeline: 370..389.
  kTypeRangePipeline = 370,
  kTypeKeySetStandin = 370,  // stand-in keyframe set (browser/pipeline)
  kTypeEngineStandin = 371,  // stand-in animation engine (browser/pipeline)

  // Page host: 390..409.
  kTypeRangeHost = 390,

  // Application shell and window backend: 410..429.
  kTypeRangeShell = 410,

  // URL, HTTP/2 and WebSocket framing: 430..449.
  kTypeRangeNetFrame = 430,

  // DNS and cryptography: 450..469.
  kTypeRangeDnsCrypto = 450,

  // TLS and the HTTP client: 470..489.
  kTypeRangeTlsHttp = 470,

  kTypeRangeTest = 500,  // 500..511 records made only by tests

  kTypeLimit = 512,
};

}  // namespace gc
