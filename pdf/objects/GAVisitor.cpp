#include "pdf/objects/GAVisitor.h"

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectWriter.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"

GAVisitor::~GAVisitor() = default;

void GAVisitor::VisitObject(const GAObject&) {}
void GAVisitor::VisitNull(const GANull& object) { VisitObject(object); }
void GAVisitor::VisitBool(const GABool& object) { VisitObject(object); }
void GAVisitor::VisitNumber(const GANumber& object) { VisitObject(object); }
void GAVisitor::VisitName(const GAName& object) { VisitObject(object); }
void GAVisitor::VisitString(const GAString& object) { VisitObject(object); }
void GAVisitor::BeginArray(const GAArray& array) { VisitObject(array); }
void GAVisitor::BeginDict(const GADict& dict) { VisitObject(dict); }
void GAVisitor::BeginStream(const GAStream& stream) { VisitObject(stream); }
void GAVisitor::BeginDoc(const GADoc& doc) { VisitObject(doc); }
void GAVisitor::VisitKey(const GName&) {}
void GAVisitor::ArrayIndex(int32_t) {}
void GAVisitor::EndArray(const GAArray&) {}
void GAVisitor::EndDict(const GADict&) {}
void GAVisitor::EndStream(const GAStream&) {}
void GAVisitor::EndDoc(const GADoc&) {}

GAVisitorBlock::GAVisitorBlock(const GArray<GAVisitor*>& list) : visitors(list) {}
GAVisitorBlock::~GAVisitorBlock() = default;

#define G_FORWARD(Operation, Type)                                         \
    void GAVisitorBlock::Operation(Type argument) {                        \
        for (GAVisitor * visitor : visitors) visitor->Operation(argument); \
    }
G_FORWARD(VisitObject, const GAObject&)
G_FORWARD(VisitNull, const GANull&)
G_FORWARD(VisitBool, const GABool&)
G_FORWARD(VisitNumber, const GANumber&)
G_FORWARD(VisitName, const GAName&)
G_FORWARD(VisitString, const GAString&)
G_FORWARD(BeginArray, const GAArray&)
G_FORWARD(BeginDict, const GADict&)
G_FORWARD(BeginStream, const GAStream&)
G_FORWARD(BeginDoc, const GADoc&)
G_FORWARD(VisitKey, const GName&)
G_FORWARD(ArrayIndex, int32_t)
G_FORWARD(EndArray, const GAArray&)
G_FORWARD(EndDict, const GADict&)
G_FORWARD(EndStream, const GAStream&)
G_FORWARD(EndDoc, const GADoc&)
#undef G_FORWARD

GAInlineGenerator::GAInlineGenerator(GBuffer& out) : output(&out) {}
GAInlineGenerator::~GAInlineGenerator() = default;

namespace {

GAObjectWriter Inline(GBuffer& out) { return GAObjectWriter(out, GAObjectWriter::Layout::kInline); }

}  // namespace

void GAInlineGenerator::VisitNull(const GANull&) { Inline(*output).Null(); }
void GAInlineGenerator::VisitBool(const GABool& object) { Inline(*output).Bool(object.GetValue()); }
void GAInlineGenerator::VisitNumber(const GANumber& object) { Inline(*output).Number(object.GetValue()); }
void GAInlineGenerator::VisitName(const GAName& object) { Inline(*output).Name(object.GetBytes()); }
void GAInlineGenerator::VisitString(const GAString& object) {
    Inline(*output).String(object.GetBytes(), object.IsHex());
}
void GAInlineGenerator::BeginArray(const GAArray&) { Inline(*output).BeginArray(); }
void GAInlineGenerator::EndArray(const GAArray&) { Inline(*output).EndArray(); }
void GAInlineGenerator::BeginDict(const GADict&) { Inline(*output).BeginDict(); }
void GAInlineGenerator::VisitKey(const GName& key) { Inline(*output).Key(key.GetText()); }
void GAInlineGenerator::EndDict(const GADict&) { Inline(*output).EndDict(); }
