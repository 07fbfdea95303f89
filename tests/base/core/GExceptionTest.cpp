#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GExceptionContext.h"
#include "base/core/GExceptionHandler.h"
#include "base/core/GExceptionMessages.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GLocalizedString.h"

namespace {

std::string UTF8Of(const GString& s) {
    GBuffer bytes = s.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), bytes.GetLength());
}

std::string FullText(const GException& e) { return UTF8Of(e.GetFullMessageText()); }
std::string MessageText(const GException& e) { return UTF8Of(e.GetMessageText()); }

const char kNotFound[] = "File or directory not found or incomplete path name";

// The stack is per thread, so an empty one here means every scope popped.
size_t StackDepth() {
    GArray<GExceptionContext*>* stack = GExceptionContext::FindThreadStack();
    return stack ? size_t(stack->GetCount()) : 0;
}

TEST(GExceptionTable, HasEveryRowOnceInItsRanges) {
    const std::vector<std::pair<int, int>> ranges = {
        {2450, 2464},   {40000, 40079}, {40090, 40094}, {40100, 40106}, {40150, 40155}, {40160, 40171},
        {40200, 40207}, {40250, 40256}, {40270, 40270}, {40275, 40281}, {40290, 40290}};
    std::set<int> expected;
    for (auto [first, last] : ranges)
        for (int code = first; code <= last; ++code) expected.insert(code);
    ASSERT_EQ(expected.size(), 149u);

    std::set<int> codes;
    for (const auto& row : GExceptionMessages) {
        EXPECT_NE(row.id, -1);
        EXPECT_TRUE(codes.insert(row.id).second) << row.id;
    }
    EXPECT_EQ(codes, expected);
}

// Every code reads back as its English text once the library has started.
TEST(GExceptionTable, EveryCodeResolvesAfterStart) {
    for (const auto& row : GExceptionMessages) {
        GSimpleException e(row.id);
        EXPECT_EQ(MessageText(e), row.text) << row.id;
    }
}

TEST(GExceptionTable, OddTexts) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {2450, "General Exception"},
        {2451, "Out of memory"},
        {2459, "Action has been canceled"},
        {40014, "Directory is not empty (or: One or more files are open or File is busy )"},
        {40075, "Moving %1 to %2"},
        {40091,
         "Internal error. Files are not locked. Please contact Orvanta Support (" VANDREL_SUPPORT_PORTAL_URL
         ")."},
        {40253,
         "System error, contact your System Administrator: \"The system lacked the necessary resources to "
         "create "
         "another thread, or the system-imposed limit on the total number of threads in a process would be "
         "exceeded.\""},
        {40254,
         "System error, contact your System Administrator: \"Error creating thread: the value specified by "
         "attr is invalid.\""},
        {40255,
         "System error, contact your System Administrator: \"Error creating thread: permission denied\""},
        {40256, "System error, contact your System Administrator: \"Error creating thread\""},
        {40290, "Buffer too long"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageText(GSimpleException(c.code)), c.text) << c.code;
}

TEST(GException, DefaultCodeIsGeneral) {
    GException e;
    EXPECT_EQ(e.GetCode(), 2450);
    EXPECT_EQ(MessageText(e), "General Exception");
}

TEST(GException, NoContextGivesMessageAsFullMessage) {
    GSimpleException e(40010);
    EXPECT_FALSE(e.HasContext());
    EXPECT_TRUE(e.GetFullMessage() == e.GetMessage());
    EXPECT_EQ(FullText(e), kNotFound);
}

TEST(GException, ThreadThatNeverPushedHasNoContext) {
    // The main thread holds a context meanwhile; it must not leak across.
    GString text("main thread's context");
    GExceptionContextStringScope scope(text);
    bool hasContext = true;
    bool sameMessage = false;
    std::string full;
    std::thread worker([&] {
        GSimpleException e(40010);
        hasContext = e.HasContext();
        sameMessage = e.GetFullMessage() == e.GetMessage();
        full = FullText(e);
    });
    worker.join();
    EXPECT_FALSE(hasContext);
    EXPECT_TRUE(sameMessage);
    EXPECT_EQ(full, kNotFound);
}

