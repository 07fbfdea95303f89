#pragma once

// The content generator's fuzz entry: fuzzed content is parsed over the
// interpreter fixture's resources, and a content that parses is written
// twice. Both writings must give the same bytes (but for the names of the
// ExtGStates made anew each time), and what is written must parse again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/objects/GAFilter.h"
// After the filter type, which the interpreter fixture uses whole.
#include "ContentInterpreterFuzzEntries.h"
#include "base/core/GException.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/processing/GOContentGenerator.h"

namespace vandrelfuzz {

// The bytes with every "/GS<digits> gs" written "/GS gs".
inline std::string WithoutMadeNames(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        if (bytes.compare(i, 3, "/GS") == 0) {
            size_t j = i + 3;
            while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') ++j;
            if (j > i + 3 && bytes.compare(j, 4, " gs\n") == 0) {
                out += "/GS";
                i = j;
                continue;
            }
        }
        out += bytes[i++];
    }
    return out;
}

inline bool Parse(InterpreterFixture& fixture, const std::string& text, GOContent& content) {
    std::vector<GBuffer> parts{GBuffer(text.data(), static_cast<int>(text.size()))};
    try {
        GOContentInterpreter interpreter;
        interpreter.Interpret(parts, &fixture.Manager(), &content, 65536);
    } catch (const GException&) {
        return false;
    }
    return true;
}

inline bool Generate(InterpreterFixture& fixture, GOContent& content, std::string& out) {
    GOContentGenerator generator(&fixture.Manager());
    try {
        content.Accept(&generator);
    } catch (const GException&) {
        return false;
    }
    const GBuffer bytes = generator.GetResult();
    out.assign(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    return true;
}

inline bool FuzzContentGenerator(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    InterpreterFixture fixture;
    GOPageContent content;
    if (!Parse(fixture, text, content)) return true;
    std::string first;
    std::string second;
    const bool wrote = Generate(fixture, content, first);
    if (Generate(fixture, content, second) != wrote) return false;
    if (!wrote) return true;
    if (WithoutMadeNames(first) != WithoutMadeNames(second)) return false;
    GOPageContent again;
    return Parse(fixture, first, again);
}

}  // namespace vandrelfuzz
