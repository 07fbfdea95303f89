#include "core/fields/EditorFixedValues.h"

#include <QHash>
#include <QStringList>

#include "core/fields/FieldValues.h"

namespace MarloxSupportCommon {

namespace {

const QHash<QString, QStringList>& Table() {
    namespace V = FieldValues;
    static const QHash<QString, QStringList> table = [] {
        const std::pair<QString, QString> rows[] = {
            {V::KW_NONE, QString()},
            {V::KW_NOBOOL, V::BOOL_NO},
            {V::KW_AUTOMANAGED, V::MARK_AUTOMANAGED},
            {V::KW_AUTOMATIC, V::TEXT_AUTOMATIC},
            {V::KW_DATAMODEL, V::MARK_DATAMODEL},
            {V::KW_JOBNAME, V::MARK_JOBNAME},
            {V::KW_ALLFILES, V::TEXT_ALLFILES},
            {V::KW_ALLFOLDERS, V::TEXT_ALLFOLDERS},
            {V::KW_ALLOTHERFILES, V::TEXT_ALLOTHERFILES},
            {V::KW_ALLOTHERFOLDERS, V::TEXT_ALLOTHERFOLDERS},
            {V::KW_NOFILES, V::TEXT_NOFILES},
            {V::KW_NOFOLDERS, V::TEXT_NOFOLDERS},
            {V::KW_USERDATA, V::VALUE_USERDATA},
            {V::KW_SYSTEMDATA, V::VALUE_SYSTEMDATA},
            {V::KW_DEFAULT, V::TEXT_DEFAULT},
            {V::KW_NEXT, V::TEXT_NEXT},
            {V::KW_CURRENT, V::TEXT_CURRENT},
            {V::KW_ALL, V::TEXT_ALLFOLDERS},
            {V::KW_ALL, V::TEXT_ALLFILES},
            {V::KW_ALLOTHER, V::TEXT_ALLOTHERFOLDERS},
            {V::KW_ALLOTHER, V::TEXT_ALLOTHERFILES},
            {V::KW_NO, V::TEXT_NOFOLDERS},
            {V::KW_NO, V::TEXT_NOFILES},
        };
        QHash<QString, QStringList> built;
        for (const auto& [keyword, value] : rows) built[keyword].append(value);
        return built;
    }();
    return table;
}

}  // namespace

bool EditorFixedValues::HasFixedValues(const QString& keyword) { return Table().contains(keyword); }

bool EditorFixedValues::HasFixedValues(const QString& keyword, const QString& suffix) {
    return Table().contains(keyword) || Table().contains(keyword + suffix);
}

bool EditorFixedValues::IsFixedValue(const QString& keyword, const QString& value) {
    const auto row = Table().constFind(keyword);
    if (row == Table().constEnd()) return false;
    for (const QString& fixed : *row)
        if (value.compare(fixed, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace MarloxSupportCommon
