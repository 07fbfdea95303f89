#include "pdf/file/GAInlineObjectBuilder.h"

#include "base/core/GName.h"
#include "pdf/file/PdfObjectParserImp.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAArrayInlineImp.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObjectInlineImp.h"

GAObject GAInlineObjectBuilder::MakeInteger(int64_t value) {
    return GAObject(new GANumberInlineImp(nullptr, static_cast<double>(value)));
}

GAObject GAInlineObjectBuilder::MakeReal(double value) {
    return GAObject(new GANumberInlineImp(nullptr, value));
}

GAObject GAInlineObjectBuilder::MakeString(GBuffer& bytes, bool hex) {
    // The notation counts for encryption: hex Contents stay in the clear.
    auto* imp = new GAStringInlineImp(nullptr, bytes);
    imp->SetHex(hex);
    return GAObject(imp);
}

GAObject GAInlineObjectBuilder::MakeName(GBuffer& bytes) {
    return GAObject(new GANameInlineImp(nullptr, bytes));
}

GAObject GAInlineObjectBuilder::MakeBool(bool value) { return GAObject(new GABoolInlineImp(nullptr, value)); }

GAObject GAInlineObjectBuilder::MakeNull() { return GANull(); }

GAObject GAInlineObjectBuilder::MakeReference(uint32_t target, uint16_t targetGeneration) {
    return GAObject(new GANativeIndirectReference(GAObjectID(target, targetGeneration)));
}

GAObject GAInlineObjectBuilder::MakeArray() { return GAObject(new GAArrayInlineImp(nullptr)); }

// The containers filled are the ones MakeArray and MakeDict made.
void GAInlineObjectBuilder::Append(GAObject& array, GAObject& element) {
    static_cast<GAArrayInlineImp*>(array.GetImp()->AsArray())->Fill(element);
}

GAObject GAInlineObjectBuilder::MakeDict() { return GAObject(new GADictInlineImp(nullptr)); }

void GAInlineObjectBuilder::Set(GAObject& dict, GBuffer& key, GAObject& value) {
    GName name;
    name.Assign(key);
    static_cast<GADictInlineImp*>(dict.GetImp()->AsDict())->Fill(name, value);
}

GAObject GAInlineObjectBuilder::MakeStream(GAObject& dict, int64_t dataStart) {
    stream = true;
    streamStart = dataStart;
    return dict;
}

void GAInlineObjectBuilder::SetIdentity(GAObject&, uint32_t objectNumber, uint16_t objectGeneration) {
    number = objectNumber;
    generation = objectGeneration;
}

void GAInlineObjectBuilder::SetNullIdentity(uint32_t objectNumber, uint16_t objectGeneration) {
    number = objectNumber;
    generation = objectGeneration;
}

bool GAInlineObjectBuilder::IsNull(const GAObject& value) const {
    return value.IsValid() && value.GetType() == kGANullType;
}

void GAInlineObjectBuilder::Clear() {
    stream = false;
    streamStart = 0;
    number = 0;
    generation = 0;
}

GAObject GAParseInlineObject(GInStream* input, GAInlineObjectBuilder& builder) {
    builder.Clear();
    PdfObjectParser parser;
    return parser.Parse<GAObject>(input, builder);
}
