#pragma once

// The bodies of the fuzz targets of the property fields, shared with the test
// that replays their seeds. Each answers false when an invariant breaks.

#include <QString>
#include <QXmlStreamReader>
#include <cstddef>
#include <cstdint>

#include "SmallStack.h"
#include "core/fields/MarloxFields.h"
#include "core/fields/ValueDescriptionData.h"

namespace vandrelfuzz {

// The part of a value description that the writer of its kind keeps, written
// with that writer.
inline QString WrittenByKind(const MarloxSupportCommon::ValueDescriptionData& read) {
    namespace M = MarloxSupportCommon;
    const QString& kind = read.type;
    if (kind == QLatin1String("einfoedit") || kind == QLatin1String("mapeinfoedit"))
        return M::MakeEmailInfoDescription(kind, read.emailInfos);
    if (kind == QLatin1String("globaldatafieldsedit") || kind == QLatin1String("userdatafieldsedit") ||
        kind == QLatin1String("scriptermetadatafieldsedit"))
        return M::MakeDataFieldsDescription(kind, read.dataFields);
    if (kind == QLatin1String("OAuth2")) return M::MakeOAuth2Description(kind, read.oauth2);
    return M::MakeValueListDescription(kind, read.values, QString());
}

inline bool SameWrittenPart(const MarloxSupportCommon::ValueDescriptionData& a,
                            const MarloxSupportCommon::ValueDescriptionData& b) {
    return a.type == b.type && a.values == b.values && a.emailInfos == b.emailInfos &&
           a.dataFields == b.dataFields && a.oauth2 == b.oauth2 && a.text.isNull() && b.text.isNull();
}

inline bool WellFormed(const QString& text) {
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) reader.readNext();
    return !reader.hasError();
}

// Any text read as a value description: the streaming reader, then what the
// writer of its kind makes of it, which must be well-formed and read back to
// itself; the DOM readers of field descriptions and lists beside it.
inline bool FuzzValueDescriptionBody(const uint8_t* data, size_t size) {
    namespace M = MarloxSupportCommon;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const M::ValueDescriptionData all(text, false);
    const M::ValueDescriptionData shown(text, true);
    if (shown.values.size() > all.values.size() || shown.emailInfos.size() > all.emailInfos.size())
        return false;

    const M::ValueDescriptionData once(WrittenByKind(all), false);
    const QString written = WrittenByKind(once);
    if (!WellFormed(written)) return false;
    if (!SameWrittenPart(once, M::ValueDescriptionData(written, false))) return false;

    const M::MarloxFields fields(text);
    if (fields.IsValid() != fields.GetErrorText().isEmpty()) return false;
    if (!fields.IsValid() && !fields.GetFields().isEmpty()) return false;
    QString type;
    bool ok = true;
    M::ParseValueList(text, type, &ok);
    if (ok && !fields.IsValid()) return false;
    M::ParseValueTexts(text);
    M::ParseScriptExpressionValue(text);
    return true;
}

struct FieldsFuzzRun {
    const uint8_t* data;
    size_t size;
    bool result;
};

inline void* ValueDescriptionFuzzThread(void* argument) {
    auto* run = static_cast<FieldsFuzzRun*>(argument);
    run->result = FuzzValueDescriptionBody(run->data, run->size);
    return nullptr;
}

inline bool FuzzValueDescription(const uint8_t* data, size_t size) {
    FieldsFuzzRun run{data, size, false};
    return RunOnSmallStack(ValueDescriptionFuzzThread, &run) && run.result;
}

}  // namespace vandrelfuzz
