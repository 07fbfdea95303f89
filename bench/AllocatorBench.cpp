// GAllocator beside glibc malloc, tcmalloc, jemalloc and mimalloc, in one run.
// The other allocators are opened with dlopen and RTLD_LOCAL and called through
// their own entry points (tc_malloc, mallocx, mi_malloc), so none of them
// takes over malloc for the process or for the others. Every contender is
// called through a function pointer, GAllocator included.
//
// Pair: one allocation and free of the same size, 1 and 4 threads.
// Batch: 1,000 allocations, then their frees in allocation order.
// RandomFree: 1,000,000 blocks of 8 to 128 bytes, freed in random order.
// MixedRing/8192: 60 % of 8 to 128 bytes, 30 % of 129 to 2,048, 10 % of
// 2,049 to 8,192, on 1, 4, 8 and 14 threads; each thread frees three quarters
// of its blocks itself (a window of 256 live blocks, oldest first) and hands
// the rest to the next thread over a ring of its own, which the next thread
// frees. The rings take no lock. Scaling is the items per second against one
// thread. MixedRing/2048 draws the last 10 % from 129 to 2,048 bytes as well:
// the same traffic without the blocks GAllocator hands to the system
// allocator. MixedRing/128 draws every block from 8 to 128 bytes: the pools
// alone.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/core/GAllocator.h"

namespace {

using AllocFn = void* (*)(size_t);
using FreeFn = void (*)(void*, size_t);

struct Contender {
    const char* name;
    AllocFn alloc = nullptr;
    FreeFn free = nullptr;
    std::string missing;  // why the contender could not be loaded
};

// Resolved once, as the other allocators' entry points are.
GAllocator* gAllocator;
void* GAlloc(size_t n) { return gAllocator->Allocate(n); }
void GFree(void* p, size_t n) { gAllocator->Free(p, n); }
void* LibcAlloc(size_t n) { return std::malloc(n); }
void LibcFree(void* p, size_t) { std::free(p); }

// The entry points of the allocators that are loaded at run time.
void* tcMalloc;
void* tcFreeSized;
void* jeMallocx;
void* jeSdallocx;
void* miMalloc;
void* miFree;

template <class F>
F As(void* symbol) {
    return reinterpret_cast<F>(symbol);
}

void* TcAlloc(size_t n) { return As<void* (*)(size_t)>(tcMalloc)(n); }
void TcFree(void* p, size_t n) { As<void (*)(void*, size_t)>(tcFreeSized)(p, n); }
void* JeAlloc(size_t n) { return As<void* (*)(size_t, int)>(jeMallocx)(n, 0); }
void JeFree(void* p, size_t n) { As<void (*)(void*, size_t, int)>(jeSdallocx)(p, n, 0); }
void* MiAlloc(size_t n) { return As<void* (*)(size_t)>(miMalloc)(n); }
void MiFree(void* p, size_t) { As<void (*)(void*)>(miFree)(p); }

struct Library {
    const char* name;
    const char* soname;
    const char* allocName;
    const char* freeName;
    void** allocSymbol;
    void** freeSymbol;
    AllocFn alloc;
    FreeFn free;
};

Contender Load(const Library& l) {
    Contender c{l.name, nullptr, nullptr, {}};
    void* lib = dlopen(l.soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        c.missing = dlerror();
        return c;
    }
    *l.allocSymbol = dlsym(lib, l.allocName);
    *l.freeSymbol = dlsym(lib, l.freeName);
    if (!*l.allocSymbol || !*l.freeSymbol) {
        c.missing = std::string(l.soname) + " lacks " + l.allocName + " or " + l.freeName;
        return c;
    }
    c.alloc = l.alloc;
    c.free = l.free;
    return c;
}

std::vector<Contender>& Contenders() {
    static std::vector<Contender> all = [] {
        std::vector<Contender> v;
        gAllocator = &GAllocator::GetInstance();
        v.push_back({"GAllocator", &GAlloc, &GFree, {}});
        v.push_back({"glibc", &LibcAlloc, &LibcFree, {}});
        const Library libraries[] = {
            {"tcmalloc", "libtcmalloc_minimal.so.4", "tc_malloc", "tc_free_sized", &tcMalloc, &tcFreeSized,
             &TcAlloc, &TcFree},
            {"jemalloc", "libjemalloc.so.2", "mallocx", "sdallocx", &jeMallocx, &jeSdallocx, &JeAlloc,
             &JeFree},
            {"mimalloc", "libmimalloc.so.2", "mi_malloc", "mi_free", &miMalloc, &miFree, &MiAlloc, &MiFree},
        };
        for (const Library& l : libraries) v.push_back(Load(l));
        return v;
    }();
    return all;
}

bool Usable(benchmark::State& state, const Contender& c) {
    if (c.alloc) return true;
    state.SkipWithError(c.missing.c_str());
    for (auto _ : state) {
    }
    return false;
}

void Pair(benchmark::State& state, const Contender* c) {
    if (!Usable(state, *c)) return;
    const auto size = static_cast<size_t>(state.range(0));
    const AllocFn alloc = c->alloc;
    const FreeFn release = c->free;
    for (auto _ : state) {
        void* p = alloc(size);
        benchmark::DoNotOptimize(p);
        release(p, size);
    }
    state.SetItemsProcessed(state.iterations());
}

constexpr int kBatch = 1000;

void Batch(benchmark::State& state, const Contender* c) {
    if (!Usable(state, *c)) return;
    const auto size = static_cast<size_t>(state.range(0));
    const AllocFn alloc = c->alloc;
    const FreeFn release = c->free;
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& p : blocks) p = alloc(size);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) release(p, size);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

