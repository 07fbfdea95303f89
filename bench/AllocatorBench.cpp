#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "base/core/GAllocator.h"

namespace {

constexpr int kBatch = 1000;

void ArgsSizes(benchmark::internal::Benchmark* b) {
    for (int size : {8, 64, 128, 136, 512, 2048}) b->Arg(size);
}

void BM_GAllocatorPair(benchmark::State& state) {
    GAllocator& allocator = GAllocator::GetInstance();
    const auto size = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        void* p = allocator.Allocate(size);
        benchmark::DoNotOptimize(p);
        allocator.Free(p, size);
    }
}

void BM_MallocPair(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

// kBatch allocations, then kBatch frees in allocation order.
void BM_GAllocatorBatch(benchmark::State& state) {
    GAllocator& allocator = GAllocator::GetInstance();
    const auto size = static_cast<uint64_t>(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& p : blocks) p = allocator.Allocate(size);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) allocator.Free(p, size);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocBatch(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& p : blocks) p = std::malloc(size);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) std::free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(BM_GAllocatorPair)->Apply(ArgsSizes);
BENCHMARK(BM_MallocPair)->Apply(ArgsSizes);
BENCHMARK(BM_GAllocatorBatch)->Apply(ArgsSizes);
BENCHMARK(BM_MallocBatch)->Apply(ArgsSizes);
// Four threads on one allocator: the cost of sharing its lock.
BENCHMARK(BM_GAllocatorPair)->Arg(64)->Threads(4);
BENCHMARK(BM_MallocPair)->Arg(64)->Threads(4);
