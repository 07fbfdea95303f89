#include "pdf/file/GANativeObjectBuilder.h"

#include "base/core/GName.h"
#include "pdf/file/PdfObjectParserImp.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAScalarNativeImp.h"

namespace {

// The names of recent keys, each in a slot chosen by its length and end
// bytes: a name whose slot holds it already is made without the
// process-wide table (GName::Assign compares with its own text first).
constexpr int32_t kKeySlots = 64;
thread_local GName recentKeys[kKeySlots];

const GName& KeyName(const GBuffer& bytes) {
    const int32_t n = bytes.GetLength();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.GetData());
    const uint32_t mix = n > 0 ? static_cast<uint32_t>(n) * 31u + b[0] * 7u + b[n - 1] : 0u;
    GName& name = recentKeys[mix % kKeySlots];
    name.Assign(bytes);
    return name;
}

}  // namespace

void GANativeObjectBuilder::BindTo(GANativeDocument* document, const GAObjectID& indirectKey) {
    boundDocument = document;
    boundKey = indirectKey;
}

// The base versions only: a container is bound before anything is put in
// it, and each element as it is made. A reference keeps its target as key.
GAObject GANativeObjectBuilder::Made(GAObjectNativeImp* object, bool reference) {
    GAObject made(static_cast<GAObjectImp*>(object));
    if (boundDocument) {
        object->GAObjectNativeImp::SetDocument(boundDocument);
        if (!reference) object->GAObjectNativeImp::SetParentKey(boundKey);
    }
    return made;
}

GAObject GANativeObjectBuilder::MakeInteger(int64_t value) {
    return Made(new GANumberNativeImp(static_cast<double>(value)));
}

GAObject GANativeObjectBuilder::MakeReal(double value) { return Made(new GANumberNativeImp(value)); }

GAObject GANativeObjectBuilder::MakeString(GBuffer& bytes, bool hex) {
    return Made(new GAStringNativeImp(bytes, hex));
}

GAObject GANativeObjectBuilder::MakeName(GBuffer& bytes) { return Made(new GANameNativeImp(bytes)); }

GAObject GANativeObjectBuilder::MakeBool(bool value) { return Made(new GABoolNativeImp(value)); }

GAObject GANativeObjectBuilder::MakeNull() { return GANull(); }

GAObject GANativeObjectBuilder::MakeReference(uint32_t target, uint16_t targetGeneration) {
    return Made(new GANativeIndirectReference(GAObjectID(target, targetGeneration)), true);
}

// The parser finishes containers innermost first: a container value is the
// last one opened and still held, its container the one below it.
void GANativeObjectBuilder::Nest(const GAObject& container, const GAObject& value) {
    if (nesting.empty() || nesting.back().first != value.GetImp()) return;
    const int32_t inner = nesting.back().second;
    nesting.pop_back();
    if (nesting.empty() || nesting.back().first != container.GetImp())
        GAThrowFileError(GAExceptionCode::kParserError);
    int32_t& depth = nesting.back().second;
    if (inner + 1 > depth) depth = inner + 1;
    if (depth > kMaxNesting) GAThrowFileError(GAExceptionCode::kParserError);
}

GAObject GANativeObjectBuilder::MakeArray() {
    GAObject array = Made(new GAArrayNativeImp());
    nesting.emplace_back(array.GetImp(), 1);
    return array;
}

void GANativeObjectBuilder::Append(GAObject& array, GAObject& element) {
    Nest(array, element);
    static_cast<GAArrayNativeImp*>(array.GetImp())->AppendRaw(element.GetImp());
}

GAObject GANativeObjectBuilder::MakeDict() {
    GAObject dict = Made(new GADictNativeImp());
    nesting.emplace_back(dict.GetImp(), 1);
    return dict;
}

void GANativeObjectBuilder::Set(GAObject& dict, GBuffer& key, GAObject& value) {
    Nest(dict, value);
    static_cast<GADictNativeImp*>(dict.GetImp())->SetRaw(KeyName(key), value.GetImp());
}

GAObject GANativeObjectBuilder::MakeStream(GAObject& dict, int64_t dataStart) {
    stream = true;
    streamStart = dataStart;
    return dict;
}

void GANativeObjectBuilder::SetIdentity(GAObject&, uint32_t objectNumber, uint16_t objectGeneration) {
    identified = true;
    number = objectNumber;
    generation = objectGeneration;
}

void GANativeObjectBuilder::SetNullIdentity(uint32_t objectNumber, uint16_t objectGeneration) {
    nullIdentified = true;
    number = objectNumber;
    generation = objectGeneration;
}

// A dropped container leaves the open ones as a kept one would.
void GANativeObjectBuilder::SkipStray(GAObject& dict, GAObject& stray) {
    Nest(dict, stray);
    ++strays;
}

bool GANativeObjectBuilder::IsNull(const GAObject& value) const {
    return value.IsValid() && value.GetType() == kGANullType;
}

GAObject GANativeObjectBuilder::Parse(GInStream* input) {
    stream = false;
    identified = false;
    nullIdentified = false;
    empty = false;
    strays = 0;
    streamStart = 0;
    number = 0;
    generation = 0;
    // The room of the open containers (when small) is kept on the thread
    // between parses.
    using Nesting = std::vector<std::pair<const GAObjectImp*, int32_t>>;
    static thread_local Nesting spare;
    nesting.clear();
    nesting.swap(spare);
    struct Forget {
        Nesting& open;
        ~Forget() {
            open.clear();
            if (open.capacity() <= 64) open.swap(spare);
        }
    } forget{nesting};
    PdfObjectParser parser;
    GAObject object = parser.Parse<GAObject>(input, *this);
    created = parser.GetCreatedCount();
    return object;
}
