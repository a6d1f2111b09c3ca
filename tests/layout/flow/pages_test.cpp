// Fixture pages laid out as whole documents: positioned boxes, flex
// containers, grids and tables. The expected border boxes were taken from
// headless Chromium laying out the same pages with the Ahem font (generated
// by tools/layout_reference.py into pages/*.inc); pages/*_rules.inc hold the
// cases whose expected numbers follow this engine's own rules where they
// differ from Chromium's, each with its reason.
#include <gtest/gtest.h>

#include "support/doc_fixture.h"

namespace {

const doctest::Case kPositioned[] = {
#include "layout/flow/pages/positioned.inc"
};
const doctest::Case kFlex[] = {
#include "layout/flow/pages/flex.inc"
};
const doctest::Case kGrid[] = {
#include "layout/flow/pages/grid.inc"
};
const doctest::Case kTable[] = {
#include "layout/flow/pages/table.inc"
};
const doctest::Case kRules[] = {
#include "layout/flow/pages/rules.inc"
};

TEST(DocumentPages, PositionedBoxes) {
  NEED_AHEM();
  doctest::run_cases(kPositioned, sizeof kPositioned / sizeof kPositioned[0]);
}

TEST(DocumentPages, FlexContainers) {
  NEED_AHEM();
  doctest::run_cases(kFlex, sizeof kFlex / sizeof kFlex[0]);
}

TEST(DocumentPages, Grids) {
  NEED_AHEM();
  doctest::run_cases(kGrid, sizeof kGrid / sizeof kGrid[0]);
}

TEST(DocumentPages, Tables) {
  NEED_AHEM();
  doctest::run_cases(kTable, sizeof kTable / sizeof kTable[0]);
}

TEST(DocumentPages, OwnRules) {
  NEED_AHEM();
  doctest::run_cases(kRules, sizeof kRules / sizeof kRules[0]);
}

}  // namespace
