// Entry of every test program: the collected heap starts before any test
// (with the stress mode of TAVREL_GC_STRESS when it is set).
#include <gtest/gtest.h>

#include "lib/gc/heap.h"

int main(int argc, char** argv) {
  rt::gc_init();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
