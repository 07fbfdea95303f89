#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>
#include <random>

#include "FlowTestSupport.h"
#include "base/filehandler/PcExchange.h"
#include "core/flow/FileFilters.h"
#include "core/jobs/IJT.h"
#include "core/runtime/jobfiles/StaticFileManager.h"
#include "core/variables/NodeJSScriptExpressionProcessor.h"

using namespace MXCore;

namespace {

void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The error messages of the default logger since the last call, as
// "severity|message|argument".
QStringList Errors() {
    QStringList texts;
    for (const auto& m : testhost::TakeHostMessages())
        texts.append(QString::number(int(m.severity)) + u'|' + m.operation + u'|' + m.arguments.value(0));
    return texts;
}

class FileFiltersTest : public ::testing::Test {
protected:
    void SetUp() override { testhost::TakeHostMessages(); }
    void TearDown() override {
        testhost::HostScriptEvaluator().target = nullptr;
        delete NodeJSScriptExpressionProcessor::mInstance.exchange(nullptr);
        Orvanta::PcExchange::release();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

class FakeNodeJS : public NodeJSScriptExpressionProcessor {
public:
    explicit FakeNodeJS(QVariant answer) : answer(std::move(answer)) {}
    QVariant CalculateValue(const QString&, const CalculationContext& context) override {
        seenTicket = context.ticket;
        seenElement = context.elementId;
        return answer;
    }
    QVariant answer;
    const IJT* seenTicket = nullptr;
    QString seenElement;
};

TEST_F(FileFiltersTest, ResultsAndKindCodesKeepTheirNumbers) {
    EXPECT_EQ(int(Match), 0);
    EXPECT_EQ(int(NoMatch), 1);
    EXPECT_EQ(int(Failed), 2);
    auto flow = flowtest::WithFields({});
    const FlowObject object = flow->getFlowObject(QStringLiteral("1"));
    const AllFilesFilter all;
    const NoFilesFilter none;
    const FilePatternsFilter patterns({});
    const FileTypesFilter types({});
    const RegExpFilesFilter expressions({});
    const ScriptExpressionFilter script(nullptr, {}, {}, false);
    const ConditionWithVariablesFilter condition(object, QStringLiteral("X"));
    const IFileFilter* filters[] = {&all, &none, &patterns, &types, &expressions, &script, &condition};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(int(filters[i]->getType()), i);
        EXPECT_FALSE(filters[i]->mUseTemporaryIJT);
    }
    EXPECT_EQ(all.match(QFileInfo(QStringLiteral("x")), nullptr), Match);
    EXPECT_EQ(none.match(QFileInfo(QStringLiteral("x")), nullptr), NoMatch);
}

TEST_F(FileFiltersTest, PatternsAndExpressionsMatchTheNameWithoutItsJobPrefix) {
    struct Case {
        bool regexp;
        QStringList values;
        QString name;
        FilterResult expected;
    };
    const Case cases[] = {
        {false, {}, "a.pdf", NoMatch},
        {false, {"*.PDF"}, "_AB12C_Report.pdf", Match},
        {false, {"*.txt", "R*"}, "_AB12C_Report.pdf", Match},
        {false, {"_*"}, "_AB12C_Report.pdf", NoMatch},
        {false, {"*.pdf"}, "a.pdf.txt", NoMatch},
        {false, {"[!a]*"}, "b.pdf", Match},
        {false, {"[!a]*"}, "a.pdf", NoMatch},
        {false, {"a+b(1).pdf"}, "a+b(1).pdf", Match},
        {false, {"?.pdf"}, "ab.pdf", NoMatch},
        {true, {}, "report", NoMatch},
        {true, {"report"}, "report", Match},
        {true, {"report"}, "my report.pdf", NoMatch},
        {true, {"/REPORT/i"}, "Report", Match},
        {true, {"/report/"}, "report", NoMatch},
        {true, {"Rep.*"}, "_AB12C_Report.pdf", Match},
    };
    for (const Case& c : cases) {
        std::unique_ptr<IFileFilter> filter;
        if (c.regexp)
            filter = std::make_unique<RegExpFilesFilter>(c.values);
        else
            filter = std::make_unique<FilePatternsFilter>(c.values);
        EXPECT_EQ(filter->match(QFileInfo(Path(c.name)), nullptr), c.expected)
            << c.values.join(u';').toStdString() << " on " << c.name.toStdString();
    }
}

TEST_F(FileFiltersTest, FileTypesLookOneLevelIntoAFolder) {
    Touch(Path("direct/a.pdf"));
    Touch(Path("deep/sub/a.pdf"));
    Touch(Path("hidden/.a.pdf"));
    QDir().mkpath(Path("empty"));
    const FileTypesFilter pdf({"*.pdf"});
    const FileTypesFilter withJobFolders({"Job Folder", "*.pdf"});
    const FileTypesFilter misspelt({"job folder"});
    for (const char* folder : {"direct", "deep", "hidden", "empty"})
        EXPECT_EQ(withJobFolders.match(QFileInfo(Path(folder)), nullptr), Match) << folder;
    EXPECT_EQ(pdf.match(QFileInfo(Path("direct")), nullptr), Match);
    EXPECT_EQ(pdf.match(QFileInfo(Path("deep")), nullptr), NoMatch);
    EXPECT_EQ(pdf.match(QFileInfo(Path("hidden")), nullptr), NoMatch);
    EXPECT_EQ(pdf.match(QFileInfo(Path("empty")), nullptr), NoMatch);
    EXPECT_EQ(pdf.match(QFileInfo(Path("direct/a.pdf")), nullptr), Match);
    // Only "Job Folder" spelt so names job folders; otherwise it is a pattern.
    EXPECT_EQ(misspelt.match(QFileInfo(Path("empty")), nullptr), NoMatch);
    EXPECT_EQ(misspelt.match(QFileInfo(Path("Job Folder")), nullptr), Match);
}

TEST_F(FileFiltersTest, FileTypesTakeTheExtensionOfThePlantedMacType) {
    const QString table = Path("table.xml");
    {
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<T><Record Type='Zq9w' Creator='Xy7u' PCExtension='pdf'/></T>");
    }
    Orvanta::PcExchange::initialize(table);
    const auto plant = [](const QString& path, const char* codes = "Zq9wXy7u") {
        char info[32] = {};
        std::memcpy(info, codes, 8);
        const QByteArray native = QFile::encodeName(path);
        ASSERT_EQ(::setxattr(native.constData(), "user.com.apple.FinderInfo", info, 32, 0), 0);
    };
    Touch(Path("scan"));
    plant(Path("scan"));
    Touch(Path("a.PDF"));
    plant(Path("a.PDF"));
    // A type and creator the table does not hold (a file without any reads
    // as "????", which the table's lookup may take as a wildcard).
    Touch(Path("plain"));
    plant(Path("plain"), "Abcd1234");
    Touch(Path("folder/scan"));
    plant(Path("folder/scan"));
    EXPECT_EQ(FileTypesFilter({"*.pdf"}).match(QFileInfo(Path("scan")), nullptr), Match);
    EXPECT_EQ(FileTypesFilter({"*.pdf"}).match(QFileInfo(Path("folder")), nullptr), Match);
    EXPECT_EQ(FileTypesFilter({"*.pdf"}).match(QFileInfo(Path("plain")), nullptr), NoMatch);
    // The own suffix gives the same extension: only the own name is tried.
    EXPECT_EQ(FileTypesFilter({"*.PDF.pdf"}).match(QFileInfo(Path("a.PDF")), nullptr), NoMatch);
    EXPECT_EQ(FileTypesFilter({"a.PDF"}).match(QFileInfo(Path("a.PDF")), nullptr), Match);
}

TEST_F(FileFiltersTest, ScriptExpressionsMatchOnlyTrueTexts) {
    const auto ticket = std::unique_ptr<IJT>(IJT::createEmptyIJT());
    const ScriptExpressionFilter filter(nullptr, QStringLiteral("1"), QStringLiteral("expr"), false);
    const QFileInfo item(Path("a.pdf"));
    // No evaluator available: never a match.
    EXPECT_EQ(filter.match(item, ticket.get()), NoMatch);
    struct Case {
        QVariant value;
        FilterResult expected;
    };
    const Case cases[] = {{"1", Match},       {"TRUE", Match},  {"Yes", Match}, {true, Match},
                          {1, Match},         {"on", NoMatch},  {"", NoMatch},  {QVariant(), NoMatch},
                          {"false", NoMatch}, {"yes ", NoMatch}};
    for (const Case& c : cases) {
        testhost::HostScriptEvaluator().target = [&](const QString& expression, const IJT* seen) {
            EXPECT_EQ(expression, "expr");
            EXPECT_EQ(seen, ticket.get());
            return c.value;
        };
        EXPECT_EQ(filter.match(item, ticket.get()), c.expected) << c.value.toString().toStdString();
    }
    EXPECT_TRUE(Errors().isEmpty());
    // An empty expression is not evaluated and logs nothing.
    int calls = 0;
    testhost::HostScriptEvaluator().target = [&](const QString&, const IJT*) {
        ++calls;
        return QVariant("yes");
    };
    EXPECT_EQ(ScriptExpressionFilter(nullptr, {}, {}, false).match(item, nullptr), NoMatch);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(FileFiltersTest, TicketMessagesComeAsErrorsWithTheAbsolutePath) {
    const QFileInfo item(Path("a.pdf"));
    const QString path = item.absoluteFilePath();
    const auto ticket = std::unique_ptr<IJT>(IJT::createEmptyIJT());
    const IJT* seen = nullptr;
    testhost::HostScriptEvaluator().target = [&](const QString&, const IJT* t) {
        seen = t;
        return QVariant("yes");
    };
    ScriptExpressionFilter script(nullptr, QStringLiteral("1"), QStringLiteral("expr"), false);
    EXPECT_EQ(script.match(item, nullptr), Match);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(Errors(),
              QStringList{"3|IJT object is not available in the script expression filter for '%1'|" + path});

    script.mUseTemporaryIJT = true;
    EXPECT_EQ(script.match(item, ticket.get()), Match);
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(seen, ticket.get());
    EXPECT_EQ(Errors(),
              QStringList{"3|Unexpected IJT object in the script expression filter for '%1'|" + path});
    EXPECT_EQ(script.match(item, nullptr), Match);
    EXPECT_TRUE(Errors().isEmpty());

    auto* node = new FakeNodeJS(true);
    NodeJSScriptExpressionProcessor::mInstance = node;
    ScriptExpressionFilter nodeScript(nullptr, QStringLiteral("7"), QStringLiteral("expr"), true);
    nodeScript.mUseTemporaryIJT = true;
    EXPECT_EQ(nodeScript.match(item, ticket.get()), NoMatch);
    EXPECT_EQ(Errors(),
              QStringList{"3|IJT object is not available in the Node.js script expression filter for '%1'|" +
                          path});

    auto flow = flowtest::WithFields(QStringLiteral("<Cond>yes</Cond>"));
    ConditionWithVariablesFilter condition(flow->getFlowObject(QStringLiteral("1")), QStringLiteral("Cond"));
    EXPECT_EQ(condition.match(item, nullptr), Match);
    EXPECT_EQ(
        Errors(),
        QStringList{"3|IJT object is not available in the condition with variables filter for '%1'|" + path});
    condition.mUseTemporaryIJT = true;
    EXPECT_EQ(condition.match(item, ticket.get()), Match);
    EXPECT_EQ(Errors(),
              QStringList{"3|Unexpected IJT object in the condition with variables filter for '%1'|" + path});
    EXPECT_EQ(condition.match(item, nullptr), Match);
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(FileFiltersTest, NodeJSExpressionsWithoutATruthValueFail) {
    const QFileInfo item(Path("a.pdf"));
    const auto ticket = std::unique_ptr<IJT>(IJT::createEmptyIJT());
    const ScriptExpressionFilter filter(nullptr, QStringLiteral("7"), QStringLiteral("expr"), true);
    // No processor installed: never a match.
    EXPECT_EQ(filter.match(item, ticket.get()), NoMatch);
    auto* node = new FakeNodeJS(true);
    NodeJSScriptExpressionProcessor::mInstance = node;
    EXPECT_EQ(filter.match(item, ticket.get()), Match);
    EXPECT_EQ(node->seenTicket, ticket.get());
    EXPECT_EQ(node->seenElement, "7");
    node->answer = false;
    EXPECT_EQ(filter.match(item, ticket.get()), NoMatch);
    node->answer = QVariant();
    EXPECT_EQ(filter.match(item, ticket.get()), Failed);
    EXPECT_TRUE(Errors().join(u'\n').contains("cannot be converted to bool"));
}

TEST_F(FileFiltersTest, ConditionsReadTheCopiedProperty) {
    auto flow = flowtest::WithFields(QStringLiteral("<A>TRUE</A><B>1</B><C>no</C><D></D>"));
    const FlowObject object = flow->getFlowObject(QStringLiteral("1"));
    const auto ticket = std::unique_ptr<IJT>(IJT::createEmptyIJT());
    const QFileInfo item(Path("a.pdf"));
    const std::pair<const char*, FilterResult> cases[] = {
        {"A", Match}, {"B", Match}, {"C", NoMatch}, {"D", NoMatch}, {"Missing", NoMatch}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ConditionWithVariablesFilter(object, QString::fromLatin1(name)).match(item, ticket.get()),
                  expected)
            << name;
}

// Names of ASCII letters are matched without the regular expression; the
// answers must stay those of Qt's wildcard expressions, whatever the name.
// A character set left open makes no expression: it matches nothing.
TEST(FilePatternsFilterTest, AnOpenCharacterSetMatchesNothing) {
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            ADD_FAILURE() << "Qt warned: " << text.toStdString();
        });
    const FilePatternsFilter filter({"[ab", "*.pdf"});
    EXPECT_EQ(filter.match(QFileInfo("/nonexistent/[ab"), nullptr), NoMatch);
    EXPECT_EQ(filter.match(QFileInfo("/nonexistent/\u00e4.pdf"), nullptr), Match);
    qInstallMessageHandler(previous);
}

TEST(FilePatternsFilterTest, WildcardsAnswerAsTheirRegularExpressions) {
    const QStringList patterns = {"*.pdf",      "*.PDF",    "job-??.tif",  "*proof*",
                                  "~*",         "a*b*c",    "*",           "?",
                                  "",           "*a*a*",    "[ab]*",       "*k*",
                                  "s*",         "*.p?f",    "a\\b",        "*/x",
                                  "**",         "*?",       "a*",          "*c",
                                  "ss*",        "STRASSE*", "report*.pdf", "?EPORT?.p?f",
                                  "a?cd?fgh?j", "abcdefgh", "*abcd*efgh*", "*pro?f*",
                                  "*.?",        "*????*",   "*?.PDF",      "cover*proof*12*"};
    const QStringList names = {"report.pdf",
                               "REPORT.PDF",
                               "_AB12C_report.pdf",
                               "_ab12c_report.pdf",
                               "_AB12C_",
                               "job-12.tif",
                               "job-1.tif",
                               "Proofs",
                               "x~y",
                               "~lock",
                               "abc",
                               "aXbYc",
                               "ac",
                               "a",
                               "",
                               "aaa",
                               "a.pdf.txt",
                               "b",
                               QString(QChar(0x212A)) + "elvin",
                               QString(QChar(0x17F)) + "tra" + QChar(0xDF) + "e.pdf",
                               QString::fromUtf8("\xc3\x84.pdf"),
                               "a\\b",
                               "a\nb",
                               "a.p\nf",
                               "x\x01y",
                               "Report1.pdf",
                               "_AB12C_Report12.PDF",
                               "cover proof 12.PDF",
                               "_AB12C_cover proof.pdf",
                               "abcdefgh",
                               "ABCDEFGHIJ",
                               "aBcDxfGhyj",
                               "xxABCDxEFGHyy",
                               "abcdefghabcd",
                               "ProoF",
                               QString::fromUtf8("a longer name \xc3\xa4.pdf"),
                               QString::fromUtf8("\xc3\xa4 and a longer plain tail.pdf")};
    for (const QString& pattern : patterns) {
        const FilePatternsFilter filter({pattern});
        const QRegularExpression expression = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
        for (const QString& name : names) {
            const bool expected = expression.match(StaticFileManager::fileNameWithoutPrefix(name)).hasMatch();
            EXPECT_EQ(filter.match(QFileInfo("/nonexistent/" + name), nullptr) == Match, expected)
                << pattern.toStdString() << " " << name.toStdString();
        }
    }
}

// The name is what follows the last "/" of the path, whatever the folders
// hold and however long the path is.
TEST(FilePatternsFilterTest, TheNameIsThePathPastItsLastSlash) {
    const QStringList folders = {"",
                                 "/",
                                 "rel/",
                                 "/x/",
                                 QString::fromUtf8("/n\xc3\xa4m\xc3\xa9/"),
                                 QString::fromUtf8("/n\xc3\xa4m\xc3\xa9 of a long folder/"),
                                 "/a folder name past eight characters/"};
    const QStringList names = {
        "a.pdf",  "report.pdf", "_AB12C_report.pdf", QString::fromUtf8("\xc3\xa4.pdf"),
        "x.txt",  "proof.pdf",  "a long report.pdf", QString::fromUtf8("long \xc3\xa4 report.pdf"),
        "R.PDF1", "reportpdf"};
    const FilePatternsFilter filter({"*.pdf", "r?port*"});
    const QRegularExpression pdf =
        QRegularExpression::fromWildcard(QStringLiteral("*.pdf"), Qt::CaseInsensitive);
    const QRegularExpression report =
        QRegularExpression::fromWildcard(QStringLiteral("r?port*"), Qt::CaseInsensitive);
    for (const QString& folder : folders) {
        for (const QString& name : names) {
            const QString bare = StaticFileManager::fileNameWithoutPrefix(name);
            const bool expected = pdf.match(bare).hasMatch() || report.match(bare).hasMatch();
            EXPECT_EQ(filter.match(QFileInfo(folder + name), nullptr) == Match, expected)
                << (folder + name).toStdString();
        }
    }
}

// "Job Folder" leaves the file-types patterns wherever it stands among
// wildcards with and without character sets; the others keep answering.
TEST(FilePatternsFilterTest, JobFolderLeavesThePatternsAroundIt) {
    struct Case {
        QStringList values;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {{"[x]*", "Job Folder", "*.ps"}, "a.ps", true},
        {{"[x]*", "Job Folder", "*.ps"}, "x1", true},
        {{"[x]*", "Job Folder", "*.ps"}, "Job Folder", false},
        {{"[x]*", "Job Folder", "*.ps"}, "b.txt", false},
        {{"*.pdf", "[x]*", "Job Folder", "*.ps", "Job Folder"}, "Job Folder", true},
        {{"*.pdf", "[x]*", "Job Folder", "*.ps", "Job Folder"}, "a.PS", true},
        {{"*.pdf", "[x]*", "Job Folder", "*.ps", "Job Folder"}, "b.pdf", true},
        {{"*.pdf", "[x]*", "Job Folder", "*.ps", "Job Folder"}, "b.txt", false},
        {{"Job Folder", "[!j]*"}, "Job Folder", false},
        {{"Job Folder", "[!j]*"}, "a.txt", true},
    };
    for (const Case& c : cases) {
        const FileTypesFilter filter(c.values);
        EXPECT_EQ(filter.match(QFileInfo(QStringLiteral("/nonexistent/") + c.name), nullptr) == Match,
                  c.expected)
            << c.values.join(u';').toStdString() << " on " << c.name;
    }
}

// Random plain patterns and names over a few characters, so that parts
// repeat, overlap and fall on every width the matcher compares at once.
TEST(FilePatternsFilterTest, RandomPlainWildcardsAnswerAsTheirRegularExpressions) {
    std::mt19937 random(12345);
    const auto text = [&random](const char* alphabet, int longest) {
        const int size = int(random() % unsigned(longest + 1));
        const size_t letters = std::strlen(alphabet);
        QString result;
        for (int i = 0; i < size; ++i) result += QChar(alphabet[random() % letters]);
        return result;
    };
    for (int round = 0; round < 1500; ++round) {
        const QStringList patterns = {text("aAb?*.", 12), text("ab*?", 6)};
        const FilePatternsFilter filter(patterns);
        const QRegularExpression first = QRegularExpression::fromWildcard(patterns[0], Qt::CaseInsensitive);
        const QRegularExpression second = QRegularExpression::fromWildcard(patterns[1], Qt::CaseInsensitive);
        for (int n = 0; n < 12; ++n) {
            const QString name = text("aAbB.", 20);
            const bool expected = first.match(name).hasMatch() || second.match(name).hasMatch();
            ASSERT_EQ(filter.match(QFileInfo("/nonexistent/" + name), nullptr) == Match, expected)
                << patterns.join(u';').toStdString() << " on " << name.toStdString();
        }
    }
}

}  // namespace
