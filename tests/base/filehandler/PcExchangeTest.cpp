#include <gtest/gtest.h>

#include "base/filehandler/PcExchange.h"
#include "support/FileHandlerTestSupport.h"

using namespace fhtest;

namespace {

class PcExchangeTest : public ::testing::Test {
protected:
    ~PcExchangeTest() override { Orvanta::PcExchange::release(); }
    Orvanta::PcExchange* Load(const std::string& xml) {
        WriteFile(tmp.Native("table.xml"), xml);
        return Orvanta::PcExchange::initialize(Q(tmp.Native("table.xml")));
    }
    TempFolder tmp{"/tmp", "pcx"};
    Recorder log;
};

const char* kTable = R"(<?xml version="1.0" encoding="UTF-8"?>
<Table>
  <Record Type="TEXT" Creator="????" PCExtension="txt" Program="Editor"/>
  <Record Type="TEXT" Creator="ttxt" PCExtension="text" Program="TextEdit"/>
  <Record Type="TWO " Creator="????" PCExtension="a" Program=""/>
  <Record Type="TWO " Creator="????" PCExtension="b" Program="Editor"/>
  <Record Type="EMPT" Creator="????" PCExtension="x"/>
  <Record Type="EMPT" Creator="????" PCExtension=""/>
  <Record Type="PDF " Creator="CARO" PCExtension="pdf" Program="Reader"/>
  <Record Creator="anyc" PCExtension="none"/>
  <Group><Record Type="DEEP" Creator="????" PCExtension="deep"/></Group>
</Table>)";

TEST_F(PcExchangeTest, ExactRowsWinAndTheLastWildcardIsTheFallback) {
    Orvanta::PcExchange* table = Load(kTable);
    ASSERT_EQ(Orvanta::PcExchange::instance, table);
    const struct {
        const char* type;
        const char* creator;
        const char* extension;  // null: no answer
    } cases[] = {
        {"TEXT", "ttxt", "text"}, {"TEXT", "zzzz", "txt"},   {"text", "ttxt", nullptr},
        {"TWO ", "zzzz", "b"},    {"EMPT", "zzzz", nullptr}, {"TEXT", "????", "txt"},
        {"", "anyc", "none"},     {"DEEP", "zzzz", nullptr}, {"PDF ", "CARO", "pdf"},
    };
    for (const auto& c : cases) {
        QString extension = "untouched";
        bool found = table->getPCExtension(c.type, c.creator, extension);
        EXPECT_EQ(found, c.extension != nullptr) << c.type << "/" << c.creator;
        EXPECT_EQ(extension, c.extension ? QString(c.extension) : QString("untouched")) << c.type;
    }
    QString type;
    QString creator;
    EXPECT_TRUE(table->getTypeAndCreator("PDF", type, creator));
    EXPECT_EQ(type, "PDF ");
    EXPECT_EQ(creator, "CARO");
    QString extension;
    EXPECT_TRUE(table->getPCExtensionForProgram("Editor", extension));
    EXPECT_EQ(extension, "txt");
    EXPECT_FALSE(table->getPCExtensionForProgram("editor", extension));
    EXPECT_EQ(table->getPrograms(), (QStringList{"Editor", "TextEdit", "", "Editor", "", "", "Reader", ""}));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PcExchangeTest, UnreadableTablesAreInstalledEmptyWithOneMessage) {
    const char* broken[] = {"<Table><Record Type='A'></Table>", "<Table><Other/></Table>", "not xml at all"};
    for (const char* xml : broken) {
        log.lines.clear();
        Orvanta::PcExchange* table = Load(xml);
        EXPECT_EQ(Orvanta::PcExchange::instance, table);
        EXPECT_TRUE(table->getPrograms().isEmpty()) << xml;
        ASSERT_EQ(log.lines.size(), 1u) << xml;
        EXPECT_EQ(log.lines[0].message, "Can't read mac file types / extension correspondance table");
        EXPECT_EQ(log.lines[0].source, "PcExchange");
        EXPECT_EQ(log.lines[0].severity, Orvanta::ILogInterface::Assert);
    }
    log.lines.clear();
    Orvanta::PcExchange::initialize(Q(tmp.Native("missing.xml")));
    EXPECT_EQ(log.lines.size(), 1u);
    Orvanta::PcExchange::release();
    EXPECT_EQ(Orvanta::PcExchange::instance, nullptr);
}

TEST_F(PcExchangeTest, TableFileIsWellFormedForXmllint) {
    if (!tooltest::HaveTool("xmllint")) TOOLTEST_ORACLE_UNAVAILABLE("no xmllint");
    WriteFile(tmp.Native("t.xml"), kTable);
    EXPECT_EQ(tooltest::RunCommand("xmllint --noout '" + tmp.Native("t.xml") + "' 2>&1 && echo ok"), "ok");
}

}  // namespace
