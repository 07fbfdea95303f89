#include "variables/engine/GvOperatorConstant.h"

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <cstring>

#include "base/core/GNumberConversions.h"
#include "base/io/GEncoding.h"
#include "presets/database/GxfXml.h"

const GName GvOperatorConstant::kID("com.orvanta.operator.constant");

GvOperatorConstant::GvOperatorConstant(const GvVariant& value, bool allowKeyboardInput, bool allowPredefined,
                                       const GArray<GvPredefinedValue>& predefined)
    : value(value),
      allowKeyboardInput(allowKeyboardInput),
      allowPredefined(allowPredefined),
      predefined(predefined) {}

GvValue GvOperatorConstant::Evaluate(GvEnvironment& environment, GvArguments& arguments) {
    (void)environment;
    (void)arguments;
    return GvValue(value, 0);
}

std::unique_ptr<GvOperator> GvOperatorConstant::Clone() const {
    return std::make_unique<GvOperatorConstant>(value, true, false, GArray<GvPredefinedValue>());
}

bool GvOperatorConstant::Validate() const {
    return !(value.IsEmpty() && allowKeyboardInput && !allowPredefined && predefined.IsEmpty());
}

const char* GvOperatorConstant::TypeName(const GvVariant& value) {
    switch (value.GetKind()) {
        case GvVariant::kInt:
        case GvVariant::kInt64:
        case GvVariant::kDouble:
            return "Number";
        case GvVariant::kText:
            return "String";
        case GvVariant::kBool:
            return "Boolean";
        case GvVariant::kEmpty:
            break;
    }
    return "";
}

void GvOperatorConstant::WriteTextElement(_xmlTextWriter* writer, const char* name,
                                          const GString& text) const {
    CheckWriterResult(xmlTextWriterStartElement(writer, BAD_CAST name));
    CheckWriterResult(GxfXmlWriteString(writer, text));
    CheckWriterResult(xmlTextWriterEndElement(writer));
}

void GvOperatorConstant::WritePredefined(_xmlTextWriter* writer) const {
    if (predefined.IsEmpty()) return;
    CheckWriterResult(xmlTextWriterStartElement(writer, BAD_CAST "Predefined"));
    for (const GvPredefinedValue& entry : predefined) {
        CheckWriterResult(xmlTextWriterStartElement(writer, BAD_CAST "Item"));
        GString text = entry.GetValue().ToString();
        if (!text.IsEmpty()) WriteTextElement(writer, "Value", text);
        const char* type = TypeName(entry.GetValue());
        if (*type) WriteTextElement(writer, "ValueType", GString(type));
        if (!entry.GetLabel().IsEmpty()) WriteTextElement(writer, "Label", entry.GetLabel());
        CheckWriterResult(xmlTextWriterEndElement(writer));
    }
    CheckWriterResult(xmlTextWriterEndElement(writer));
}

void GvOperatorConstant::WriteData(_xmlTextWriter* writer, int32_t& version) {
    if (!value.IsEmpty()) {
        GString text = value.ToString();
        if (!text.IsEmpty()) WriteTextElement(writer, "Value", text);
        WriteTextElement(writer, "ValueType", GString(TypeName(value)));
    }
    if (allowKeyboardInput && !allowPredefined && predefined.IsEmpty()) {
        version = 1;
        return;
    }
    version = 2;
    if (!allowKeyboardInput) WriteTextElement(writer, "AllowKeyboardInput", GString("false"));
    if (allowPredefined) WriteTextElement(writer, "AllowPredefined", GString("true"));
    WritePredefined(writer);
}

namespace {

bool IsNamed(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

GvPredefinedValue ReadItem(xmlNodePtr item) {
    GString text;
    GString type;
    GString label;
    for (xmlNodePtr child = item->children; child; child = child->next) {
        if (IsNamed(child, "Value"))
            text = GxfXmlNodeText(child, false);
        else if (IsNamed(child, "ValueType"))
            type = GxfXmlNodeText(child, true);
        else if (IsNamed(child, "Label"))
            label = GxfXmlNodeText(child, false);
    }
    return GvPredefinedValue(GvOperatorConstant::ValueFromText(text, type), label);
}

}  // namespace

bool GvOperatorConstant::ReadData(_xmlNode* element, int32_t version) {
    value.Clear();
    allowKeyboardInput = true;
    allowPredefined = false;
    predefined.SetSize(0);
    if (!element) return version < 3;
    GString text;
    GString type;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (IsNamed(child, "Value")) {
            text = GxfXmlNodeText(child, false);
        } else if (IsNamed(child, "ValueType")) {
            type = GxfXmlNodeText(child, true);
        } else if (IsNamed(child, "AllowKeyboardInput")) {
            allowKeyboardInput = GxfXmlNodeText(child, true) == GString("true");
        } else if (IsNamed(child, "AllowPredefined")) {
            allowPredefined = GxfXmlNodeText(child, true) == GString("true");
        } else if (IsNamed(child, "Predefined")) {
            predefined.SetSize(0);
            for (xmlNodePtr item = child->children; item; item = item->next) {
                if (IsNamed(item, "Item")) predefined.Append(ReadItem(item));
            }
        } else if (IsNamed(child, "OperatorType")) {
            SetDataChanged();
        }
    }
    value = ValueFromText(text, type);
    return version < 3;
}

GvVariant GvOperatorConstant::ValueFromText(const GString& text, const GString& typeName) {
    GString work(text);
    work.ToLower();
    GString::TrimLeft(work);
    GString::TrimRight(work);
    GvVariant result;
    if (!typeName.IsEmpty()) {
        if (typeName == GString("Boolean"))
            result.SetBool(work == GString("true"));
        else if (typeName == GString("Number"))
            result.SetNumber(work.ToDouble());
        else if (typeName == GString("String"))
            result.SetString(text);
        return result;
    }
    if (text.IsEmpty()) return result;
    if (work == GString("false") || work == GString("true")) {
        result.SetBool(work == GString("true"));
        return result;
    }
    GBuffer bytes = work.ToBuffer(GEncoding::GetUTF8());
    bool hasZero = std::memchr(bytes.GetData(), 0, static_cast<size_t>(bytes.GetLength())) != nullptr;
    if (!hasZero && GIsNumberSyntax(bytes)) {
        result.SetNumber(work.ToDouble());
        return result;
    }
    result.SetString(text);
    return result;
}
