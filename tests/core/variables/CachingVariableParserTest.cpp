// The parser cache: one parse per distinct text, also under concurrent
// callers; failures parsed again every time; the variable cache.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <thread>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "VariableTestSupport.h"
#include "core/variables/CachingVariableParser.h"
#include "core/variables/TextPropertyParser.h"
#include "core/variables/VariableMessages.h"

using MXCore::CachingVariableParser;
using variabletest::Dump;
using variabletest::S;

namespace {

// Parses without any cache, as the reference for cached answers. Errors are dropped, so it suits
// only texts known to parse.
ParsedTextProperty Direct(const QString& text) {
    ParsedTextProperty parsed;
    QList<VariableError> errors;
    MXCore::TextPropertyParser(text).parse(parsed, errors);
    return parsed;
}

TEST(CachingVariableParserTest, ParsesEachTextOnceAndNeverKeepsAFailure) {
    CachingVariableParser cache;
    ParsedTextProperty result;
    QList<VariableError> errors;
    const QString text = "a[Job.Name:Case='upper']b";
    ASSERT_TRUE(cache.GetParsedTextProperty(text, result, errors));
    ASSERT_TRUE(cache.GetParsedTextProperty(text, result, errors));
    EXPECT_EQ(cache.parseCount(), 1u);
    EXPECT_TRUE(errors.isEmpty());
    // A cached answer has to equal a fresh parse in full, not just report success.
    EXPECT_EQ(S(Dump(result)), S(Dump(Direct(text))));

    // Each round costs a parse, so the count goes from 1 to 4. One error per round and an empty
    // result show that the output parameters are reset: neither earlier errors nor the previous
    // good result survive a failure.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(cache.GetParsedTextProperty("[Job.Name", result, errors));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(S(errors[0].message), S(MXCore::VariableMessages::UNCLOSED_VARIABLE));
        EXPECT_TRUE(result.texts.isEmpty());
    }
    EXPECT_EQ(cache.parseCount(), 4u);

    // Keys are exact texts.
    for (const char* other : {"A[Job.Name:Case='upper']b", " a[Job.Name:Case='upper']b"})
        ASSERT_TRUE(cache.GetParsedTextProperty(other, result, errors));
    // The other letter case and the leading space each count as a new text: 4 + 2 = 6.
    EXPECT_EQ(cache.parseCount(), 6u);
}

TEST(CachingVariableParserTest, VariablesOfParsedTextsAreServedFromTheVariableCache) {
    // Discards messages left by earlier tests, because the number of reports is checked below.
    testhost::TakeHostMessages();
    CachingVariableParser cache;
    ParsedTextProperty result;
    Variable variable;
    QList<VariableError> errors;
    ASSERT_TRUE(cache.GetParsedTextProperty("x[Job.Name:Case='upper']y", result, errors));
    // Parsing the surrounding text also stored this variable under its own text, so the lookup
    // needs no parse and the count stays at 1.
    ASSERT_TRUE(cache.GetParsedVariable("[Job.Name:Case='upper']", variable, errors));
    EXPECT_EQ(S(Dump(variable)), "{Job.Name Case=<upper>}");
    EXPECT_EQ(cache.parseCount(), 1u);

    // One variable with a letter before it: cached under its own text.
    EXPECT_FALSE(cache.GetParsedVariable("a[Job.Size]", variable, errors));
    // The text itself parsed, so there is no parse error to return. The miss is reported to the
    // host as an Assert instead, and the variable is reset from its earlier value to a null name.
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(variable.name.isNull());
    const auto reports = testhost::TakeHostMessages();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].severity, MXCore::Severity::Assert);
    EXPECT_EQ(S(reports[0].operation), "Failed to find parsed variable: a[Job.Size]");
    EXPECT_EQ(S(reports[0].arguments.value(0)), "GetParsedVariable");
    // The failed lookup still left "[Job.Size]" in the variable cache, so this one is a hit. The
    // count of 2 is the first text plus "a[Job.Size]".
    ASSERT_TRUE(cache.GetParsedVariable("[Job.Size]", variable, errors));
    EXPECT_EQ(cache.parseCount(), 2u);

    // No variable, or two: an error naming the text, parsed every time.
    for (const char* text : {"plain", "[A.B][C.D]", "plain"}) {
        EXPECT_FALSE(cache.GetParsedVariable(text, variable, errors));
        ASSERT_EQ(errors.size(), 1);
        // The message keeps its placeholders; the offending text travels separately in text14.
        EXPECT_EQ(S(errors[0].message), "Unknown parse error in variable %14 in '%11'");
        EXPECT_EQ(S(errors[0].text14), text);
        EXPECT_TRUE(errors[0].text12.isEmpty());
    }
    // Three failing calls, the repeated "plain" included, take the count from 2 to 5.
    EXPECT_EQ(cache.parseCount(), 5u);
    // A parse error of the variable text itself.
    EXPECT_FALSE(cache.GetParsedVariable("[A", variable, errors));
    // value(0) yields a default error if the list is empty, where an index would be out of range.
    EXPECT_EQ(S(errors.value(0).message), S(MXCore::VariableMessages::UNCLOSED_VARIABLE));

    // A variable lookup fills no text entry.
    ASSERT_TRUE(cache.GetParsedTextProperty("[Job.Size]", result, errors));
    // "[Job.Size]" is known as a variable but not as a text, so it is parsed here: 5, one for "[A"
    // and one for this call make 7.
    EXPECT_EQ(cache.parseCount(), 7u);
}

