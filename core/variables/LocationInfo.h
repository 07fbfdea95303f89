#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"
#include "core/variables/Variable.h"

namespace MXCore {

// Where a value of a job's dataset is: the dataset's name, its model, a
// path into it, and the name of the "Metadata" variable that reads it (the
// part after the group: "Text" for "Metadata.Text").
class VANDREL_EXPORT LocationInfo {
public:
    LocationInfo() = default;
    explicit LocationInfo(const Variable& variable);
    // The first variable of a text with variables; empty when there is none
    // or the text does not parse.
    explicit LocationInfo(const QString& text);

    void FromVariable(const Variable& variable);
    // "Metadata.<name>" with the arguments Dataset, Model and Path, in that
    // order, each also when empty; the model "Automatic" is written empty.
    Variable ToVariable() const;
    QString ToString() const;

    // No dataset, no path and no model but "Automatic".
    bool IsEmpty() const;
    // A named dataset needs one of the five model names (in any case); an
    // unnamed one the model "XMP" or "Automatic" or none. Both need a
    // variable name.
    bool IsValidInfo() const;
    void Clear();

    QString dataset;
    QString model;
    QString path;
    QString variableName;
};

}  // namespace MXCore