TEST(GException, PathContextReadsPathColonMessage) {
    GString path("/Volumes/Jobs/in/missing.pdf");
    GExceptionContextStringScope scope(path);
    GSimpleException e(40010);
    EXPECT_TRUE(e.HasContext());
    EXPECT_EQ(FullText(e), std::string("/Volumes/Jobs/in/missing.pdf: ") + kNotFound);
    // The message itself stays without the context.
    EXPECT_EQ(MessageText(e), kNotFound);
}

TEST(GException, NestedContextsKeepInnermostOnly) {
    GString outer("outer");
    GString inner("inner");
    {
        GExceptionContextStringScope a(outer);
        {
            GExceptionContextStringIDScope b(2459);
            {
                GExceptionContextStringScope c(inner);
                EXPECT_EQ(FullText(GSimpleException(40290)), "inner: Buffer too long");
            }
            EXPECT_EQ(FullText(GSimpleException(40290)), "Action has been canceled: Buffer too long");
        }
        EXPECT_EQ(FullText(GSimpleException(40290)), "outer: Buffer too long");
    }
    EXPECT_EQ(FullText(GSimpleException(40290)), "Buffer too long");
    EXPECT_EQ(StackDepth(), 0u);
}

TEST(GException, ContextIsTakenWhenBuiltNotWhenRead) {
    GString text("while reading");
    GSimpleException* early = nullptr;
    {
        GExceptionContextStringScope scope(text);
        early = new GSimpleException(40003);
    }
    // The record is gone and its string may change: the message was copied.
    text = GString("changed");
    EXPECT_EQ(FullText(*early), "while reading: I/O error");
    delete early;
}

TEST(GException, ScopesPopWhileUnwinding) {
    GString text("parsing");
    std::string full;
    try {
        GExceptionContextStringScope scope(text);
        throw GSimpleException(2453);
    } catch (const GException& e) {
        full = FullText(e);
        EXPECT_EQ(StackDepth(), 0u);
    }
    EXPECT_EQ(full, "parsing: Unexpected end of data");
}

TEST(GException, CopyCapturesAfreshAssignmentCopies) {
    GString first("first");
    GString second("second");
    GSimpleException* original;
    {
        GExceptionContextStringScope scope(first);
        original = new GSimpleException(40003);
    }
    GSimpleException copiedOutside(*original);
    EXPECT_FALSE(copiedOutside.HasContext());
    {
        GExceptionContextStringScope scope(second);
        GSimpleException copiedInside(*original);
        EXPECT_EQ(FullText(copiedInside), "second: I/O error");
    }
    GSimpleException assigned(2450);
    assigned = *original;
    EXPECT_EQ(assigned.GetCode(), 40003);
    EXPECT_EQ(FullText(assigned), "first: I/O error");
    assigned = copiedOutside;
    EXPECT_EQ(FullText(assigned), "I/O error");
    delete original;
}

TEST(GException, MemoryExceptionHasNoContextAndIsBadAlloc) {
    GString text("allocating");
    GExceptionContextStringScope scope(text);
    bool caught = false;
    try {
        throw GMemoryException();
    } catch (const std::bad_alloc& e) {
        caught = true;
        const GMemoryException* memory = dynamic_cast<const GMemoryException*>(&e);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(memory->GetCode(), 2451);
        EXPECT_FALSE(memory->HasContext());
        EXPECT_EQ(FullText(*memory), "Out of memory");
    }
    EXPECT_TRUE(caught);
    // Any exception with the code 2451 skips the capture as well.
    EXPECT_FALSE(GSimpleException(2451).HasContext());
}

TEST(GException, AbortException) {
    GAbortException e;
    EXPECT_EQ(e.GetCode(), 2459);
    EXPECT_EQ(MessageText(e), "Action has been canceled");
}

