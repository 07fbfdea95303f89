#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GName.h"
#include "variables/engine/GvOperator.h"
#include "variables/engine/GvValue.h"

// A fixed value with its editing settings: whether a user may type a value,
// and whether he may pick one of the predefined values. The one built-in
// operator that writes and reads an OperatorData element.
class GvOperatorConstant : public GvOperator {
public:
    static const GName kID;

    GvOperatorConstant() = default;
    GvOperatorConstant(const GvVariant& value, bool allowKeyboardInput, bool allowPredefined,
                       const GArray<GvPredefinedValue>& predefined);

    GName GetID() const override { return kID; }
    // The value with dimension 0; nothing else is read.
    GvValue Evaluate(GvEnvironment& environment, GvArguments& arguments) override;
    // The same value with the default settings.
    std::unique_ptr<GvOperator> Clone() const override;
    // False only for an empty value with the default settings.
    bool Validate() const override;
    // "Value", "ValueType", "AllowKeyboardInput" ("false" only),
    // "AllowPredefined" ("true" only), "Predefined"; version 1 or 2. Throws
    // GvException 4380112 on a writer error.
    void WriteData(_xmlTextWriter* writer, int32_t& version) override;
    // Resets the settings and reads them; true for versions below 3.
    bool ReadData(_xmlNode* element, int32_t version) override;

    const GvVariant& GetValue() const { return value; }
    bool GetAllowKeyboardInput() const { return allowKeyboardInput; }
    bool GetAllowPredefined() const { return allowPredefined; }
    const GArray<GvPredefinedValue>& GetPredefined() const { return predefined; }

    // A stored text as a value: by the type name "Boolean", "Number" or
    // "String" (another name gives an empty value), or without a name by
    // what the text looks like.
    static GvVariant ValueFromText(const GString& text, const GString& typeName);
    // "Number", "String", "Boolean"; empty for an empty value.
    static const char* TypeName(const GvVariant& value);

private:
    void WriteTextElement(_xmlTextWriter* writer, const char* name, const GString& text) const;
    void WritePredefined(_xmlTextWriter* writer) const;

    GvVariant value;
    bool allowKeyboardInput = true;
    bool allowPredefined = false;
    GArray<GvPredefinedValue> predefined;
};
