#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "core/runtime/VandrelExport.h"

class DataEscaper;

namespace MXCore {

class Context;
class Flow;
class IJT;
class ILogInterface;

// Evaluates text with variables, conditions and database requests of
// property values. localizedName is the property's display name; flow,
// ticket and logger may be null.
class VANDREL_EXPORT BaseVariableEvaluator {
public:
    BaseVariableEvaluator() = default;
    virtual ~BaseVariableEvaluator();
    BaseVariableEvaluator(const BaseVariableEvaluator&) = delete;
    BaseVariableEvaluator& operator=(const BaseVariableEvaluator&) = delete;

    // escaper, when given, makes each substituted value safe for the text's
    // target syntax.
    virtual QString evaluateText(const QString& text, const QString& localizedName, Flow* flow,
                                 const QString& objectId, IJT* ticket, ILogInterface* logger,
                                 const Context& context, DataEscaper* escaper) = 0;
    virtual QVariant evaluateValue(const QString& value, Flow* flow, const QString& objectId, IJT* ticket,
                                   ILogInterface* logger, const QString& localizedName,
                                   const Context& context) = 0;
    virtual QString evaluateCondition(const QString& condition, const QString& localizedName, Flow* flow,
                                      const QString& objectId, IJT* ticket, ILogInterface* logger,
                                      const Context& context) = 0;
    // The rows are used only when the result is true.
    virtual bool runDatabaseRequest(const QString& statement, Flow* flow, IJT* ticket,
                                    const QVariant& connection, const Context& context, QList<QString>& rows,
                                    QString& detail) = 0;
    // For the variables engine; evaluationContext is the engine's own.
    virtual QString evaluateTextWithVariables(const QString& text, void* evaluationContext, bool flag) = 0;

    static BaseVariableEvaluator* instance();
};

// Every text evaluates to nothing; every request fails.
class VANDREL_EXPORT SimpleVariableEvaluator : public BaseVariableEvaluator {
public:
    QString evaluateText(const QString& text, const QString& localizedName, Flow* flow,
                         const QString& objectId, IJT* ticket, ILogInterface* logger, const Context& context,
                         DataEscaper* escaper) override;
    QVariant evaluateValue(const QString& value, Flow* flow, const QString& objectId, IJT* ticket,
                           ILogInterface* logger, const QString& localizedName,
                           const Context& context) override;
    QString evaluateCondition(const QString& condition, const QString& localizedName, Flow* flow,
                              const QString& objectId, IJT* ticket, ILogInterface* logger,
                              const Context& context) override;
    bool runDatabaseRequest(const QString& statement, Flow* flow, IJT* ticket, const QVariant& connection,
                            const Context& context, QList<QString>& rows, QString& detail) override;
    QString evaluateTextWithVariables(const QString& text, void* evaluationContext, bool flag) override;
};

}  // namespace MXCore
