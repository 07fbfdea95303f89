#include "core/variables/CachingVariableParser.h"

#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/variables/TextPropertyParser.h"
#include "core/variables/VariableMessages.h"

namespace MXCore {

CachingVariableParser::CachingVariableParser() = default;

CachingVariableParser::~CachingVariableParser() = default;

CachingVariableParser* CachingVariableParser::GetInstance() {
    static CachingVariableParser instance;
    return &instance;
}

bool CachingVariableParser::parse(const QString& text, ParsedTextProperty& result,
                                  QList<VariableError>& errors) {
    mParses.fetch_add(1, std::memory_order_relaxed);
    TextPropertyParser parser(text);
    return parser.parse(result, errors);
}

bool CachingVariableParser::GetParsedTextProperty(const QString& text, ParsedTextProperty& result,
                                                  QList<VariableError>& errors) {
    std::lock_guard hold(mMutex);
    result = ParsedTextProperty();
    errors.clear();
    auto found = mTexts.constFind(text);
    if (found == mTexts.constEnd()) {
        ParsedTextProperty parsed;
        if (!parse(text, parsed, errors)) return false;
        for (const auto& [original, variable] : parsed.variables) mVariables.insert(original, variable);
        found = mTexts.insert(text, parsed);
    }
    result = *found;
    return true;
}

bool CachingVariableParser::GetParsedVariable(const QString& text, Variable& variable,
                                              QList<VariableError>& errors) {
    std::lock_guard hold(mMutex);
    variable.clear();
    errors.clear();
    if (auto found = mVariables.constFind(text); found != mVariables.constEnd()) {
        variable = *found;
        return true;
    }
    ParsedTextProperty parsed;
    if (!parse(text, parsed, errors)) return false;
    if (parsed.variables.size() != 1) {
        VariableError error;
        error.message = VariableMessages::UNKNOWN_VARIABLE_PARSE_ERROR;
        error.text14 = text;
        errors.append(error);
        return false;
    }
    mVariables.insert(parsed.variables[0].first, parsed.variables[0].second);
    // Found only when the text is the variable and nothing beside it.
    if (auto found = mVariables.constFind(text); found != mVariables.constEnd()) {
        variable = *found;
        return true;
    }
    _log_assert(VariableMessages::PARSED_VARIABLE_NOT_FOUND + text, QStringLiteral("GetParsedVariable"));
    return false;
}

}  // namespace MXCore