constexpr int kRandomBlocks = 1000000;

struct RandomPlan {
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> order;
};

const RandomPlan& Plan() {
    static const RandomPlan plan = [] {
        RandomPlan p;
        std::mt19937 rng(20240611);
        p.sizes.resize(kRandomBlocks);
        for (auto& s : p.sizes) s = 8 + rng() % 121;
        p.order.resize(kRandomBlocks);
        for (uint32_t i = 0; i < kRandomBlocks; ++i) p.order[i] = i;
        std::shuffle(p.order.begin(), p.order.end(), rng);
        return p;
    }();
    return plan;
}

// Allocates the 1,000,000 blocks in order and frees them in the shuffled order.
void RandomFree(benchmark::State& state, const Contender* c) {
    if (!Usable(state, *c)) return;
    const RandomPlan& plan = Plan();
    const AllocFn alloc = c->alloc;
    const FreeFn release = c->free;
    std::vector<void*> blocks(kRandomBlocks);
    for (auto _ : state) {
        for (int i = 0; i < kRandomBlocks; ++i) blocks[i] = alloc(plan.sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (uint32_t i : plan.order) release(blocks[i], plan.sizes[i]);
    }
    state.SetItemsProcessed(state.iterations() * kRandomBlocks);
}

// A ring from one thread to the next: one producer, one consumer, no lock.
struct Handed {
    void* p;
    size_t size;
};
struct alignas(64) Ring {
    static constexpr uint32_t kSize = 4096;
    alignas(64) std::atomic<uint32_t> head{0};  // written by the consumer
    alignas(64) std::atomic<uint32_t> tail{0};  // written by the producer
    Handed items[kSize];

    bool Push(Handed h) {
        const uint32_t t = tail.load(std::memory_order_relaxed);
        if (t - head.load(std::memory_order_acquire) == kSize) return false;
        items[t % kSize] = h;
        tail.store(t + 1, std::memory_order_release);
        return true;
    }
    template <class F>
    void Drain(F&& f) {
        const uint32_t h = head.load(std::memory_order_relaxed);
        const uint32_t t = tail.load(std::memory_order_acquire);
        for (uint32_t i = h; i != t; ++i) f(items[i % kSize]);
        head.store(t, std::memory_order_release);
    }
};

constexpr int kMaxRingThreads = 14;
Ring gRings[kMaxRingThreads];

// Sizes per thread, in the mix above, up to top (8192, 2048 or 128).
const std::vector<uint32_t>& MixedSizes(int thread, int64_t top) {
    static const auto make = [](int64_t largest) {
        std::vector<std::vector<uint32_t>> v(kMaxRingThreads);
        for (int t = 0; t < kMaxRingThreads; ++t) {
            std::mt19937 rng(1000 + t);
            v[t].resize(1 << 16);
            for (auto& s : v[t]) {
                const uint32_t r = rng() % 100;
                if (r < 60 || largest <= 128)
                    s = 8 + rng() % 121;
                else if (r < 90 || largest <= 2048)
                    s = 129 + rng() % 1920;
                else
                    s = 2049 + rng() % 6144;
            }
        }
        return v;
    };
    static const std::vector<std::vector<uint32_t>> withLarge = make(8192);
    static const std::vector<std::vector<uint32_t>> withoutLarge = make(2048);
    static const std::vector<std::vector<uint32_t>> poolsOnly = make(128);
    return (top > 2048 ? withLarge : top > 128 ? withoutLarge : poolsOnly)[thread];
}

void MixedRing(benchmark::State& state, const Contender* c) {
    if (!Usable(state, *c)) return;
    const AllocFn alloc = c->alloc;
    const FreeFn release = c->free;
    const int threads = state.threads();
    const int me = state.thread_index();
    const std::vector<uint32_t>& sizes = MixedSizes(me, state.range(0));
    Ring& out = gRings[(me + 1) % threads];
    Ring& in = gRings[me];
    constexpr uint32_t kWindow = 256;
    Handed window[kWindow] = {};
    uint32_t k = 0;
    uint32_t w = 0;
    auto freeOne = [release](const Handed& h) { release(h.p, h.size); };
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i, ++k) {
            const size_t size = sizes[k & (sizes.size() - 1)];
            void* p = alloc(size);
            static_cast<char*>(p)[0] = static_cast<char>(k);
            if (k % 4 == 3 && out.Push({p, size})) continue;
            Handed& slot = window[w];
            w = (w + 1) % kWindow;
            if (slot.p) release(slot.p, slot.size);
            slot = {p, size};
        }
        in.Drain(freeOne);
    }
    state.SetItemsProcessed(state.iterations() * 256);
    for (Handed& h : window)
        if (h.p) release(h.p, h.size);
    // Every thread has left the timed loop: nothing more comes in.
    in.Drain(freeOne);
}

