// Documents of their own on several threads at once: parses, failed parses
// whose errors go to the log, edits, XPath and transforms.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <vector>

#include "core/runtime/services/TestHostServices.h"
#include "core/xml/SDocument.h"

namespace {

TEST(XmlConcurrentTest, ThreadsWorkOnTheirOwnDocuments) {
    QTemporaryDir dir;
    const QString style = dir.filePath("s.xsl");
    {
        QFile file(style);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
            "<xsl:template match='/'><n><xsl:value-of "
            "select='count(//*[local-name()=\"i\"])'/></n></xsl:template>"
            "</xsl:stylesheet>");
    }
    // libxml2 is set up on the host's thread first, as the library's
    // start-up does.
    xmlInitParser();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                SDocument document;
                QString error;
                const QByteArray xml = "<r xmlns='urn:" + QByteArray::number(t) + "'><i/><i/></r>";
                if (!document.setContent(xml, error, i % 2 == 0)) ++wrong;
                SElement extra = document.createElement("i", nullptr);
                SElement root = document.documentElement();
                root.appendChild(extra);
                if (document.evalToNumber("count(//dn:i)") != 2) ++wrong;  // the new one has no namespace
                if (document.evalToNumber("count(//*[local-name()='i'])") != 3) ++wrong;
                SDocument broken;
                if (broken.setContent("<r><i></r>", error, false) || error.isEmpty()) ++wrong;
                const QString input = dir.filePath(QString("in%1.xml").arg(t));
                const QString output = dir.filePath(QString("out%1.xml").arg(t));
                if (!document.save(input, 0) || !SDocument::transform(input, style, output)) ++wrong;
                SDocument result(output, true);
                if (result.evalToString("string(/n)") != "3") ++wrong;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    testhost::TakeHostMessages();
}

}  // namespace
