#include "presets/actionlists/GmCanonicalText.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectKey.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmLimits.h"

namespace {

// Deeper than any profile nests, and well within a thread's stack.
constexpr int32_t kMaxDepth = 128;
constexpr int32_t kMaxText = 256 << 20;
// Shared objects are written at every place they stand, so a graph of a few
// objects can stand for an enormous text: the walk is bounded too.
constexpr int64_t kMaxVisits = int64_t{1} << 22;

struct KeyHash {
    size_t operator()(const GAObjectKey& key) const { return key.Hash(); }
};

class CanonicalWriter {
public:
    explicit CanonicalWriter(GBuffer& o) : out(o) {}

    void Write(const GAObject& object, int32_t depth) {
        if (!object.IsValid() || depth > kMaxDepth) return;
        if (++visits > kMaxVisits) throw GSimpleException(GExceptionCode::kBufferTooLong);
        const GAObjectKey key(object);
        // An object met again on the way down is a cycle.
        if (!onPath.insert(key).second) return;
        switch (object.GetType()) {
            case kGANullType:
                Append("null", 4);
                break;
            case kGABoolType:
                GABool(object).GetValue() ? Append("true", 4) : Append("false", 5);
                break;
            case kGANumberType: {
                char text[24];
                const auto end = std::to_chars(text, text + sizeof text, GANumber(object).GetInt64()).ptr;
                Append(text, static_cast<int>(end - text));
                break;
            }
            case kGANameType:
                Append(GAName(object).GetBytes());
                break;
            case kGAStringType:
                Append(GAString(object).GetBytes());
                break;
            case kGAArrayType: {
                const GAArray array(object);
                const int32_t count = array.GetCount();
                for (int32_t i = 0; i < count; ++i) Write(array.Get(i), depth + 1);
                break;
            }
            case kGADictType:
                WriteDict(GADict(object), depth);
                break;
            case kGAStreamType: {
                GBuffer data;
                GAStream(object).GetData(data, GmLimits::kMaxDecodedStream);
                Append(data);
                break;
            }
            default:
                break;
        }
        onPath.erase(key);
    }

private:
    void WriteDict(const GADict& dict, int32_t depth) {
        std::vector<std::pair<GName, GAObject>> entries;
        GADictIterator it(dict);
        GName key;
        GAObject value;
        while (it.Next(key, value)) entries.emplace_back(key, value);
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first.GetText() < b.first.GetText(); });
        for (const auto& [name, entry] : entries) {
            Append(name.GetText());
            Write(entry, depth + 1);
        }
    }

    void Append(const GBuffer& bytes) { Append(bytes.GetData(), bytes.GetLength()); }
    void Append(const char* bytes, int n) {
        if (n > kMaxText - out.GetLength()) throw GSimpleException(GExceptionCode::kBufferTooLong);
        out.Append(bytes, n);
    }

    GBuffer& out;
    std::unordered_set<GAObjectKey, KeyHash> onPath;
    int64_t visits = 0;
};

}  // namespace

void GmAppendCanonicalText(const GAObject& object, GBuffer& out) { CanonicalWriter(out).Write(object, 0); }