TEST(GCustomException, ReportsItsTextWhateverTheCode) {
    for (int code : {2450, 40074, 40010, 123456}) {
        GCustomException e(code, GString("errno 2: No such file or directory"));
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_EQ(MessageText(e), "errno 2: No such file or directory") << code;
    }
    GCustomException plain(40010);
    EXPECT_EQ(plain.GetCustomText(), nullptr);
    EXPECT_EQ(MessageText(plain), kNotFound);
}

TEST(GCustomException, CopiesOwnTheirText) {
    GCustomException* original = new GCustomException(40275, GString("disk went away"));
    GCustomException copy(*original);
    GCustomException assigned(40010);
    assigned = *original;
    delete original;
    EXPECT_EQ(MessageText(copy), "disk went away");
    EXPECT_EQ(MessageText(assigned), "disk went away");
    EXPECT_EQ(assigned.GetCode(), 40275);
    assigned = GCustomException(40010);
    EXPECT_EQ(assigned.GetCustomText(), nullptr);
    EXPECT_EQ(MessageText(assigned), kNotFound);
}

TEST(GCustomException, TextAndContextMakeTheFullMessage) {
    GString path("/tmp/a.pdf");
    GExceptionContextStringScope scope(path);
    GCustomException e(40074, GString("Permission denied"));
    EXPECT_EQ(FullText(e), "/tmp/a.pdf: Permission denied");
}

// A record whose description fails.
template <class Failure>
class FailingContext : public GExceptionContext {
public:
    explicit FailingContext(Failure failure) : failure(failure) {}
    GLocalizedString GetMessage() const override { throw failure; }

private:
    Failure failure;
};

TEST(GExceptionContext, FailingDescriptionLeavesContextEmpty) {
    GExceptionContext::GetThreadStack().Append(new FailingContext<std::bad_alloc>(std::bad_alloc()));
    {
        GSimpleException e(40003);
        EXPECT_FALSE(e.HasContext());
        EXPECT_EQ(e.GetCode(), 40003);
    }
    GExceptionContext::Pop();
    GExceptionContext::GetThreadStack().Append(new FailingContext<GSimpleException>(GSimpleException(40017)));
    {
        GSimpleException e(40003);
        EXPECT_FALSE(e.HasContext());
        EXPECT_EQ(e.GetCode(), 40003);
    }
    GExceptionContext::Pop();
    EXPECT_EQ(StackDepth(), 0u);
}

std::new_handler gSeenHandler = nullptr;
void TestNewHandler() { throw std::bad_alloc(); }

class HandlerWatchingContext : public GExceptionContext {
public:
    GLocalizedString GetMessage() const override {
        gSeenHandler = std::get_new_handler();
        return GLocalizedString(GString("watching"));
    }
};

// Building an exception never touches the process-wide new-handler, which
// other threads rely on at the same moment.
TEST(GExceptionContext, CaptureLeavesNewHandlerAlone) {
    std::new_handler before = std::set_new_handler(TestNewHandler);
    GExceptionContext::GetThreadStack().Append(new HandlerWatchingContext);
    GSimpleException e(40003);
    GExceptionContext::Pop();
    std::new_handler after = std::set_new_handler(before);
    EXPECT_EQ(gSeenHandler, &TestNewHandler);
    EXPECT_EQ(after, &TestNewHandler);
    EXPECT_EQ(FullText(e), "watching: I/O error");
}

TEST(GExceptionContext, PopOnEmptyStackDoesNothingOnAFreshThread) {
    GExceptionContext::Pop();
    std::thread fresh([] { GExceptionContext::Pop(); });
    fresh.join();
    EXPECT_EQ(StackDepth(), 0u);
}

TEST(GExceptionContext, ThreadsKeepTheirOwnStacks) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 300;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            std::string name = "thread " + std::to_string(t);
            GString text(name.c_str());
            for (int i = 0; i < kRounds; ++i) {
                GExceptionContextStringScope outer(text);
                {
                    GExceptionContextStringIDScope inner(40003);
                    if (FullText(GSimpleException(40290)) != "I/O error: Buffer too long") ++wrong;
                }
                if (FullText(GSimpleException(40290)) != name + ": Buffer too long") ++wrong;
            }
            if (StackDepth() != 0) ++wrong;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Records what the handler saw.
