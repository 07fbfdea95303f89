#pragma once

// The functions' fuzz entries. FuzzFunction: fuzzed bytes, a function
// dictionary optionally followed by "stream" and the stream's decoded data,
// made into an object of a document and read through the object factory,
// then evaluated, counted, ranged and asked for other output counts.
// FuzzCalculator: fuzzed bytes compiled as a calculator program and run on
// a few inputs. The engine must run.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FactoryDocFuzzEntries.h"
#include "PdfFuzzEntries.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GMemoryInStream.h"
#include "pdf/color/GOCalculatorProgram.h"
#include "pdf/color/GOFunction.h"
#include "pdf/file/GAInlineObjectBuilder.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"
#include "pdf/resources/GOObjectFactory.h"

namespace vandrelfuzz {

// The object of text in doc: a direct object parsed from the text, or, when
// the text holds "stream", a stream of the dictionary before it whose data
// is what follows the keyword and one line end. Invalid when it does not
// parse.
inline GAObject FunctionObject(const GADoc& doc, const uint8_t* data, size_t size) {
    static const char kKeyword[] = "stream";
    const uint8_t* end = data + size;
    const uint8_t* at = std::search(data, end, kKeyword, kKeyword + 6);
    GAObject object;
    try {
        ChunkedStream text(data, static_cast<size_t>(at - data), 4096);
        GAInlineObjectBuilder builder;
        object = GAParseInlineObject(&text, builder);
        if (!object.IsValid()) return object;
        GAImportInto(object, doc, false);
        if (at == end || object.GetType() != kGADictType) return object;
        const uint8_t* body = at + 6;
        if (body != end && *body == '\r') ++body;
        if (body != end && *body == '\n') ++body;
        const GBuffer bytes(body, static_cast<int>(end - body));
        return GAStream(doc, GADict(object), bytes, GArray<GAFilter>(), false);
    } catch (const GException&) {
        return GAObject();
    }
}

// Evaluates f; a GException it throws is an answer, not a fault.
template <class F>
void FunctionAnswer(F&& f) {
    try {
        f();
    } catch (const GException&) {
    }
}

inline bool FuzzFunction(const uint8_t* data, size_t size) {
    FactoryDoc scratch;
    GADoc& doc = scratch.doc;
    const GAObject object = FunctionObject(doc, data, size);
    if (!object.IsValid()) return true;
    GOObjectFactory* factory = GOObjectFactory::GetInstance();
    if (factory == nullptr) return false;
    GRef<GOFunction> function;
    FunctionAnswer([&] { function = factory->GetFunction(object); });
    if (!function) return true;
    bool ok = true;
    int32_t inputs = 1;
    FunctionAnswer([&] { inputs = std::clamp(function->GetInputCount(), 0, 8); });
    std::vector<double> in(static_cast<size_t>(inputs));
    std::vector<double> out;
    const double probes[] = {-1, 0, 0.25, 0.5, 1, 2, NAN};
    for (double probe : probes) {
        for (size_t i = 0; i < in.size(); ++i) in[i] = probe + 0.1 * static_cast<double>(i);
        FunctionAnswer([&] {
            function->Evaluate(in, out);
            // A declared Range bounds every output it has an ordered pair for.
            const std::vector<double>* range = function->GetDeclaredRange();
            if (range == nullptr) return;
            for (size_t j = 0; j < out.size() && 2 * j + 1 < range->size(); ++j) {
                const double low = (*range)[2 * j];
                const double high = (*range)[2 * j + 1];
                if (low <= high && (out[j] < low || out[j] > high)) ok = false;
            }
        });
    }
    FunctionAnswer([&] { (void)function->GetOutputCount(); });
    FunctionAnswer([&] { (void)function->GetRange(); });
    FunctionAnswer([&] {
        if (function->CanSetOutputCount(3)) (void)function->SetOutputCount(3);
    });
    FunctionAnswer([&] { function->Evaluate(in, out); });
    return ok;
}

inline bool FuzzCalculator(const uint8_t* data, size_t size) {
    GBuffer text(data, static_cast<int>(size));
    GOCalculatorProgram program;
    try {
        GMemoryInStream source(text);
        program.Compile(source);
    } catch (const GException&) {
        return !program.IsCompiled();
    }
    const double inputs[3] = {0.5, -2, 7};
    for (int32_t count = 0; count <= 3; ++count) {
        int32_t first = -1;
        for (int pass = 0; pass < 2; ++pass) {
            // The same inputs leave the same stack.
            int32_t depth = -2;
            FunctionAnswer([&] {
                program.Run(inputs, count);
                depth = program.GetDepth();
            });
            if (pass == 0) first = depth;
            if (pass == 1 && depth != first) return false;
        }
    }
    return true;
}

}  // namespace vandrelfuzz
