#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <mutex>

#include "core/runtime/VandrelExport.h"
#include "core/variables/Variable.h"

namespace MXCore {

// The process-wide cache in front of the text property parser: each
// distinct text, and each variable met in one, is parsed once. Keys are the
// exact texts; entries are never dropped, since callers pass the property
// texts of loaded flows and no per-job text. A failed parse is not kept.
class VANDREL_EXPORT CachingVariableParser {
public:
    CachingVariableParser();
    virtual ~CachingVariableParser();
    CachingVariableParser(const CachingVariableParser&) = delete;
    CachingVariableParser& operator=(const CachingVariableParser&) = delete;

    // Made at the first call, destroyed at process exit.
    static CachingVariableParser* GetInstance();

    // The parse of a whole property text.
    bool GetParsedTextProperty(const QString& text, ParsedTextProperty& result, QList<VariableError>& errors);
    // The parse of a text that is exactly one variable.
    bool GetParsedVariable(const QString& text, Variable& variable, QList<VariableError>& errors);

    // How many texts this cache has given to the parser.
    quint64 parseCount() const { return mParses.load(std::memory_order_relaxed); }

private:
    bool parse(const QString& text, ParsedTextProperty& result, QList<VariableError>& errors);

    std::mutex mMutex;
    QMap<QString, ParsedTextProperty> mTexts;
    QMap<QString, Variable> mVariables;
    std::atomic<quint64> mParses{0};
};

}  // namespace MXCore
