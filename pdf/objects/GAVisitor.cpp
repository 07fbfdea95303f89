#include "pdf/objects/GAVisitor.h"

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAEscapeText.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAStream.h"

GAVisitor::~GAVisitor() = default;

void GAVisitor::Visit(const GAObject&) {}
void GAVisitor::VisitNull(const GANull& object) { Visit(object); }
void GAVisitor::VisitBool(const GABool& object) { Visit(object); }
void GAVisitor::VisitNumber(const GANumber& object) { Visit(object); }
void GAVisitor::VisitName(const GAName& object) { Visit(object); }
void GAVisitor::VisitString(const GAString& object) { Visit(object); }
void GAVisitor::BeginArray(const GAArray& array) { Visit(array); }
void GAVisitor::BeginDict(const GADict& dict) { Visit(dict); }
void GAVisitor::BeginStream(const GAStream& stream) { Visit(stream); }
void GAVisitor::BeginDoc(const GADoc& doc) { Visit(doc); }
void GAVisitor::DictKey(const GName&) {}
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
G_FORWARD(Visit, const GAObject&)
G_FORWARD(VisitNull, const GANull&)
G_FORWARD(VisitBool, const GABool&)
G_FORWARD(VisitNumber, const GANumber&)
G_FORWARD(VisitName, const GAName&)
G_FORWARD(VisitString, const GAString&)
G_FORWARD(BeginArray, const GAArray&)
G_FORWARD(BeginDict, const GADict&)
G_FORWARD(BeginStream, const GAStream&)
G_FORWARD(BeginDoc, const GADoc&)
G_FORWARD(DictKey, const GName&)
G_FORWARD(ArrayIndex, int32_t)
G_FORWARD(EndArray, const GAArray&)
G_FORWARD(EndDict, const GADict&)
G_FORWARD(EndStream, const GAStream&)
G_FORWARD(EndDoc, const GADoc&)
#undef G_FORWARD

GAInlineGenerator::GAInlineGenerator(GBuffer& out) : output(&out) {}
GAInlineGenerator::~GAInlineGenerator() = default;

void GAInlineGenerator::VisitNull(const GANull&) { *output += "null\n"; }

void GAInlineGenerator::VisitBool(const GABool& object) {
    *output += object.GetValue() ? "true\n" : "false\n";
}

void GAInlineGenerator::VisitNumber(const GANumber& object) {
    GBuffer text;
    text.FormatReal(false, object.GetValue());
    *output += text;
    *output += '\n';
}

void GAInlineGenerator::VisitName(const GAName& object) {
    *output += '/';
    GAAppendEscapedName(object.GetBytes(), *output);
    *output += '\n';
}

void GAInlineGenerator::VisitString(const GAString& object) {
    static const char kHex[] = "0123456789abcdef";
    const GBuffer bytes = object.GetBytes();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.GetData());
    const int n = bytes.GetLength();
    if (object.IsHex()) {
        *output += '<';
        for (int i = 0; i < n; ++i) {
            const char pair[2] = {kHex[p[i] >> 4], kHex[p[i] & 15]};
            output->Append(pair, 2);
        }
        *output += '>';
        return;
    }
    *output += '(';
    for (int i = 0; i < n; ++i) {
        char escaped = 0;
        switch (p[i]) {
            case 8:
                escaped = 'b';
                break;
            case 9:
                escaped = 't';
                break;
            case 10:
                escaped = 'n';
                break;
            case 12:
                escaped = 'f';
                break;
            case 13:
                escaped = 'r';
                break;
            case '(':
            case ')':
            case '\\':
                escaped = static_cast<char>(p[i]);
                break;
            default:
                *output += static_cast<char>(p[i]);
                continue;
        }
        const char pair[2] = {'\\', escaped};
        output->Append(pair, 2);
    }
    *output += ")\n";
}

void GAInlineGenerator::BeginArray(const GAArray&) { *output += "[ "; }
void GAInlineGenerator::EndArray(const GAArray&) { *output += "]\n"; }
void GAInlineGenerator::BeginDict(const GADict&) { *output += "<< "; }

void GAInlineGenerator::DictKey(const GName& key) {
    *output += '/';
    GAAppendEscapedName(key.GetText(), *output);
    *output += ' ';
}

void GAInlineGenerator::EndDict(const GADict&) { *output += ">>\n"; }
