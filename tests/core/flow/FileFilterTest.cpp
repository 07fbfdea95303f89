#include <gtest/gtest.h>

#include "FlowTestSupport.h"
#include "core/flow/FileFilter.h"

using namespace MXCore;

namespace {

using Pointer = FileFilter::Pointer;

// A value description of this kind and entries.
QString Values(const QString& kind, const QStringList& entries) {
    QString text = QStringLiteral("<![CDATA[<ValueDescription Type=\"%1\">").arg(kind);
    for (const QString& entry : entries) text += QStringLiteral("<Value>%1</Value>").arg(entry);
    return text + QStringLiteral("</ValueDescription>]]>");
}

QString Script(const QString& kind, const QString& expression) { return Values(kind, {expression}); }

// The kind code of a filter, -1 for none.
int Kind(const Pointer& filter) { return filter ? int(filter->getType()) : -1; }

class FileFilterTest : public ::testing::Test {
protected:
    void SetUp() override { testhost::TakeHostMessages(); }
    // The filters of a connection "c" with these properties.
    std::pair<int, int> FileKinds(const QString& fields) {
        flow = flowtest::FlowOf(
            QStringLiteral("<Object Id=\"c\" Class=\"connection\"><Fields>%1</Fields></Object>").arg(fields));
        Pointer include;
        Pointer exclude;
        FileFilter::getFromActionFileFilters(flow->getFlowObject(QStringLiteral("c")), include, exclude);
        return {Kind(include), Kind(exclude)};
    }
    std::pair<int, int> FolderKinds(const QString& fields) {
        flow = flowtest::FlowOf(
            QStringLiteral("<Object Id=\"c\" Class=\"connection\"><Fields>%1</Fields></Object>").arg(fields));
        Pointer include(new AllFilesFilter);
        Pointer exclude(new AllFilesFilter);
        FileFilter::getFromActionFolderFilters(flow->getFlowObject(QStringLiteral("c")), include, exclude);
        return {Kind(include), Kind(exclude)};
    }
    std::unique_ptr<Flow> flow;
};

TEST_F(FileFilterTest, ValueKindsNameTheirFilters) {
    const std::pair<const char*, int> cases[] = {{"regexp", RegExpFiles},
                                                 {"filepatterns", FilePatterns},
                                                 {"folderpatterns", FilePatterns},
                                                 {"types", FileTypes},
                                                 {"Types", -1},
                                                 {"list", -1},
                                                 {"", -1}};
    for (const auto& [kind, expected] : cases)
        EXPECT_EQ(Kind(FileFilter::getFileFilterByType(QString::fromLatin1(kind), {"*"})), expected) << kind;
}

TEST_F(FileFilterTest, FileMasksOfAConnection) {
    struct Case {
        QString fields;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {"", {AllFiles, NoFiles}},
        {"<IncludeMask>aLL oTHER fILES</IncludeMask>", {AllFiles, NoFiles}},
        {"<IncludeMask>No Files</IncludeMask><ExcludeMask>all files</ExcludeMask>", {NoFiles, AllFiles}},
        // "All Other Files" is no fixed text for the exclude mask.
        {"<ExcludeMask>All Other Files</ExcludeMask>", {AllFiles, NoFiles}},
        {"<IncludeMask>" + Values("filepatterns", {"*.pdf"}) + "</IncludeMask><ExcludeMask>" +
             Values("regexp", {"x.*"}) + "</ExcludeMask>",
         {FilePatterns, RegExpFiles}},
        {"<IncludeMask Subtype=\"conditionwithvar\">yes</IncludeMask>"
         "<ExcludeMask Editor=\"conditionwithvar;x\">no</ExcludeMask>",
         {ConditionWithVariables, ConditionWithVariables}},
        {"<IncludeMask Subtype=\"scriptexp\">" + Script("scriptexp", "a") +
             "</IncludeMask><ExcludeMask Subtype=\"scriptexp\">" + Script("nodejs_scriptexp", "b") +
             "</ExcludeMask>",
         {ScriptExpression, ScriptExpression}},
        {"<IncludeMask Subtype=\"scriptexp\">not a script</IncludeMask>", {AllFiles, NoFiles}},
        {"<IncludeMask>" + Values("Types", {"*.pdf"}) + "</IncludeMask>", {AllFiles, NoFiles}},
    };
    for (const Case& c : cases) EXPECT_EQ(FileKinds(c.fields), c.expected) << c.fields.toStdString();
}

TEST_F(FileFilterTest, FolderMasksOfAConnection) {
    struct Case {
        QString fields;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {"", {-1, -1}},
        {"<IncludeFolderMask>ALL OTHER FOLDERS</IncludeFolderMask>", {NoFiles, -1}},
        {"<IncludeFolderMask>all folders</IncludeFolderMask><ExcludeFolderMask>No "
         "Folders</ExcludeFolderMask>",
         {AllFiles, NoFiles}},
        {"<IncludeFolderMask>No Folders</IncludeFolderMask><ExcludeFolderMask>All "
         "Folders</ExcludeFolderMask>",
         {NoFiles, AllFiles}},
        {"<IncludeFolderMask>" + Values("folderpatterns", {"A*"}) +
             "</IncludeFolderMask><ExcludeFolderMask>" + Values("regexp", {"B"}) + "</ExcludeFolderMask>",
         {FilePatterns, RegExpFiles}},
        // Folder masks know no conditions: the text is no value list.
        {"<IncludeFolderMask Subtype=\"conditionwithvar\">yes</IncludeFolderMask>", {-1, -1}},
        {"<ExcludeFolderMask Subtype=\"scriptexp\">" + Script("scriptexp", "a") + "</ExcludeFolderMask>",
         {-1, ScriptExpression}},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderKinds(c.fields), c.expected) << c.fields.toStdString();
}

TEST_F(FileFilterTest, SkipFoldersAndSingleProperties) {
    EXPECT_EQ(Kind(FileFilter::getSkipFoldersFilter(QStringLiteral("No Folders"))), NoFiles);
    EXPECT_EQ(Kind(FileFilter::getSkipFoldersFilter(QStringLiteral("ALL FOLDERS"))), AllFiles);
    EXPECT_EQ(Kind(FileFilter::getSkipFoldersFilter(QStringLiteral(
                  "<ValueDescription Type=\"folderpatterns\"><Value>tmp*</Value></ValueDescription>"))),
              FilePatterns);
    EXPECT_EQ(Kind(FileFilter::getSkipFoldersFilter(QStringLiteral("junk"))), -1);
    const Pointer none = FileFilter::getSkipFoldersFilter(QStringLiteral("No Folders"));
    EXPECT_EQ(none->match(QFileInfo(QStringLiteral("/x/sub")), nullptr), NoMatch);

    flow = flowtest::FlowOf(
        QStringLiteral(
            "<Object Id=\"f\" Class=\"object\"><Fields><SkipTheseFolders>All Folders</SkipTheseFolders>"
            "<Mask>All Files</Mask><P>%1</P><S Subtype=\"scriptexp\">%2</S></Fields></Object>")
            .arg(Values("filepatterns", {"*.pdf"}), Script("scriptexp", "x")));
    const FlowObject object = flow->getFlowObject(QStringLiteral("f"));
    EXPECT_EQ(Kind(FileFilter::getSkipFoldersFilter(object)), AllFiles);
    EXPECT_EQ(Kind(FileFilter::getFileFilter(object, QStringLiteral("Mask"))), -1);
    EXPECT_EQ(Kind(FileFilter::getFileFilter(object, QStringLiteral("Missing"))), -1);
    EXPECT_EQ(Kind(FileFilter::getFileFilter(object, QStringLiteral("P"))), FilePatterns);
    EXPECT_EQ(Kind(FileFilter::getMetadataFilter(object, QStringLiteral("S"))), ScriptExpression);
    const Pointer patterns = FileFilter::getFileFilter(object, QStringLiteral("P"));
    EXPECT_EQ(patterns->match(QFileInfo(QStringLiteral("/x/_AB12C_a.PDF")), nullptr), Match);
}

TEST_F(FileFilterTest, AScriptOfAnObjectWithoutFlowGivesNoFilter) {
    flow = flowtest::FlowOf(
        QStringLiteral("<Object Id=\"c\" Class=\"connection\"><Fields>"
                       "<IncludeMask Subtype=\"scriptexp\">%1</IncludeMask></Fields></Object>")
            .arg(Script("scriptexp", "x")));
    const FlowObject detached = flow->getFlowObject(QStringLiteral("c")).clone2();
    ASSERT_EQ(detached.getFlow(), nullptr);
    flowtest::Messages();
    EXPECT_EQ(Kind(FileFilter::getFileFilter(detached, QStringLiteral("IncludeMask"))), -1);
    EXPECT_EQ(flowtest::Messages(), QStringList{"Flow pointer is null|getScriptExpressionFilter"});
}

}  // namespace
