#pragma once

#include <QString>
#include <cstddef>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// Reads the description ("desc" tag) of an ICC profile held in memory: the
// ASCII text of a textDescriptionType or the first record of a
// multiLocalizedUnicodeType. False, with an empty description, for a
// profile without the "acsp" signature, without the tag, of another tag
// type, or whose tag table, tag or text would reach past its end.
VANDREL_EXPORT bool readICCProfileDescription(QString& description, const unsigned char* profile,
                                              size_t length);

}  // namespace MXCore
