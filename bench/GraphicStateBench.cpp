// The graphic state's six counted parts, copied on write.
//
// Copies/*: 10,000,000 copies of a state whose parts are all its own (no
// default part), each copy made and destroyed.
// Changes/*: 1,000,000 one-parameter changes, each on a fresh copy of the
// state (so every change copies one part), the parameter turning through
// line width, Tc, ca, the fill value, the render mode and the CTM.
// Beside both, the same six-part state built of std::shared_ptr parts copied
// on write in plain C++.
//
// The process is made multi-threaded first (one thread started and
// joined), as the server that holds the engine is: the C++ library counts
// std::shared_ptr references without atomics while a process has only one
// thread, which no host of this library is.
//
// Ratios: bench/ratios.py --base Ours.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <thread>
#include <vector>

#include "base/core/GPathBuffer.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/engine/GOLib.h"

namespace {

constexpr int kCopies = 10000000;
constexpr int kChanges = 1000000;

const bool kMultiThreaded = [] {
    std::thread([] {}).join();
    return true;
}();

// The plain C++ model: six shared parts, a part copied before a change
// while another state holds it.
struct PlainColor {
    std::vector<double> fill{0}, stroke{0};
    std::shared_ptr<void> fillSpace, strokeSpace;
};
struct PlainText {
    double charSpacing = 0, wordSpacing = 0, scaling = 1, leading = 0, size = 0, rise = 0;
    std::shared_ptr<void> font;
};
struct PlainLine {
    double width = 1, miter = 10, flatness = 1, phase = 0;
    int cap = 0, join = 0;
    bool adjust = false;
    unsigned char flags = 0x10;
    std::vector<double> dash;
};
struct PlainTransparency {
    double fillAlpha = 1, strokeAlpha = 1, smoothness = -1;
    int blend = 0, intent = -1, blackPoint = 2;
    unsigned char overprint = 0;
    bool ais = false, knockout = true;
    std::shared_ptr<void> softMask, functions[6];
};
struct PlainMatrix {
    double m[6] = {1, 0, 0, 1, 0, 0};
};
struct PlainClip {};

struct PlainState {
    std::shared_ptr<PlainClip> clip = std::make_shared<PlainClip>();
    std::shared_ptr<PlainColor> color = std::make_shared<PlainColor>();
    std::shared_ptr<PlainText> text = std::make_shared<PlainText>();
    std::shared_ptr<PlainLine> line = std::make_shared<PlainLine>();
    std::shared_ptr<PlainTransparency> transparency = std::make_shared<PlainTransparency>();
    std::shared_ptr<PlainMatrix> matrix = std::make_shared<PlainMatrix>();
    bool textClip = false;

    template <class T>
    static T& Own(std::shared_ptr<T>& part) {
        if (part.use_count() > 1) part = std::make_shared<T>(*part);
        return *part;
    }
    void Change(int which) {
        switch (which) {
            case 0:
                Own(line).width = 2;
                break;
            case 1:
                Own(text).charSpacing = 1;
                break;
            case 2:
                Own(transparency).fillAlpha = 0.5;
                break;
            case 3:
                Own(color).fill.assign(1, 0.5);
                break;
            case 4:
                Own(line).flags = 0x08;
                textClip = true;
                break;
            default:
                if (matrix.use_count() > 1)
                    matrix = std::make_shared<PlainMatrix>(PlainMatrix{{2, 0, 0, 2, 0, 0}});
                else
                    matrix->m[0] = 2;
                break;
        }
    }
};

struct Engine {
    Engine() { GOLib::Initialize(); }
    ~Engine() { GOLib::Terminate(); }
};

// A state whose six parts are its own.
GOGraphicState OwnState(GRef<GOClipPath>& clip) {
    GPathBuffer path;
    path.AppendRect(GRect{0, 0, 10, 10});
    clip = GMakeRef<GOClipPath>(path);
    GOGraphicState state;
    state.AddClip(clip.Get());
    state.SetLineWidth(1.5);
    state.SetCharSpacing(0.5);
    state.SetFillAlpha(0.75);
    state.SetFillColorValue(GArray<double>());
    state.SetMatrix(GMatrix{1, 0, 0, 1, 1, 1});
    return state;
}

void Change(GOGraphicState& state, int which) {
    switch (which) {
        case 0:
            state.SetLineWidth(2);
            break;
        case 1:
            state.SetCharSpacing(1);
            break;
        case 2:
            state.SetFillAlpha(0.5);
            break;
        case 3: {
            GArray<double> value;
            value.Append(0.5);
            state.SetFillColorValue(value);
            break;
        }
        case 4:
            state.SetTextRenderMode(5);
            break;
        default:
            state.SetMatrix(GMatrix{2, 0, 0, 2, 0, 0});
            break;
    }
}

void Copies_Ours(benchmark::State& bench) {
    Engine engine;
    GRef<GOClipPath> clip;
    const GOGraphicState state = OwnState(clip);
    for (auto _ : bench) {
        for (int i = 0; i < kCopies; ++i) {
            GOGraphicState copy(state);
            benchmark::DoNotOptimize(copy);
        }
    }
}

void Copies_SharedPtr(benchmark::State& bench) {
    const PlainState state;
    for (auto _ : bench) {
        for (int i = 0; i < kCopies; ++i) {
            PlainState copy(state);
            benchmark::DoNotOptimize(copy);
        }
    }
}

void Changes_Ours(benchmark::State& bench) {
    Engine engine;
    GRef<GOClipPath> clip;
    const GOGraphicState state = OwnState(clip);
    for (auto _ : bench) {
        for (int i = 0; i < kChanges; ++i) {
            GOGraphicState copy(state);
            Change(copy, i % 6);
            benchmark::DoNotOptimize(copy);
        }
    }
}

void Changes_SharedPtr(benchmark::State& bench) {
    const PlainState state;
    for (auto _ : bench) {
        for (int i = 0; i < kChanges; ++i) {
            PlainState copy(state);
            copy.Change(i % 6);
            benchmark::DoNotOptimize(copy);
        }
    }
}

}  // namespace

BENCHMARK(Copies_Ours)->Name("Copies/Ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Copies_SharedPtr)->Name("Copies/SharedPtr")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Changes_Ours)->Name("Changes/Ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Changes_SharedPtr)->Name("Changes/SharedPtr")->Unit(benchmark::kMillisecond)->Iterations(3);
