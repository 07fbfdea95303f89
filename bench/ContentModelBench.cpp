// The content model's shared graphic-state parts, and its merging copy of
// page resources into another document.
//
// Elements/*: 1,000,000 elements made under 1,000 graphic states, the fill
// alpha of every tenth changed, every hundredth clipped, and the lot copied
// shallowly; beside the same model of std::shared_ptr parts copied on write
// in plain C++.
// MergeResources/*: the page resources of a 1,000-page file copied into a
// new document through the merging clone strategy, beside the object
// layer's deep clone strategy on the same objects.
//
// Each run is a child process of its own (peak_rss_kb as in the other PDF
// benchmarks). Ratios: bench/ratios.py --base Ours (and --counter
// peak_rss_kb).

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsEngineBench.h"
#include "PdfBenchSupport.h"
#include "base/core/GPathBuffer.h"
#include "base/io/GPathName.h"
#include "pdf/content/GOClipPath.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOElement.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/document/GODocument.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOResource.h"

namespace {

constexpr int kElements = 1000000;
constexpr int kStates = 1000;

// The smallest painting element.
class Element : public GOElement {
public:
    explicit Element(const GOGraphicState& state) : GOElement(state) {}
    Element(const Element& other, GOCloneStrategy* strategy) : GOElement(other, strategy) {}
    GOObject* Clone(GOCloneStrategy* strategy) override { return new Element(*this, strategy); }
    void Accept(GOVisitor*) override {}
    void GetBounds(GRect& out, int32_t) const override { out = GRect(); }
    bool HitTest(const GQuad&) const override { return false; }
};

class Content : public GOContent {
public:
    Content() = default;
    Content(const Content& source, GOCloneStrategy* strategy) : GOContent(source, strategy) {}
    GOObject* Clone(GOCloneStrategy* strategy) override { return new Content(*this, strategy); }
    void Accept(GOVisitor*) override {}
};

GRef<GOClipPath> Clip(int i) {
    GPathBuffer path;
    path.AppendRect(GRect{double(i), 0, double(i) + 10, 10});
    return GMakeRef<GOClipPath>(path);
}

bool OursElements() {
    return pdfbench::WithEngine([] {
        std::vector<GOGraphicState> states(kStates);
        for (int s = 0; s < kStates; ++s) {
            states[s].SetMatrix({1, 0, 0, 1, double(s), 0});
            states[s].SetStrokeAlpha(0.5 + s * 1e-4);
        }
        Content content;
        for (int i = 0; i < kElements; ++i) content.Append(std::make_unique<Element>(states[i % kStates]));
        for (int i = 0; i < kElements; i += 10)
            static_cast<Element*>(content.GetObject(i))->SetFillAlpha(0.5);
        for (int i = 0; i < kElements; i += 100)
            static_cast<Element*>(content.GetObject(i))->AddClip(Clip(i).Get());
        GOCloneStrategyShallow shallow;
        std::unique_ptr<GOObject> copy(content.Clone(&shallow));
        return static_cast<Content*>(copy.get())->GetCount() == kElements;
    });
}

// The same model in plain C++: counted parts shared by the elements and
// states made under them, and copied by a change while shared.
namespace plain {

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
struct Transparency {
    uint8_t overprint = 0;
    bool alphaIsShape = false, textKnockout = true, originUnset = true;
    int16_t intent = -1, blend = 0;
    std::vector<int16_t> moreBlends;
    int16_t phase[2] = {0, 0};
    int32_t blackPoint = 2;
    double fillAlpha = 1, strokeAlpha = 1, smoothness = -1, origin[2] = {0, 0};
    std::shared_ptr<void> softMask, blackGeneration, undercolor, transfer[4];
    std::unique_ptr<Matrix> softMaskMatrix;
    Transparency() = default;
    Transparency(const Transparency& o)
        : overprint(o.overprint),
          alphaIsShape(o.alphaIsShape),
          textKnockout(o.textKnockout),
          originUnset(o.originUnset),
          intent(o.intent),
          blend(o.blend),
          moreBlends(o.moreBlends),
          blackPoint(o.blackPoint),
          fillAlpha(o.fillAlpha),
          strokeAlpha(o.strokeAlpha),
          smoothness(o.smoothness),
          softMask(o.softMask),
          blackGeneration(o.blackGeneration),
          undercolor(o.undercolor) {
        for (int i = 0; i < 4; ++i) transfer[i] = o.transfer[i];
        if (o.softMaskMatrix) softMaskMatrix = std::make_unique<Matrix>(*o.softMaskMatrix);
    }
};
struct Clip {
    virtual ~Clip() = default;
    std::vector<std::shared_ptr<Clip>> members;
    std::vector<double> path;
};
struct MarkedState {
    std::vector<std::shared_ptr<void>> properties;
};
struct State {
    std::shared_ptr<Matrix> matrix = std::make_shared<Matrix>();
    std::shared_ptr<Transparency> transparency = std::make_shared<Transparency>();
    std::shared_ptr<Clip> clip;
};
struct Element {
    virtual ~Element() = default;
    explicit Element(const State& s)
        : matrix(s.matrix),
          transparency(s.transparency),
          clip(s.clip),
          marked(std::make_shared<MarkedState>()) {}
    Element(const Element&) = default;
    void SetFillAlpha(double alpha) {
        if (transparency.use_count() > 1) transparency = std::make_shared<Transparency>(*transparency);
        transparency->fillAlpha = alpha;
    }
    void AddClip(const std::shared_ptr<Clip>& added) {
        if (!clip) {
            clip = added;
            return;
        }
        auto group = std::make_shared<Clip>();
        group->members.push_back(clip);
        group->members.push_back(added);
        clip = group;
    }
    int32_t selection = 0, flags = 0, compatibility = 0;
    void* parent = nullptr;
    std::shared_ptr<Matrix> matrix;
    std::shared_ptr<Transparency> transparency;
    std::shared_ptr<Clip> clip;
    std::shared_ptr<MarkedState> marked;
};

}  // namespace plain

bool PlainElements() {
    std::vector<plain::State> states(kStates);
    for (int s = 0; s < kStates; ++s) {
        states[s].matrix = std::make_shared<plain::Matrix>(plain::Matrix{1, 0, 0, 1, double(s), 0});
        states[s].transparency = std::make_shared<plain::Transparency>();
        states[s].transparency->strokeAlpha = 0.5 + s * 1e-4;
    }
    std::vector<std::unique_ptr<plain::Element>> content;
    for (int i = 0; i < kElements; ++i) content.emplace_back(new plain::Element(states[i % kStates]));
    for (int i = 0; i < kElements; i += 10) content[i]->SetFillAlpha(0.5);
    for (int i = 0; i < kElements; i += 100) {
        auto clip = std::make_shared<plain::Clip>();
        clip->path = {double(i), 0, 10, 10};
        content[i]->AddClip(clip);
    }
    std::vector<std::unique_ptr<plain::Element>> copy;
    for (const auto& element : content) copy.emplace_back(new plain::Element(*element));
    return copy.size() == size_t(kElements);
}

// One run of a body in a child, timed as the other PDF benchmarks time.
template <bool (*Body)()>
pdfbench::Usage InChild(const std::string&, int) {
    return pdfbench::RunChild(Body);
}

void Elements(benchmark::State& state, pdfbench::Run run) {
    pdfbench::MeasureFile(state, run, "in memory", 0);
}

BENCHMARK_CAPTURE(Elements, Ours, InChild<OursElements>)
    ->Name("Elements/Ours/1000000")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Elements, SharedPtr, InChild<PlainElements>)
    ->Name("Elements/SharedPtr/1000000")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

