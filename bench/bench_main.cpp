// Entry of every benchmark program: the collected heap starts first.
#include <benchmark/benchmark.h>

#include "lib/gc/heap.h"

int main(int argc, char** argv) {
  rt::gc_init();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
