#pragma once

// The annotation fuzz entry: fuzzed bytes opened as a graphics document;
// on each of its first pages every annotation is made by its Subtype, its
// entries read, its appearances walked (every kind entered), the first
// object of each appearance parsed to its end removed, and the page's
// content written back, which regenerates those appearances. Then the
// geometry entries are read and each is written back through its setter.
// The engine must run; the walk runs on a small stack.

#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "pdf/color/GOColorState.h"
#include "pdf/color/GOColorValue.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/interactive/GOAnnotGeometry.h"
#include "pdf/interactive/GOAnnotLink.h"
#include "pdf/interactive/GOAnnotSubtypes.h"
#include "pdf/interactive/GOAnnotWidget.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/interactive/GOAnnotationAppearance.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"

namespace vandrelfuzz {

// The most pages and annotations one input visits.
constexpr int32_t kMaxAnnotatedPages = 16;
constexpr int32_t kMaxAnnotationsPerPage = 256;

template <class F>
void AnnotationTolerant(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

// Enters everything, failures going to the handler that drops them.
class AnnotationWalker : public GOVDefault {
public:
    AnnotationWalker() { strategy.AddKinds(GOObjectKindSet::All()); }
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }

private:
    GOProcessingStrategyDefault strategy;
};

inline void ReadBase(GOAnnotation& a) {
    AnnotationTolerant([&] { (void)a.GetSubtypeFlag(); });
    AnnotationTolerant([&] { (void)a.GetRect(); });
    AnnotationTolerant([&] { (void)a.GetFlags(); });
    AnnotationTolerant([&] { (void)a.GetFillOpacity(); });
    AnnotationTolerant([&] {
        GArray<GQuad> quads;
        (void)a.GetQuadPoints(quads);
    });
    AnnotationTolerant([&] {
        double h = 0, v = 0, w = 0;
        GArray<double> dash;
        a.GetBorder(h, v, w, dash);
    });
    AnnotationTolerant([&] {
        GOColor color;
        (void)a.GetColor(color);
    });
    AnnotationTolerant([&] {
        GString text;
        (void)a.GetTitle(text);
        (void)a.GetName(text);
    });
    AnnotationTolerant([&] { (void)a.GetPopup(); });
    AnnotationTolerant([&] {
        if (auto* popup = dynamic_cast<GOAnnotPopup*>(&a)) (void)popup->GetParent();
    });
}

// Each geometry entry read, then written back from what was read.
inline void GeometryRoundTrip(GOAnnotation& a) {
    if (auto* ink = dynamic_cast<GOAnnotInk*>(&a)) {
        AnnotationTolerant([&] {
            GArray<GPathBuffer> strokes;
            ink->GetInkList(strokes);
            ink->SetInkList(strokes);
        });
    }
    if (auto* line = dynamic_cast<GOAnnotLine*>(&a)) {
        AnnotationTolerant([&] {
            GPoint start, end;
            line->GetLine(start, end);
            line->SetLine(start, end);
        });
        AnnotationTolerant([&] {
            GBuffer start, end;
            (void)line->GetLineEndings(start, end);
            line->SetLineEndings(start, end);
        });
        AnnotationTolerant([&] {
            GOColor color;
            (void)line->GetInteriorColor(color);
            line->SetInteriorColor(color);
        });
    }
    if (auto* shape = dynamic_cast<GOAnnotSquareCircle*>(&a)) {
        AnnotationTolerant([&] {
            GOColor color;
            (void)shape->GetInteriorColor(color);
            shape->SetInteriorColor(color);
        });
    }
    if (auto* polygon = dynamic_cast<GOAnnotPolygon*>(&a)) {
        AnnotationTolerant([&] {
            GArray<GPoint> points;
            polygon->GetVertices(points);
            polygon->SetVertices(points);
        });
        AnnotationTolerant([&] {
            GBuffer intent;
            (void)polygon->GetIntent(intent);
            polygon->SetIntent(intent);
        });
    }
    if (auto* polyline = dynamic_cast<GOAnnotPolyLine*>(&a)) {
        AnnotationTolerant([&] {
            GArray<GPoint> points;
            polyline->GetVertices(points);
            polyline->SetVertices(points);
        });
        AnnotationTolerant([&] {
            GBuffer start, end;
            (void)polyline->GetLineEndings(start, end);
            polyline->SetLineEndings(start, end);
        });
        AnnotationTolerant([&] {
            GORGBValue rgb;
            (void)polyline->GetInteriorColor(rgb);
            polyline->SetInteriorColor(rgb);
        });
    }
}

inline void FuzzAnnotatedPage(GOPage& page) {
    int32_t count = 0;
    AnnotationTolerant([&] { count = page.GetAnnotCount(); });
    if (count > kMaxAnnotationsPerPage) count = kMaxAnnotationsPerPage;
    for (int32_t i = 0; i < count; ++i) {
        GOAnnotation* a = page.GetAnnot(i);
        ReadBase(*a);
        AnnotationWalker walker;
        AnnotationTolerant([&] { a->Accept(&walker); });
        for (int32_t k = 0; k < a->GetAppearanceCount(); ++k) {
            GOContent* content = a->GetAppearance(k)->GetParsedContent();
            if (content != nullptr && !content->IsIncomplete() && content->GetCount() > 0)
                content->DeleteAt(0);
        }
    }
    AnnotationTolerant([&] { page.UpdateContent(); });
    for (int32_t i = 0; i < count; ++i) GeometryRoundTrip(*page.GetAnnot(i));
}

struct AnnotationRun {
    std::string path;
};

inline void* RunAnnotations(void* argument) {
    const auto* run = static_cast<const AnnotationRun*>(argument);
    try {
        GODocument doc{GPathName(run->path.c_str())};
        int32_t count = 0;
        AnnotationTolerant([&] { count = doc.GetPageCount(); });
        for (int32_t i = 0; i < count && i < kMaxAnnotatedPages; ++i) {
            GRef<GOPage> page;
            try {
                page = doc.GetPage(i);
            } catch (const GException&) {
                break;
            }
            FuzzAnnotatedPage(*page);
        }
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzAnnotations(const uint8_t* data, size_t size) {
    const FuzzInputFile input("goannotfuzz", data, size);
    if (input.Path().empty()) return true;
    AnnotationRun run{input.Path()};
    return RunOnSmallStack(RunAnnotations, &run);
}

}  // namespace vandrelfuzz
