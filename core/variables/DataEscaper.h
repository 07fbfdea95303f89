#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

// Rewrites a value that is substituted into a target syntax, in place.
class VANDREL_EXPORT DataEscaper {
public:
    DataEscaper() = default;
    DataEscaper(const DataEscaper&) = default;
    DataEscaper& operator=(const DataEscaper&) = default;
    virtual ~DataEscaper();
    virtual void escape(QString& text) const = 0;
};

// The standard SQL literal quoting: every "'" becomes "''". The value then
// stands safely between single quotes of a statement; it is no help in
// other positions (numbers, identifiers), which take no substituted text.
class VANDREL_EXPORT SQLEscaper : public DataEscaper {
public:
    void escape(QString& text) const override;
};