constexpr int kPages = 1000;

// Pages whose resources hold a shared ExtGState (one of ten), an ExtGState
// and a property list of their own and a shared Separation space.
std::string ResourcesFile() {
    vandrelfuzz::TestPdfWriter writer;
    writer.Object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    const int first = 3 + 12;
    for (int i = 0; i < kPages; ++i) kids += std::to_string(first + 2 * i) + " 0 R ";
    writer.Object("<< /Type /Pages /Count " + std::to_string(kPages) + " /Kids [ " + kids + "] >>");
    for (int s = 0; s < 10; ++s)
        writer.Object("<< /Type /ExtGState /ca 0." + std::to_string(s) + " /BM /Multiply /OPM 1 >>");
    writer.Object("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0.5 0] /N 1 >>");
    writer.Object("[/Separation /Spot /DeviceCMYK 13 0 R]");
    for (int i = 0; i < kPages; ++i) {
        const int page = first + 2 * i;
        writer.Object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " +
                      std::to_string(page + 1) + " 0 R >>");
        writer.Object("<< /ExtGState << /GS0 " + std::to_string(3 + i % 10) +
                      " 0 R /GS1 << /Type /ExtGState /CA 0.5 /LW " + std::to_string(i) +
                      " >> >> /ColorSpace << /CS0 14 0 R >> /Properties << /MC0 << /Page " +
                      std::to_string(i) + " /Role /Artifact >> >> >>");
    }
    return writer.Finish();
}

