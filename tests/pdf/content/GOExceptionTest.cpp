#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GString.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/content/GOException.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/objects/GAException.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOVDefault.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

// Records which operation each exception reached.
class Recorder : public GOExceptionHandler {
public:
    void OnGOException(GOException& e) override { seen.push_back("go " + std::to_string(e.GetCode())); }
    void OnGOSimpleException(GOSimpleException& e) override {
        seen.push_back("simple " + std::to_string(e.GetCode()));
    }
    std::vector<std::string> seen;
};

// Calls handler's Handle with what thrower throws in flight; the code of what
// leaves Handle (-1 for anything that is no GException, 0 for nothing).
template <class Handler>
int32_t Through(Handler& handler, const std::function<void()>& thrower) {
    try {
        try {
            thrower();
        } catch (...) {
            handler.Handle();
        }
    } catch (const GException& e) {
        return e.GetCode();
    } catch (...) {
        return -1;
    }
    return 0;
}

TEST(GOExceptionTest, TheModelsHandlerSortsByClass) {
    Recorder recorder;
    EXPECT_EQ(Through(recorder, [] { throw GOSimpleException(1122001); }), 0);
    EXPECT_EQ(Through(recorder, [] { throw GOException(1114015); }), 0);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"simple 1122001", "go 1114015"}));
    // What is no exception of the model passes unchanged.
    EXPECT_EQ(Through(recorder, [] { throw GAExWrongObjectType(); }), GAExWrongObjectType().GetCode());
    EXPECT_EQ(Through(recorder, [] { throw GSimpleException(3); }), 3);
    EXPECT_EQ(Through(recorder, [] { throw std::runtime_error("x"); }), -1);
    EXPECT_EQ(recorder.seen.size(), 2u);
    // A simple exception of the model is one of the object layer's too.
    EXPECT_EQ(testsupport::CodeOf([] {
                  try {
                      throw GOSimpleException(1122001);
                  } catch (const GAException& e) {
                      throw GSimpleException(e.GetCode() + 1);
                  }
              }),
              1122002);
}

// Counts the calls of each operation, and drops as the default handler does.
class CountingDefault : public GODefaultExHandler {
public:
    void OnGOSimpleException(GOSimpleException& e) override {
        ++goSimple;
        GODefaultExHandler::OnGOSimpleException(e);
    }
    void OnWrongObjectType(GAExWrongObjectType& e) override {
        ++wrongType;
        GODefaultExHandler::OnWrongObjectType(e);
    }
    void OnLowLevel(GAExLowLevel& e) override {
        ++lowLevel;
        GODefaultExHandler::OnLowLevel(e);
    }
    using GODefaultExHandler::OnException;
    void OnException(GException& e) override {
        ++base;
        GODefaultExHandler::OnException(e);
    }
    int goSimple = 0;
    int wrongType = 0;
    int lowLevel = 0;
    int base = 0;
};

TEST(GOExceptionTest, TheDefaultHandlerDropsAllButMemoryAndAborts) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        int32_t escapes;  // 0 dropped, -1 no GException
        int goSimple, wrongType, lowLevel;
        // Calls of OnException(GException&): every kind but aborts and what
        // is no GException passes there, memory exhaustion before it ends
        // the walk.
        int base;
    };
    const std::vector<Case> cases = {
        {"model", [] { throw GOSimpleException(1122001); }, 0, 1, 0, 0, 1},
        {"model, general", [] { throw GOException(1114016); }, 0, 0, 0, 0, 1},
        {"wrong type", [] { throw GAExWrongObjectType(); }, 0, 0, 1, 0, 1},
        {"low level", [] { throw GAExLowLevelNative(1000110); }, 0, 0, 0, 1, 1},
        {"object layer", [] { throw GAException(1000001); }, 0, 0, 0, 0, 1},
        {"object layer, simple", [] { throw GASimpleException(1000300); }, 0, 0, 0, 0, 1},
        {"base, simple", [] { throw GSimpleException(5); }, 0, 0, 0, 0, 1},
        {"base", [] { throw GException(6); }, 0, 0, 0, 0, 1},
        {"memory", [] { throw GMemoryException(); }, GMemoryException().GetCode(), 0, 0, 0, 1},
        {"abort", [] { throw GAbortException(); }, GAbortException().GetCode(), 0, 0, 0, 0},
        {"foreign", [] { throw std::logic_error("x"); }, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingDefault handler;
        EXPECT_EQ(Through(handler, c.thrower), c.escapes);
        EXPECT_EQ(handler.GetDroppedCount(), c.escapes == 0 ? 1 : 0);
        EXPECT_EQ(handler.goSimple, c.goSimple);
        EXPECT_EQ(handler.wrongType, c.wrongType);
        EXPECT_EQ(handler.lowLevel, c.lowLevel);
        EXPECT_EQ(handler.base, c.base);
    }
    // Reached through any of its three bases it is the same handler.
    CountingDefault handler;
    GAExceptionHandler& asObjects = handler;
    GExceptionHandler& asBase = handler;
    EXPECT_EQ(Through(asObjects, [] { throw GOSimpleException(1122001); }), 0);
    EXPECT_EQ(Through(asBase, [] { throw GAExWrongObjectType(); }), 0);
    EXPECT_EQ(handler.GetDroppedCount(), 2);
    EXPECT_EQ(handler.goSimple, 1);
    handler.ResetDroppedCount();
    EXPECT_EQ(handler.GetDroppedCount(), 0);
}