TEST(CachingVariableParserTest, TheProcessWideInstanceIsOne) {
    EXPECT_EQ(CachingVariableParser::GetInstance(), CachingVariableParser::GetInstance());
}

// Eight threads over the same texts: each distinct text that parses is
// parsed once, each failing call parses again, and every caller gets the
// parser's answer.
TEST(CachingVariableParserConcurrentTest, EightThreadsParseEachTextOnce) {
    CachingVariableParser cache;
    std::vector<QString> good;
    for (int i = 0; i < 40; ++i)
        good.push_back(QString("t%1[Job.Name:Case='upper'][Db.Value:SQL='select [V.%1]'] ").arg(i));
    const std::vector<QString> bad = {"[Job.Name", "[ x]", "[A:x=1]"};
    constexpr int kThreads = 8;
    constexpr int kRounds = 25;
    // One slot per thread, so no lock is needed; an empty string means that the thread saw no
    // failure. The checks run on the main thread after the joins.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                for (size_t i = 0; i < good.size(); ++i) {
                    // Each thread starts seven texts further on, thread 0 at text 0 and thread 1
                    // at text 7, so the threads meet on different texts. The modulo still takes
                    // every thread through all 40 in each round.
                    const QString& text = good[(i + t * 7) % good.size()];
                    ParsedTextProperty result;
                    QList<VariableError> errors;
                    // Two, because the [V.n] nested in the SQL argument is not listed among the
                    // variables of the text.
                    if (!cache.GetParsedTextProperty(text, result, errors) || result.variables.size() != 2)
                        failures[t] = "lost " + S(text);
                    Variable variable;
                    // Looks up the second variable by its own text. The parse that delivered the
                    // result must already have stored it, so this adds nothing to the final parse
                    // count.
                    if (!cache.GetParsedVariable(result.variables.value(1).first, variable, errors) ||
                        variable.name != "Db.Value")
                        failures[t] = "variable of " + S(text);
                }
                for (const QString& text : bad) {
                    ParsedTextProperty result;
                    QList<VariableError> errors;
                    if (cache.GetParsedTextProperty(text, result, errors) || errors.size() != 1)
                        failures[t] = "kept " + S(text);
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    // 40 good texts once each, plus 8 threads * 25 rounds * 3 bad texts = 600 failing parses, 640
    // in all. A good text parsed twice by racing threads would raise the sum.
    EXPECT_EQ(cache.parseCount(), good.size() + quint64(kThreads) * kRounds * bad.size());
}

}  // namespace
