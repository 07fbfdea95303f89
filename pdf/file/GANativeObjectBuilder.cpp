#include "pdf/file/GANativeObjectBuilder.h"

#include "base/core/GName.h"
#include "pdf/file/PdfObjectParserImp.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAScalarNativeImp.h"

GAObject GANativeObjectBuilder::MakeInteger(int64_t value) {
    return GAObject(new GANumberNativeImp(static_cast<double>(value)));
}

GAObject GANativeObjectBuilder::MakeReal(double value) { return GAObject(new GANumberNativeImp(value)); }

GAObject GANativeObjectBuilder::MakeString(GBuffer& bytes, bool hex) {
    return GAObject(new GAStringNativeImp(bytes, hex));
}

GAObject GANativeObjectBuilder::MakeName(GBuffer& bytes) { return GAObject(new GANameNativeImp(bytes)); }

GAObject GANativeObjectBuilder::MakeBool(bool value) { return GAObject(new GABoolNativeImp(value)); }

GAObject GANativeObjectBuilder::MakeNull() { return GANull(); }

GAObject GANativeObjectBuilder::MakeReference(uint32_t target, uint16_t targetGeneration) {
    return GAObject(new GANativeIndirectReference(GAObjectID(target, targetGeneration)));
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
    GAObject array(new GAArrayNativeImp());
    nesting.emplace_back(array.GetImp(), 1);
    return array;
}

void GANativeObjectBuilder::Append(GAObject& array, GAObject& element) {
    Nest(array, element);
    static_cast<GAArrayNativeImp*>(array.GetImp())->AppendRaw(element.GetImp());
}

GAObject GANativeObjectBuilder::MakeDict() {
    GAObject dict(new GADictNativeImp());
    nesting.emplace_back(dict.GetImp(), 1);
    return dict;
}

void GANativeObjectBuilder::Set(GAObject& dict, GBuffer& key, GAObject& value) {
    Nest(dict, value);
    GName name;
    name.Assign(key);
    static_cast<GADictNativeImp*>(dict.GetImp())->SetRaw(name, value.GetImp());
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

bool GANativeObjectBuilder::IsNull(const GAObject& value) const {
    return value.IsValid() && value.GetType() == kGANullType;
}

GAObject GANativeObjectBuilder::Parse(GInStream* input) {
    stream = false;
    identified = false;
    streamStart = 0;
    number = 0;
    generation = 0;
    nesting.clear();
    struct Forget {
        std::vector<std::pair<const GAObjectImp*, int32_t>>& open;
        ~Forget() { open.clear(); }
    } forget{nesting};
    PdfObjectParser parser;
    GAObject object = parser.Parse<GAObject>(input, *this);
    created = parser.GetCreatedCount();
    return object;
}
