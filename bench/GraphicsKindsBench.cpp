// The graphics model's kind tests beside dynamic_cast on the same class tree
// in plain C++, and the traversal context's object pushes beside a
// std::vector stack.
//
//   bench_GraphicsKindsBench --benchmark_out=kinds.json
//   bench/ratios.py --base Ours kinds.json

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GRefCount.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOTraversalContext.h"

namespace {

// Distinct objects walked in turn; ten million tests in all.
constexpr int kObjects = 100000;
constexpr int kRounds = 100;

// The model's shape: content objects, elements with two classes under
// them, a clipping object that is also counted, and a mark.
class Element : public GOContentObject {
public:
    const GOObjectKindSet& GetKindSet() const override {
        static const GOObjectKindSet kinds =
            GOContentObject::GetKindSet() | GOObjectKindSet(GOObjectKind::kElement);
        return kinds;
    }
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}
};

class Path : public Element {
public:
    const GOObjectKindSet& GetKindSet() const override {
        static const GOObjectKindSet kinds = Element::GetKindSet() |
                                             GOObjectKindSet(GOObjectKind::kPathBase) |
                                             GOObjectKindSet(GOObjectKind::kPath);
        return kinds;
    }
};

class Text : public Element {
public:
    const GOObjectKindSet& GetKindSet() const override {
        static const GOObjectKindSet kinds = Element::GetKindSet() |
                                             GOObjectKindSet(GOObjectKind::kTextBase) |
                                             GOObjectKindSet(GOObjectKind::kText);
        return kinds;
    }
};

class Clip : public GOContentObject, public GRefCount {
public:
    const GOObjectKindSet& GetKindSet() const override {
        static const GOObjectKindSet kinds = GOContentObject::GetKindSet() |
                                             GOObjectKindSet(GOObjectKind::kClippingObject) |
                                             GOObjectKindSet(GOObjectKind::kClipPath);
        return kinds;
    }
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}
};

// The same tree in plain C++: the model object's three bases, the
// marked-content base of content objects, the count of clipping objects.
namespace plain {
struct Allocated {};
struct Selectable {
    virtual ~Selectable() = default;
    int32_t bits = 0;
};
struct UserFlags {
    virtual ~UserFlags() = default;
    int32_t flags = 0;
};
struct Object : Allocated, Selectable, UserFlags {
    virtual void Accept() {}
};
struct Markable {
    virtual ~Markable() = default;
    void* state = nullptr;
};
struct ContentObject : Object, Markable {
    void* parent = nullptr;
};
struct Element : ContentObject {};
struct Path : Element {};
struct Text : Element {};
struct Counted {
    virtual ~Counted() = default;
    int32_t count = 0;
};
struct Clip : ContentObject, Counted {};
struct Mark : ContentObject {};
}  // namespace plain

template <class Base, class P, class T, class C, class M>
std::vector<std::unique_ptr<Base>> MakeObjects() {
    std::vector<std::unique_ptr<Base>> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        switch (i % 4) {
            case 0:
                objects.emplace_back(new P);
                break;
            case 1:
                objects.emplace_back(new T);
                break;
            case 2:
                objects.emplace_back(new C);
                break;
            default:
                objects.emplace_back(new M);
        }
    }
    return objects;
}

void KindTest_Ours(benchmark::State& state) {
    auto objects = MakeObjects<GOContentObject, Path, Text, Clip, GOUnknownObject>();
    const GOObjectKindSet element(GOObjectKind::kElement);
    for (auto _ : state) {
        int64_t hits = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (const auto& object : objects) hits += object->GetKindSet().Intersects(element);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kRounds);
}

void KindTest_DynamicCast(benchmark::State& state) {
    auto objects = MakeObjects<plain::Object, plain::Path, plain::Text, plain::Clip, plain::Mark>();
    for (auto _ : state) {
        int64_t hits = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (const auto& object : objects) hits += dynamic_cast<plain::Element*>(object.get()) != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kRounds);
}

BENCHMARK(KindTest_Ours)->Name("KindTest/Ours/10000000")->Unit(benchmark::kMillisecond);
BENCHMARK(KindTest_DynamicCast)->Name("KindTest/DynamicCast/10000000")->Unit(benchmark::kMillisecond);

// A page of 100,000 objects: each visit pushes its object and pops it again,
// on the context or on a vector that every visit reaches.
void PushPop_Ours(benchmark::State& state) {
    std::vector<std::unique_ptr<GOUnknownObject>> objects;
    for (int i = 0; i < kObjects; ++i) objects.emplace_back(new GOUnknownObject);
    for (auto _ : state) {
        for (const auto& object : objects) {
            const int32_t token =
                GOTraversalContext::PushObject(object.get(), GOTraversalContext::kPlainObject);
            benchmark::DoNotOptimize(token);
            GOTraversalContext::Pop(token);
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The plain stack a walk would share: one vector every visit reaches.
struct Record {
    GOContentObject* object;
    int32_t tag;
};
std::vector<Record> stack;

void PushPop_Vector(benchmark::State& state) {
    std::vector<std::unique_ptr<GOUnknownObject>> objects;
    for (int i = 0; i < kObjects; ++i) objects.emplace_back(new GOUnknownObject);
    for (auto _ : state) {
        for (const auto& object : objects) {
            stack.push_back({object.get(), 0});
            benchmark::DoNotOptimize(stack.data());
            stack.pop_back();
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(PushPop_Ours)->Name("PushPop/Ours/100000")->Unit(benchmark::kMicrosecond);
BENCHMARK(PushPop_Vector)->Name("PushPop/Vector/100000")->Unit(benchmark::kMicrosecond);

}  // namespace
