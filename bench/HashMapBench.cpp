// GHashMap against std::unordered_map, absl::flat_hash_map and
// tsl::robin_map: insertion, and lookups that hit and miss, for int64 keys
// (random, sequential in random and in their own order, and strided) and for
// short byte-string keys.

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>
#include <tsl/robin_map.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"

namespace {

// Distinct random keys, then as many distinct keys that are not among them.
// present is the insertion order; hits are looked up in another order, so
// that no table gets the memory order of its insertions for free.
struct IntKeys {
    std::vector<int64_t> present;
    std::vector<int64_t> hits;
    std::vector<int64_t> absent;
};

template <class T>
std::vector<T> Shuffled(std::vector<T> v, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

const IntKeys& RandomIntKeys(int64_t n) {
    static std::unordered_map<int64_t, IntKeys> cache;
    IntKeys& k = cache[n];
    if (k.present.empty()) {
        std::mt19937_64 rng(42);
        std::unordered_map<int64_t, bool> used;
        while (static_cast<int64_t>(k.present.size()) < n) {
            int64_t v = static_cast<int64_t>(rng() >> 1);
            if (used.emplace(v, true).second) k.present.push_back(v);
        }
        while (static_cast<int64_t>(k.absent.size()) < n) {
            int64_t v = static_cast<int64_t>(rng() >> 1);
            if (used.emplace(v, true).second) k.absent.push_back(v);
        }
        k.hits = Shuffled(k.present, 1);
    }
    return k;
}

// Keys 0 to n-1 (absent: n to 2n-1), stored shuffled or in their own order.
IntKeys MakeSequentialIntKeys(int64_t n, bool shuffled, unsigned hitSeed) {
    IntKeys k;
    for (int64_t i = 0; i < n; ++i) k.present.push_back(i);
    for (int64_t i = 0; i < n; ++i) k.absent.push_back(n + i);
    if (shuffled) {
        std::mt19937_64 rng(7);
        std::shuffle(k.present.begin(), k.present.end(), rng);
    }
    k.hits = Shuffled(k.present, hitSeed);
    return k;
}

// Sequential keys: the identity hash spreads them perfectly.
const IntKeys& SequentialIntKeys(int64_t n) {
    static std::unordered_map<int64_t, IntKeys> cache;
    IntKeys& k = cache[n];
    if (k.present.empty()) k = MakeSequentialIntKeys(n, true, 2);
    return k;
}

// Sequential keys stored in their own order, as the PDF engine numbers its
// objects; looked up in another order.
const IntKeys& InOrderIntKeys(int64_t n) {
    static std::unordered_map<int64_t, IntKeys> cache;
    IntKeys& k = cache[n];
    if (k.present.empty()) k = MakeSequentialIntKeys(n, false, 5);
    return k;
}

// Keys 0, 64, 128, ...: offsets and aligned addresses; the absent keys lie
// between them.
const IntKeys& StridedIntKeys(int64_t n) {
    static std::unordered_map<int64_t, IntKeys> cache;
    IntKeys& k = cache[n];
    if (k.present.empty()) {
        for (int64_t i = 0; i < n; ++i) k.present.push_back(i * 64);
        for (int64_t i = 0; i < n; ++i) k.absent.push_back(i * 64 + 32);
        std::mt19937_64 rng(11);
        std::shuffle(k.present.begin(), k.present.end(), rng);
        k.hits = Shuffled(k.present, 4);
    }
    return k;
}

struct TextKeys {
    std::vector<std::string> present;
    std::vector<std::string> hits;
    std::vector<std::string> absent;
};

// Names of 6 to 16 bytes, the size of PDF names and dictionary keys.
const TextKeys& RandomTextKeys(int64_t n) {
    static std::unordered_map<int64_t, TextKeys> cache;
    TextKeys& k = cache[n];
    if (k.present.empty()) {
        std::mt19937 rng(99);
        std::unordered_map<std::string, bool> used;
        auto make = [&] {
            std::string s(6 + rng() % 11, ' ');
            for (char& c : s) c = static_cast<char>('A' + rng() % 52);
            return s;
        };
        while (static_cast<int64_t>(k.present.size()) < n) {
            std::string s = make();
            if (used.emplace(s, true).second) k.present.push_back(s);
        }
        while (static_cast<int64_t>(k.absent.size()) < n) {
            std::string s = make();
            if (used.emplace(s, true).second) k.absent.push_back(s);
        }
        k.hits = Shuffled(k.present, 3);
    }
    return k;
}

std::vector<GBuffer> ToBuffers(const std::vector<std::string>& texts) {
    std::vector<GBuffer> out;
    out.reserve(texts.size());
    for (const std::string& s : texts) out.emplace_back(s.data(), static_cast<int>(s.size()));
    return out;
}

using KeySource = const IntKeys& (*)(int64_t);

template <KeySource Keys>
void GInsert(benchmark::State& state) {
    const IntKeys& k = Keys(state.range(0));
    for (auto _ : state) {
        GHashMap<int64_t, int64_t> m;
        for (int64_t v : k.present) m.Set(v, v);
        benchmark::DoNotOptimize(m.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class Map, KeySource Keys>
void StdInsert(benchmark::State& state) {
    const IntKeys& k = Keys(state.range(0));
    for (auto _ : state) {
        Map m;
        for (int64_t v : k.present) m[v] = v;
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <KeySource Keys, bool Hit>
void GFind(benchmark::State& state) {
    const IntKeys& k = Keys(state.range(0));
    GHashMap<int64_t, int64_t> m;
    for (int64_t v : k.present) m.Set(v, v);
    const std::vector<int64_t>& probe = Hit ? k.hits : k.absent;
    for (auto _ : state) {
        int64_t found = 0;
        for (int64_t v : probe) found += m.Find(v) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class Map, KeySource Keys, bool Hit>
void StdFind(benchmark::State& state) {
    const IntKeys& k = Keys(state.range(0));
    Map m;
    for (int64_t v : k.present) m[v] = v;
    const std::vector<int64_t>& probe = Hit ? k.hits : k.absent;
    for (auto _ : state) {
        int64_t found = 0;
        for (int64_t v : probe) found += m.find(v) != m.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void GInsertText(benchmark::State& state) {
    std::vector<GBuffer> keys = ToBuffers(RandomTextKeys(state.range(0)).present);
    for (auto _ : state) {
        GHashMap<GBuffer, int> m;
        for (const GBuffer& b : keys) m.Set(b, 1);
        benchmark::DoNotOptimize(m.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <bool Hit>
void GFindText(benchmark::State& state) {
    const TextKeys& k = RandomTextKeys(state.range(0));
    std::vector<GBuffer> keys = ToBuffers(k.present);
    std::vector<GBuffer> probe = ToBuffers(Hit ? k.hits : k.absent);
    GHashMap<GBuffer, int> m;
    for (const GBuffer& b : keys) m.Set(b, 1);
    for (auto _ : state) {
        int64_t found = 0;
        for (const GBuffer& b : probe) found += m.Find(b) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same three operations over std::string keys for any map with the
// std::unordered_map interface.
template <class Map>
void MapInsertText(benchmark::State& state) {
    const std::vector<std::string>& keys = RandomTextKeys(state.range(0)).present;
    for (auto _ : state) {
        Map m;
        for (const std::string& s : keys) m[s] = 1;
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class Map, bool Hit>
void MapFindText(benchmark::State& state) {
    const TextKeys& k = RandomTextKeys(state.range(0));
    Map m;
    for (const std::string& s : k.present) m[s] = 1;
    const std::vector<std::string>& probe = Hit ? k.hits : k.absent;
    for (auto _ : state) {
        int64_t found = 0;
        for (const std::string& s : probe) found += m.find(s) != m.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

using StdMap = std::unordered_map<std::string, int>;
using AbslMap = absl::flat_hash_map<std::string, int>;
using RobinMap = tsl::robin_map<std::string, int>;

using StdIntMap = std::unordered_map<int64_t, int64_t>;
using AbslIntMap = absl::flat_hash_map<int64_t, int64_t>;
using RobinIntMap = tsl::robin_map<int64_t, int64_t>;

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

void IntSizes(benchmark::internal::Benchmark* b) {
    // 65,776 entries grow a table of 87,701 slots to 350,843.
    b->Arg(1000)->Arg(10000)->Arg(60000)->Arg(65775)->Arg(65776)->Arg(100000)->Arg(1000000)->Unit(
        benchmark::kMicrosecond);
}

// Every operation on one kind of int64 keys, for each map.
template <KeySource Keys>
void RegisterInt(const char* keys) {
    const std::string k = keys;
    using Fn = void (*)(benchmark::State&);
    auto add = [&](const std::string& name, Fn f) {
        benchmark::RegisterBenchmark(("Int64" + k + "/" + name).c_str(), f)->Apply(IntSizes);
    };
    add("Insert/GHashMap", static_cast<Fn>(&GInsert<Keys>));
    add("Insert/unordered_map", static_cast<Fn>(&StdInsert<StdIntMap, Keys>));
    add("Insert/absl_flat_hash_map", static_cast<Fn>(&StdInsert<AbslIntMap, Keys>));
    add("Insert/tsl_robin_map", static_cast<Fn>(&StdInsert<RobinIntMap, Keys>));
    add("FindHit/GHashMap", static_cast<Fn>(&GFind<Keys, true>));
    add("FindHit/unordered_map", static_cast<Fn>(&StdFind<StdIntMap, Keys, true>));
    add("FindHit/absl_flat_hash_map", static_cast<Fn>(&StdFind<AbslIntMap, Keys, true>));
    add("FindHit/tsl_robin_map", static_cast<Fn>(&StdFind<RobinIntMap, Keys, true>));
    add("FindMiss/GHashMap", static_cast<Fn>(&GFind<Keys, false>));
    add("FindMiss/unordered_map", static_cast<Fn>(&StdFind<StdIntMap, Keys, false>));
    add("FindMiss/absl_flat_hash_map", static_cast<Fn>(&StdFind<AbslIntMap, Keys, false>));
    add("FindMiss/tsl_robin_map", static_cast<Fn>(&StdFind<RobinIntMap, Keys, false>));
}

const int kRegistered = [] {
    RegisterInt<RandomIntKeys>("Random");
    RegisterInt<SequentialIntKeys>("Sequential");
    RegisterInt<InOrderIntKeys>("InOrder");
    RegisterInt<StridedIntKeys>("Strided");
    return 0;
}();

}  // namespace

BENCHMARK(GInsertText)->Name("Text/Insert/GHashMap")->Apply(Sizes);
BENCHMARK(MapInsertText<StdMap>)->Name("Text/Insert/unordered_map")->Apply(Sizes);
BENCHMARK(MapInsertText<AbslMap>)->Name("Text/Insert/absl_flat_hash_map")->Apply(Sizes);
BENCHMARK(MapInsertText<RobinMap>)->Name("Text/Insert/tsl_robin_map")->Apply(Sizes);
BENCHMARK(GFindText<true>)->Name("Text/FindHit/GHashMap")->Apply(Sizes);
BENCHMARK(MapFindText<StdMap, true>)->Name("Text/FindHit/unordered_map")->Apply(Sizes);
BENCHMARK(MapFindText<AbslMap, true>)->Name("Text/FindHit/absl_flat_hash_map")->Apply(Sizes);
BENCHMARK(MapFindText<RobinMap, true>)->Name("Text/FindHit/tsl_robin_map")->Apply(Sizes);
BENCHMARK(GFindText<false>)->Name("Text/FindMiss/GHashMap")->Apply(Sizes);
BENCHMARK(MapFindText<StdMap, false>)->Name("Text/FindMiss/unordered_map")->Apply(Sizes);
BENCHMARK(MapFindText<AbslMap, false>)->Name("Text/FindMiss/absl_flat_hash_map")->Apply(Sizes);
BENCHMARK(MapFindText<RobinMap, false>)->Name("Text/FindMiss/tsl_robin_map")->Apply(Sizes);