class RecordingHandler : public GExceptionHandler {
public:
    void OnException(GException& e) override { seen = "exception " + std::to_string(e.GetCode()); }
    void OnMemoryException(GMemoryException& e) override { seen = "memory " + std::to_string(e.GetCode()); }
    void OnSimpleException(GSimpleException& e) override { seen = "simple " + std::to_string(e.GetCode()); }
    std::string seen;
};

template <class E>
std::string HandleThrown(const E& thrown) {
    RecordingHandler handler;
    try {
        try {
            throw thrown;
        } catch (...) {
            handler.Handle();
        }
    } catch (const GAbortException&) {
        return "passed abort";
    } catch (const GException& e) {
        return "passed " + std::to_string(e.GetCode());
    } catch (const std::exception&) {
        return "passed std";
    } catch (...) {
        return "passed other";
    }
    return handler.seen;
}

TEST(GExceptionHandler, SortsByKind) {
    EXPECT_EQ(HandleThrown(GMemoryException()), "memory 2451");
    EXPECT_EQ(HandleThrown(GSimpleException(40010)), "simple 40010");
    EXPECT_EQ(HandleThrown(GAbortException()), "passed abort");
    EXPECT_EQ(HandleThrown(GCustomException(40074, GString("x"))), "exception 40074");
    EXPECT_EQ(HandleThrown(GException()), "exception 2450");
    EXPECT_EQ(HandleThrown(std::runtime_error("plain")), "passed std");
    EXPECT_EQ(HandleThrown(42), "passed other");
}

class StoppingHandler : public RecordingHandler {
public:
    void OnSimpleException(GSimpleException& e) override { throw GAbortException(); }
};

TEST(GExceptionHandler, HandlerThatThrowsStopsProcessing) {
    StoppingHandler handler;
    bool stopped = false;
    try {
        try {
            throw GSimpleException(40003);
        } catch (...) {
            handler.Handle();
        }
    } catch (const GAbortException&) {
        stopped = true;
    }
    EXPECT_TRUE(stopped);
}

}  // namespace

// The cause a handler appends to its log line: code and text of the engine's
// own exceptions, the text of a standard one, and never a new exception;
// the bare text is the same without the parentheses.
template <class E>
std::string CauseOfThrown(const E& thrown) {
    try {
        throw thrown;
    } catch (...) {
        const std::string cause = UTF8Of(GCurrentExceptionCause());
        EXPECT_EQ(" (" + UTF8Of(GCurrentExceptionText()) + ")", cause);
        return cause;
    }
}

TEST(GCurrentExceptionCause, NamesCodeAndTextOrWhat) {
    EXPECT_EQ(CauseOfThrown(GCustomException(40074, GString("open: Resource temporarily unavailable"))),
              " (40074: open: Resource temporarily unavailable)");
    EXPECT_EQ(CauseOfThrown(GSimpleException(40290)), " (40290: Buffer too long)");
    {
        GString path("/jobs/a.pdf");
        GExceptionContextStringScope scope(path);
        EXPECT_EQ(CauseOfThrown(GSimpleException(40010)),
                  std::string(" (40010: /jobs/a.pdf: ") + kNotFound + ")");
    }
    // Both a GException and a std::bad_alloc: the engine's code wins.
    EXPECT_EQ(CauseOfThrown(GMemoryException()).rfind(" (2451: ", 0), 0u);
    EXPECT_EQ(CauseOfThrown(std::runtime_error("disk gone")), " (disk gone)");
    EXPECT_EQ(CauseOfThrown(42), " (unknown error)");
    // Outside a handler there is nothing to name.
    EXPECT_EQ(UTF8Of(GCurrentExceptionCause()), " (unknown error)");
}
