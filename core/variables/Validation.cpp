#include "core/variables/Validation.h"

#include <QFile>
#include <QFileInfo>

#include "core/fields/EditorFixedValues.h"
#include "core/fields/PropertyValidators.h"
#include "core/fields/ValueDescriptionData.h"
#include "core/flow/FlowObjectField.h"

namespace MXCore {

namespace {

using MarloxSupportCommon::EditorSpecialValues;
using MarloxSupportCommon::IPropertyValidator;
using MarloxSupportCommon::ValueDescription;

const QString kDefaultFileTypes = QStringLiteral(":/xml/xml_DefaultFileTypes.xml");
const QString kLegacyFreehand = QStringLiteral("Macromedia Freehand (*.fh;*.fh?)");

bool ContainsAny(const QStringList& list, const QString& value) {
    return list.contains(value, Qt::CaseInsensitive);
}

bool IsYesOrNo(const QString& value) { return value == QLatin1String("Yes") || value == QLatin1String("No"); }

bool IsTrueOrFalse(const QString& value) {
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

bool IntegerHolds(const QString& value) {
    bool ok = false;
    value.toLongLong(&ok, 10);
    return ok;
}

// Read in the C locale, so that "1.5" holds whatever the server's locale.
bool RationalHolds(const QString& value) {
    static const MarloxSupportCommon::DecimalValidator validator(-9999999999999.0, 9999999999999.0, 10);
    return validator.Validate(value) == IPropertyValidator::Acceptable;
}

bool TimeHolds(const QString& value) {
    return MarloxSupportCommon::TimeValidator().Validate(value) == IPropertyValidator::Acceptable;
}

bool PatternsHold(const QString& value) {
    return MarloxSupportCommon::FilePatternsValidator().Validate(value) == IPropertyValidator::Acceptable;
}

bool EnumHolds(const QString& type, const QString& value) {
    QString allowed = type;
    allowed.remove(QStringLiteral("enum:"), Qt::CaseInsensitive);
    return allowed.split(u';', Qt::SkipEmptyParts).contains(value);
}

bool IsChooser(const QString& kind) {
    return kind.contains(QLatin1String("choosefile"), Qt::CaseInsensitive) ||
           kind == QLatin1String("choosefolder");
}

bool IsPatternsKind(const QString& kind) {
    return kind == QLatin1String("patterns") || kind == QLatin1String("filepatterns") ||
           kind == QLatin1String("folderpatterns");
}

bool NeedsText(const QString& subtype) {
    static const QStringList kinds = {
        QStringLiteral("description"),
        QStringLiteral("html"),
        QStringLiteral("scriptexp"),
        QStringLiteral("sltextwithvar"),
        QStringLiteral("mltextwithvar"),
        QStringLiteral("conditionwithvar"),
        QStringLiteral("metadatafields"),
        QStringLiteral("updatexmprules"),
        QStringLiteral("xmppathfromembeddeddataset"),
        QStringLiteral("selectvarset"),
    };
    return kinds.contains(subtype);
}

// The first matching "inline" row, or nothing when the type has none.
std::optional<bool> InlineRow(const QString& type, const QString& value, bool runTime) {
    if (!runTime && (type == QLatin1String("string") || type == QLatin1String("password")))
        return !value.isEmpty();
    if (type == QLatin1String("number")) return !value.isEmpty() && IntegerHolds(value);
    if (type == QLatin1String("rational")) return !value.isEmpty() && RationalHolds(value);
    if (type == QLatin1String("time")) return !value.isEmpty() && TimeHolds(value);
    if (type == QLatin1String("bool")) return IsYesOrNo(value) || (runTime && IsTrueOrFalse(value));
    if (type.contains(QLatin1String("enum"), Qt::CaseInsensitive)) return EnumHolds(type, value);
    return std::nullopt;
}

}  // namespace

Validation::Validation(bool loadFileTypes, bool checkPathsExist) : mCheckPathsExist(checkPathsExist) {
    if (!loadFileTypes) return;
    QFile resource(kDefaultFileTypes);
    if (resource.open(QIODevice::ReadOnly)) {
        const ValueDescription types(QString::fromUtf8(resource.readAll()), false);
        mFileTypes = types.values;
    }
    mFileTypes.append(kLegacyFreehand);
}

Validation::~Validation() = default;

bool Validation::isValid(const PropertyDefinition& definition, const QString* runTimeValue) {
    mMissingPath.reset();
    return runTimeValue ? isRunTimeStandard(definition, *runTimeValue) : isStandard(definition);
}

QStringList Validation::pluginValuesFor(const PropertyDefinition& definition) {
    if (mPropertyName.isEmpty() || mPropertyName == mTakenName) {
        mPropertyName = definition.name;
        mTakenName = definition.name;
    }
    return mPluginValues[mPropertyName];
}

bool Validation::inFileTypes(const QString& value) const { return ContainsAny(mFileTypes, value); }

bool Validation::pathHolds(const QString& value, bool recordMissing) {
    if (!mCheckPathsExist) return !value.isEmpty();
    const QFileInfo path(value);
    if (value.isEmpty() || path.isRelative()) return false;
    if (path.exists()) return true;
    if (recordMissing) mMissingPath = value;
    return false;
}

bool Validation::isStandard(const PropertyDefinition& definition) {
    const QStringList plugins = pluginValuesFor(definition);
    const QString& subtype = definition.subtype;
    const QString& type = definition.type;
    const QString& value = definition.value;

    if (subtype == QLatin1String("inline")) {
        if (const std::optional<bool> row = InlineRow(type, value, false)) return *row;
    }
    if (EditorSpecialValues::HasSpecialValues(subtype))
        return EditorSpecialValues::IsSpecialValue(subtype, value);
    if (IsChooser(subtype)) return pathHolds(value, true);
    if (subtype == QLatin1String("regexp")) return !value.isEmpty();
    if (subtype == QLatin1String("filetype")) return !value.isEmpty() && inFileTypes(value);
    if (subtype == QLatin1String("askplugin"))
        return !value.isEmpty() && !plugins.isEmpty() && ContainsAny(plugins, value);
    if (NeedsText(subtype)) return !value.isEmpty();
    if (IsPatternsKind(subtype)) {
        const ValueDescription description(value, false);
        return description.type == QLatin1String("patterns") && !description.values.isEmpty() &&
               PatternsHold(description.values.join(u'\n'));
    }
    if (subtype == QLatin1String("types")) {
        const ValueDescription description(value, false);
        if (description.type != QLatin1String("types") || description.values.isEmpty()) return false;
        for (const QString& entry : description.values) {
            if (!inFileTypes(entry)) return false;
        }
        return true;
    }
    if (subtype == QLatin1String("stringlist")) {
        const ValueDescription description(value, false);
        return description.type == QLatin1String("stringlist") && !description.values.isEmpty() &&
               !description.values.contains(QString());
    }
    if (subtype == QLatin1String("askplugin2")) {
        if (value.isEmpty() || plugins.isEmpty()) return false;
        const ValueDescription description(value, false);
        if (description.type != QLatin1String("askplugin2") || description.values.isEmpty()) return false;
        for (const QString& chosen : description.values) {
            if (!ContainsAny(plugins, chosen)) return false;
        }
        return true;
    }
    if (subtype == QLatin1String("oauth"))
        return !value.isEmpty() && ValueDescription(value, false).oauthAuthorized();
    return true;
}

bool Validation::isRunTimeStandard(const PropertyDefinition& definition, const QString& value) {
    if (value.isEmpty()) return false;
    const QStringList kinds = definition.editor.split(u';', Qt::SkipEmptyParts);
    if (kinds.isEmpty()) return true;
    const QStringList plugins = pluginValuesFor(definition);
    const QString& type = definition.type;
    bool recognised = false;
    for (const QString& kind : kinds) {
        std::optional<bool> check;
        if (kind == QLatin1String("inline")) {
            check = InlineRow(type, value, true);
        } else if (EditorSpecialValues::HasSpecialValues(kind) && kind == definition.subtype) {
            check = EditorSpecialValues::IsSpecialValue(kind, value);
        } else if (IsChooser(kind)) {
            check = pathHolds(value, false);
        } else if (kind == QLatin1String("regexp")) {
            check = true;
        } else if (kind == QLatin1String("filetype")) {
            check = inFileTypes(value);
        } else if (kind == QLatin1String("askplugin")) {
            check = ContainsAny(plugins, value);
        } else if (kind == QLatin1String("askplugin2")) {
            bool all = true;
            for (const QString& part : value.split(u';')) all = all && ContainsAny(plugins, part);
            check = ContainsAny(plugins, value) || all;
        } else if (IsPatternsKind(kind)) {
            check = IsTrueOrFalse(value) || PatternsHold(value);
        } else if (kind == QLatin1String("types")) {
            check = IsTrueOrFalse(value) || inFileTypes(value);
        } else if (kind == QLatin1String("oauth")) {
            check = ValueDescription(value, false).oauthAuthorized();
        }
        if (!check) continue;
        recognised = true;
        if (*check) return true;
    }
    return !recognised;
}

}  // namespace MXCore
