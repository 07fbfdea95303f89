#include "core/variables/DataEscaper.h"

DataEscaper::~DataEscaper() = default;

void SQLEscaper::escape(QString& text) const { text.replace(QLatin1Char('\''), QStringLiteral("''")); }
