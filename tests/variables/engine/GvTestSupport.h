#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvOperator.h"
#include "variables/engine/GvOperatorEngine.h"
#include "variables/engine/GvOperatorGraph.h"

namespace gvtest {

// The built-in operators, their legacy ids, the constant and the control
// and reference operators.
inline constexpr int32_t kRegisteredOperators = 29 + 18 + 1 + 4;

inline const GName kTestConstant("test.operator.constant");
inline const GName kTestCounter("test.operator.counter");
inline const GName kTestFailing("test.operator.failing");

// A leaf that answers a fixed value.
class Constant : public GvOperator {
public:
    explicit Constant(const GvValue& value) : value(value) {}
    GName GetID() const override { return kTestConstant; }
    GvValue Evaluate(GvEnvironment&, GvArguments&) override { return value; }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Constant>(*this); }

private:
    GvValue value;
};

// A leaf that counts its evaluations and answers the count.
class Counter : public GvOperator {
public:
    explicit Counter(int* runs) : runs(runs) {}
    GName GetID() const override { return kTestCounter; }
    GvValue Evaluate(GvEnvironment&, GvArguments&) override {
        GvValue v;
        v.SetInt(++*runs);
        return v;
    }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Counter>(*this); }

private:
    int* runs;
};

// A leaf that fails with divide by zero, counting its tries.
class Failing : public GvOperator {
public:
    explicit Failing(int* runs = nullptr) : runs(runs) {}
    GName GetID() const override { return kTestFailing; }
    GvValue Evaluate(GvEnvironment&, GvArguments&) override {
        if (runs) ++*runs;
        throw GvException(GvMessage::kDivideByZero);
    }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Failing>(*this); }

private:
    int* runs;
};

inline GvValue Text(const char* utf8) { return GvValue::Text(GString::FromUTF8(utf8)); }
inline GvValue Int(int32_t v) {
    GvValue value;
    value.SetInt(v);
    return value;
}
inline GvValue Dbl(double v, int32_t dimension = 0) { return GvValue::Double(v, dimension); }
inline GvValue Bool(bool v) { return GvValue::Bool(v); }

inline GvOperatorPtr Leaf(const GvValue& value) { return std::make_shared<Constant>(value); }

// The engine started for a test suite.
class EngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GvLib::Initialize(); }
    static void TearDownTestSuite() { GvLib::Terminate(); }

    // The value of operator id over constant arguments.
    GvValue Apply(const GName& id, std::initializer_list<GvValue> args) {
        GvOperatorGraph graph;
        GvOperatorPtr root = GvOperatorEngine::CreateSharedOperator(id);
        graph.AddOperator(root);
        for (const GvValue& arg : args) graph.AppendChild(root, Leaf(arg));
        return GvOperatorEngine::EvaluateGraph(environments, graph);
    }

    // The code Apply throws, 0 when it answers.
    int32_t ApplyCode(const GName& id, std::initializer_list<GvValue> args) {
        try {
            Apply(id, args);
        } catch (const GException& e) {
            return e.GetCode();
        }
        return 0;
    }

    GvEnvironmentMap environments;
};

inline std::string Utf8(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

}  // namespace gvtest
