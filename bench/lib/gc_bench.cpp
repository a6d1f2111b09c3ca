// The collected heap: allocation rate and collection pause for a million
// small linked records.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "lib/gc/heap.h"

namespace {

struct BenchNode {
  gc::Field<BenchNode> next;
  uint64_t value;
};

constexpr uint32_t kBenchNode = gc::kTypeRangeTest + 0;
gc::TypeReg<BenchNode> reg_bench_node(kBenchNode, "BenchNode", 0, {offsetof(BenchNode, next)});

constexpr int kRecords = 1000000;

__attribute__((noinline)) BenchNode* build_chain(int n) {
  BenchNode* head = nullptr;
  for (int i = 0; i < n; ++i) {
    auto* b = rt::gc_new<BenchNode>(kBenchNode);
    if (b == nullptr) return head;
    b->value = static_cast<uint64_t>(i);
    b->next = head;
    head = b;
  }
  return head;
}

__attribute__((noinline)) void wipe_stack() {
  volatile uint64_t junk[2048];
  for (auto& w : junk) w = 0;
}

// A million records, all kept alive through the chain: allocation with the
// collections that the growing heap triggers on the way.
void BM_AllocLinkedMillion(benchmark::State& state) {
  for (auto _ : state) {
    BenchNode* head = build_chain(kRecords);
    benchmark::DoNotOptimize(head);
    state.PauseTiming();
    head = nullptr;
    wipe_stack();
    rt::gc_collect();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AllocLinkedMillion)->Unit(benchmark::kMillisecond);

// Short-lived records: the steady state of allocation and sweeping.
void BM_AllocGarbage(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(rt::gc_new<BenchNode>(kBenchNode));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AllocGarbage);

// One full collection with a million live linked records.
void BM_CollectPauseMillionLive(benchmark::State& state) {
  BenchNode* head = build_chain(kRecords);
  rt::gc_collect();
  for (auto _ : state) rt::gc_collect();
  benchmark::DoNotOptimize(head);
  state.counters["live_objects"] = static_cast<double>(rt::gc_live_objects());
  state.counters["heap_MiB"] = static_cast<double>(rt::gc_heap_bytes()) / (1 << 20);
  head = nullptr;
}
BENCHMARK(BM_CollectPauseMillionLive)->Unit(benchmark::kMillisecond);

// One full collection after a million records became garbage.
void BM_CollectPauseMillionDead(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    build_chain(kRecords);
    wipe_stack();
    state.ResumeTiming();
    rt::gc_collect();
  }
}
BENCHMARK(BM_CollectPauseMillionDead)->Unit(benchmark::kMillisecond);

}  // namespace