TEST(GOExceptionTest, TheGeneratorsHandlerTurnsFailuresIntoOneMessage) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        int32_t escapes;
    };
    const std::vector<Case> cases = {
        {"wrong type", [] { throw GAExWrongObjectType(); }, GOExceptionCode::kCouldNotGenerateContent},
        {"model", [] { throw GOSimpleException(1110000); }, GOExceptionCode::kCouldNotGenerateContent},
        {"base", [] { throw GException(6); }, GOExceptionCode::kCouldNotGenerateContent},
        {"memory", [] { throw GMemoryException(); }, GMemoryException().GetCode()},
        {"abort", [] { throw GAbortException(); }, GAbortException().GetCode()},
        {"foreign", [] { throw std::logic_error("x"); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GOGeneratorExHandler handler;
        EXPECT_EQ(Through(handler, c.thrower), c.escapes);
        GExceptionHandler& asBase = handler;
        EXPECT_EQ(Through(asBase, c.thrower), c.escapes);
        EXPECT_EQ(handler.GetDroppedCount(), 0);
    }
    // What comes out is the model's simple exception.
    GOGeneratorExHandler handler;
    try {
        try {
            throw GAExWrongObjectType();
        } catch (...) {
            handler.Handle();
        }
        FAIL() << "nothing left the handler";
    } catch (const GOSimpleException& e) {
        EXPECT_EQ(e.GetCode(), GOExceptionCode::kCouldNotGenerateContent);
    }
}

// A content object whose visit throws what it is given.
class Thrower : public GOContentObject {
public:
    explicit Thrower(std::function<void()> thrower) : thrower(std::move(thrower)) {}
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor* visitor) override;

    std::function<void()> thrower;
};

class WalkingVisitor : public GOVDefault {
public:
    using GOVDefault::Visit;
    GExceptionHandler* GetExceptionHandler() override { return &handler; }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    GOProcessingStrategyDefault strategy;
    void Visit(Thrower* object) {
        visited.push_back(object);
        if (object->thrower) object->thrower();
    }
    GODefaultExHandler handler;
    std::vector<Thrower*> visited;
};

void Thrower::Accept(GOVisitor* visitor) {
    try {
        static_cast<WalkingVisitor*>(visitor)->Visit(this);
    } catch (const GException&) {
        visitor->GetExceptionHandler()->Handle();
    }
}

class Content : public GOContent {
public:
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor* visitor) override { Process(visitor, false); }
};

class GOExceptionWalkTest : public PdfDocTest {
protected:
    GOExceptionWalkTest() : PdfDocTest("vandrel-handler") {}
};

TEST_F(GOExceptionWalkTest, AWalkGoesOnPastAFailingObject) {
    struct Case {
        const char* name;
        std::function<void()> third;
        int32_t escapes;
        size_t visited;
    };
    const std::vector<Case> cases = {
        {"object layer failure", [] { throw GAExWrongObjectType(); }, 0, 5},
        {"model failure", [] { throw GOSimpleException(1111003); }, 0, 5},
        {"memory", [] { throw GMemoryException(); }, GMemoryException().GetCode(), 3},
        {"abort", [] { throw GAbortException(); }, GAbortException().GetCode(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Content content;
        for (int i = 0; i < 5; ++i) content.Append(std::make_unique<Thrower>(i == 2 ? c.third : nullptr));
        WalkingVisitor visitor;
        EXPECT_EQ(testsupport::CodeOf([&] { content.Accept(&visitor); }), c.escapes);
        EXPECT_EQ(visitor.visited.size(), c.visited);
        EXPECT_EQ(visitor.handler.GetDroppedCount(), c.escapes == 0 ? 1 : 0);
    }
    // What is no GException is not caught by the accepting object.
    Content content;
    content.Append(std::make_unique<Thrower>([] { throw std::runtime_error("x"); }));
    WalkingVisitor visitor;
    EXPECT_THROW(content.Accept(&visitor), std::runtime_error);
    EXPECT_EQ(visitor.handler.GetDroppedCount(), 0);
}

}  // namespace