const std::string& ResourcesPath() {
    static const std::string path = [] {
        const std::string made = pdfbench::InFolder("resources-1000.pdf");
        std::ofstream(made, std::ios::binary) << ResourcesFile();
        return made;
    }();
    return path;
}

const GName kCategories[] = {GName("ExtGState"), GName("ColorSpace"), GName("Properties")};

// Calls copy(category, name, value, into) for every resource entry of every
// page, into the matching category of a new Resources dictionary of target.
template <class Copy>
bool EachResource(const GADoc& source, GADoc& target, Copy&& copy) {
    const GADict pages = source.GetRoot().GetDict("Pages");
    const GAArray kids = pages.GetArray("Kids");
    int copied = 0;
    for (int32_t p = 0; p < kids.GetCount(); ++p) {
        const GADict resources = kids.GetDict(p).GetDict("Resources");
        GADict into(target, kGADirect);
        for (const GName& category : kCategories) {
            const GAObject group = resources.Get(category);
            if (group.GetType() != kGADictType) continue;
            GADict out(target, kGADirect);
            GADictIterator it(group);
            GName name;
            GAObject value;
            while (it.Next(name, value)) {
                out.Put(name, copy(category, value));
                ++copied;
            }
            into.Put(category, out);
        }
    }
    return copied == 4 * kPages;
}

bool OursMerge() {
    return pdfbench::WithEngine([] {
        GADoc source{GPathName(ResourcesPath().c_str())};
        GODocument target;
        GOObjectFactory* factory = GOObjectFactory::GetInstance();
        GOCloneStrategyMergeRes merge(target.GetGADoc());
        return EachResource(source, target.GetGADoc(), [&](const GName& category, const GAObject& value) {
            GRef<GOResource> resource = category == kCategories[2]
                                            ? GRef<GOResource>(factory->GetPropertiesResource(GADict(value)))
                                            : factory->GetResource(value);
            GRef<GOResource> mapped(merge.MapResource(resource.Get()));
            return mapped->GetObject();
        });
    });
}

bool DeepClone() {
    return pdfbench::WithEngine([] {
        GADoc source{GPathName(ResourcesPath().c_str())};
        GODocument target;
        GADeepCloneStrategy deep;
        return EachResource(source, target.GetGADoc(), [&](const GName&, const GAObject& value) {
            GAObject copy = value;
            deep.TrackNextDirectObject();
            copy.Clone(deep, target.GetGADoc());
            return copy;
        });
    });
}

// The file is made once, here, before the children run.
void Merge(benchmark::State& state, pdfbench::Run run) {
    ResourcesPath();
    pdfbench::MeasureFile(state, run, "in memory", 0);
}

BENCHMARK_CAPTURE(Merge, Ours, InChild<OursMerge>)
    ->Name("MergeResources/Ours/1000")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Merge, Deep, InChild<DeepClone>)
    ->Name("MergeResources/GADeepCloneStrategy/1000")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
