#include "certification/kp2/KP2Properties.h"

#include <sstream>

#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Time.h"
#include "certification/kp2/KP2Toolkit.h"

namespace KP2 {

namespace {

// The toolkit's id for a path that cannot be, which it also gives for a
// typed read of a struct or an array.
constexpr int kBadPath = 102;

const std::string& NS() { return Toolkit::GetNamespace(); }

const char* const kStateNames[] = {"Errors", "Warnings", "Info", "Success", "Unknown"};

}  // namespace

std::string FieldPath(const std::string& structPath, const char* name) {
    // The toolkit's composition with the prefix kept by the toolkit class:
    // no registry lookup for each of the many fields read.
    const std::string& prefix = Toolkit::GetPrefix();
    const size_t length = std::char_traits<char>::length(name);
    if (structPath.empty() || length == 0) return GXmpComposeStructFieldPath(NS(), structPath, NS(), name);
    std::string path;
    path.reserve(structPath.size() + 1 + prefix.size() + length);
    path.append(structPath).append(1, '/').append(prefix).append(name, length);
    return path;
}

std::string ItemPath(const std::string& arrayPath, int32_t index) {
    return GXmpComposeArrayItemPath(NS(), arrayPath, index);
}

std::string TopPath(const char* name) { return Toolkit::GetPrefix() + name; }

int32_t CountArrayItems(const XMPSource& xmp, const std::string& arrayPath, uint32_t formMask,
                        int32_t checks) {
    uint32_t options = 0;
    int32_t count = 0;
    if (xmp.GetProperty(NS(), arrayPath, nullptr, &options)) {
        if (options & formMask) {
            count = xmp.CountArrayItems(NS(), arrayPath);
        } else if (checks & kCheckForm) {
            throw PropertyException(Code::kPropertyWrongType, arrayPath);
        }
    }
    if (count == 0 && (checks & kCheckNotEmpty)) throw PropertyException(Code::kPropertyMissing, arrayPath);
    return count;
}

bool GetTextField(const XMPSource& xmp, const std::string& structPath, const char* name, bool required,
                  std::string& text) {
    const std::string path = FieldPath(structPath, name);
    uint32_t options = 0;
    text.clear();
    const bool found = xmp.GetProperty(NS(), path, &text, &options);
    if (found && (options & kOptComposite)) throw PropertyException(Code::kPropertyWrongType, path);
    if (text.empty() && required) throw PropertyException(Code::kPropertyMissing, path);
    return found;
}

void SetTextField(GXmpMeta& xmp, const std::string& structPath, const char* name, const std::string& text,
                  bool required) {
    if (!required && text.empty()) return;
    xmp.SetProperty(NS(), FieldPath(structPath, name), text, 0);
}

void DeleteField(GXmpMeta& xmp, const std::string& structPath, const char* name) {
    xmp.DeleteProperty(NS(), FieldPath(structPath, name));
}

bool GetIntField(const XMPSource& xmp, const std::string& structPath, const char* name, bool required,
                 int64_t& value) {
    value = 0;
    const std::string path = FieldPath(structPath, name);
    int32_t number = 0;
    bool found = false;
    try {
        found = xmp.GetPropertyInt32(NS(), path, &number);
    } catch (const GXmpError& error) {
        if (error.GetID() == kBadPath) throw PropertyException(Code::kPropertyWrongType, path);
        throw;
    }
    if (!found && required) throw PropertyException(Code::kPropertyMissing, path);
    value = number;
    return found;
}

void SetIntField(GXmpMeta& xmp, const std::string& structPath, const char* name, int32_t value) {
    xmp.SetPropertyInt32(NS(), FieldPath(structPath, name), value, 0);
}

bool GetInt64Field(const XMPSource& xmp, const std::string& structPath, const char* name, bool required,
                   int64_t& value) {
    value = 0;
    std::string text;
    const bool found = GetTextField(xmp, structPath, name, required, text);
    if (found) {
        std::istringstream in(text);
        long long number = 0;
        in >> number;
        // A failed extraction leaves 0, or the nearest limit beyond range.
        value = static_cast<int64_t>(number);
    }
    return found;
}

void SetInt64Field(GXmpMeta& xmp, const std::string& structPath, const char* name, int64_t value) {
    xmp.SetPropertyInt64(NS(), FieldPath(structPath, name), value, 0);
}

bool GetDateField(const XMPSource& xmp, const std::string& structPath, const char* name, bool required,
                  std::tm& time) {
    time = ZeroTime();
    const std::string path = FieldPath(structPath, name);
    XmpDateTime date{};
    bool found = false;
    try {
        found = xmp.GetPropertyDate(NS(), path, &date);
    } catch (const GXmpError& error) {
        if (error.GetID() == kBadPath) throw PropertyException(Code::kPropertyWrongType, path);
        throw;
    }
    if (found) {
        time = DateFromXMP(date);
    } else if (required) {
        throw PropertyException(Code::kPropertyMissing, path);
    }
    return found;
}

void SetDateField(GXmpMeta& xmp, const std::string& structPath, const char* name, const std::tm& time,
                  bool required) {
    if (!required && IsZeroTime(time)) return;
    // The layer keeps UTC: written with its designator, so that no reader
    // takes it for a local time.
    xmp.SetProperty(NS(), FieldPath(structPath, name), GXmpFormatDate(DateToXMP(time)), 0);
}

bool ReadAltText(const XMPSource& xmp, const std::string& path, AltText& text) {
    text.GetPairs().clear();
    uint32_t options = 0;
    if (!xmp.GetProperty(NS(), path, nullptr, &options)) return false;
    if (!(options & kOptAltText)) throw PropertyException(Code::kPropertyWrongType, path);
    const int32_t count = xmp.CountArrayItems(NS(), path);
    for (int32_t i = 1; i <= count; ++i) {
        const std::string itemPath = ItemPath(path, i);
        std::string value;
        uint32_t itemOptions = 0;
        xmp.GetArrayItem(NS(), path, i, &value, &itemOptions);
        if (itemOptions & kOptComposite) throw PropertyException(Code::kPropertyWrongType, itemPath);
        std::string language;
        if (!xmp.GetProperty(NS(), itemPath + "/?xml:lang", &language))
            throw PropertyException(Code::kPropertyWrongType, itemPath);
        text.GetPairs().emplace_back(NormalizeLanguage(language), value);
    }
    return true;
}

bool GetAltTextField(const XMPSource& xmp, const std::string& structPath, const char* name, bool required,
                     AltText& text) {
    const std::string path = FieldPath(structPath, name);
    const bool found = ReadAltText(xmp, path, text);
    if (!found && required) throw PropertyException(Code::kPropertyMissing, path);
    return found;
}

void WriteAltText(GXmpMeta& xmp, const std::string& path, const AltText& text) {
    for (const AltText::Pair& pair : text.GetPairs()) {
        xmp.AppendArrayItem(NS(), path, kOptAltText, pair.second, 0);
        xmp.SetProperty(NS(), ItemPath(path, kGXmpLastItem) + "/?xml:lang", pair.first, 0);
    }
}

void SetAltTextField(GXmpMeta& xmp, const std::string& structPath, const char* name, const AltText& text,
                     bool required) {
    if (!required && text.IsEmpty()) return;
    WriteAltText(xmp, FieldPath(structPath, name), text);
}

bool ReadDataItem(const XMPSource& xmp, const std::string& itemPath, Root* container, std::string& tag,
                  DataValue& value) {
    tag.clear();
    value = DataValue();
    uint32_t options = 0;
    if (!xmp.GetProperty(NS(), itemPath, nullptr, &options)) return false;
    if (!(options & kOptStruct)) throw PropertyException(Code::kPropertyWrongType, itemPath);
    GetTextField(xmp, itemPath, "tag", true, tag);
    std::string text;
    std::string base64;
    std::string ref;
    const bool hasText = GetTextField(xmp, itemPath, "text", false, text);
    const bool hasBase64 = GetTextField(xmp, itemPath, "base64", false, base64);
    const bool hasRef = GetTextField(xmp, itemPath, "ref", false, ref);
    if (hasText) {
        if (hasBase64 || hasRef) throw PropertyException(Code::kPropertyWrongType, itemPath);
        value.Set(text, DataValue::kText, container);
    } else if (hasBase64) {
        if (hasRef) throw PropertyException(Code::kPropertyWrongType, itemPath);
        value.Set(GXmpDecodeBase64(base64), DataValue::kBinary, container);
    } else if (hasRef) {
        value.SetReference(ref, container);
    } else {
        throw PropertyException(Code::kPropertyWrongType, itemPath);
    }
    return true;
}

void WriteDataItem(GXmpMeta& xmp, const std::string& itemPath, Root* container, const std::string& tag,
                   const DataValue& value) {
    SetTextField(xmp, itemPath, "tag", tag, true);
    switch (value.GetKind()) {
        case DataValue::kText:
            SetTextField(xmp, itemPath, "text", value.GetRawValue(), true);
            DeleteField(xmp, itemPath, "base64");
            DeleteField(xmp, itemPath, "ref");
            break;
        case DataValue::kBinary: {
            std::string bytes;
            value.GetValue(bytes);
            DeleteField(xmp, itemPath, "text");
            SetTextField(xmp, itemPath, "base64", GXmpEncodeBase64(bytes), true);
            DeleteField(xmp, itemPath, "ref");
            break;
        }
        case DataValue::kReference:
            DeleteField(xmp, itemPath, "text");
            DeleteField(xmp, itemPath, "base64");
            SetTextField(xmp, itemPath, "ref", value.GetRawValue(), true);
            break;
        default:
            break;
    }
}

std::string StateToText(int32_t state) {
    if (state < 0 || state > 4) return std::string();
    return kStateNames[state];
}

int32_t TextToState(const std::string& text) {
    for (int32_t state = 0; state <= 4; ++state)
        if (text == kStateNames[state]) return state;
    throw SimpleException(Code::kBadCertificateState);
}

void MoveArrayItem(GXmpMeta& xmp, const std::string& arrayPath, int32_t from, int32_t to) {
    if (from == to) return;
    GXmpMeta holding;
    const std::string holdingPath = TopPath("holding_property");
    GXmpDuplicateSubtree(xmp, holding, NS(), ItemPath(arrayPath, from), NS(), holdingPath);
    xmp.DeleteArrayItem(NS(), arrayPath, from);
    xmp.SetArrayItem(NS(), arrayPath, to, std::string(), kOptInsertBefore | kOptStruct);
    GXmpDuplicateSubtree(holding, xmp, NS(), holdingPath, NS(), ItemPath(arrayPath, to));
}

}  // namespace KP2