int Register() {
    for (Contender& c : Contenders()) {
        const std::string n = c.name;
        for (int threads : {1, 4}) {
            auto* b = benchmark::RegisterBenchmark(("Pair/" + n).c_str(), Pair, &c);
            for (int size : {8, 16, 32, 64, 128, 136, 512, 2048}) b->Arg(size);
            b->Threads(threads)->UseRealTime();
        }
        for (int threads : {1, 4}) {
            auto* b = benchmark::RegisterBenchmark(("Batch/" + n).c_str(), Batch, &c);
            for (int size : {8, 64, 128, 136, 512, 2048}) b->Arg(size);
            b->Threads(threads)->UseRealTime();
        }
        benchmark::RegisterBenchmark(("RandomFree/" + n).c_str(), RandomFree, &c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (int threads : {1, 4, 8, 14})
            benchmark::RegisterBenchmark(("MixedRing/" + n).c_str(), MixedRing, &c)
                ->Arg(8192)
                ->Arg(2048)
                ->Arg(128)
                ->Threads(threads)
                ->UseRealTime();
    }
    return 0;
}

}  // namespace

// jemalloc keeps its thread state in static TLS, which a library opened with
// dlopen gets only from the surplus the loader sets aside: the program starts
// itself again once with a larger surplus.
int main(int argc, char** argv) {
    if (!std::getenv("VANDREL_BENCH_TLS")) {
        std::string tunables = "glibc.rtld.optional_static_tls=1048576";
        if (const char* old = std::getenv("GLIBC_TUNABLES")) tunables = std::string(old) + ":" + tunables;
        setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
        setenv("VANDREL_BENCH_TLS", "1", 1);
        execv("/proc/self/exe", argv);
    }
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
