#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GName.h"
#include "variables/engine/GvOperator.h"
#include "variables/engine/GvVariableChecker.h"

class IEvaluator;
class QString;

// The host's environment: the evaluator of the host and the context of the
// current evaluation, which it passes on unread.
class GvmEnvironment : public GvEnvironment {
public:
    // "com.orvanta.enviroment.marlox".
    static const GName kID;

    explicit GvmEnvironment(std::shared_ptr<IEvaluator> evaluator) : evaluator(std::move(evaluator)) {}

    GName GetID() const override { return kID; }
    // Shares the evaluator; the context starts null.
    std::unique_ptr<GvEnvironment> Clone() const override;

    void SetContext(void* newContext) { context = newContext; }
    void* GetContext() const { return context; }

    // The kind (first argument) picks the evaluator's operation for the
    // text (second argument). Throws GvException 4380108 for another count
    // of arguments or another kind; the evaluator's exceptions pass.
    GvValue Evaluate(GvArguments& arguments);

private:
    void* context = nullptr;
    std::shared_ptr<IEvaluator> evaluator;
};

// Hands its two arguments to the host environment.
class GvmOperator : public GvOperator {
public:
    // "com.orvanta.operator.marlox".
    static const GName kID;

    GName GetID() const override { return kID; }
    GName GetEnvironmentID() const override { return GvmEnvironment::kID; }
    GvValue Evaluate(GvEnvironment& environment, GvArguments& arguments) override;
    std::unique_ptr<GvOperator> Clone() const override;
};

// What the editor checks of a host expression; supplied by the host.
class GvmExpressionChecker {
public:
    virtual ~GvmExpressionChecker();
    // True when the expression is acceptable; else message says why.
    virtual bool CheckExpression(const QString& expression, const QString& variableName,
                                 QString& message) = 0;
};

// The editor's check of variables of the two host kinds: the graph must be
// the host expression graph, and the host's checker must accept the text.
class GvmEditorTool : public GvVariableChecker {
public:
    explicit GvmEditorTool(std::shared_ptr<GvmExpressionChecker> checker = nullptr)
        : checker(std::move(checker)) {}

    bool Check(const void* context, const GvVariable& variable, GString& message) override;
    int32_t GetVersion() const override { return 1; }

private:
    std::shared_ptr<GvmExpressionChecker> checker;
};
