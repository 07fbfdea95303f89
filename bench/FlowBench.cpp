// A generated flow of 2,000 elements and 4,000 connections loaded, read
// (every element's and connection's kind, name and a property that falls back
// to its class default) and saved through Flow, beside QDomDocument and
// libxml2 parsing the same bytes, reading the same properties of the stored
// document and writing it back. All three save into a new file that then
// replaces the old one.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "core/flow/Flow.h"
#include "core/runtime/services/BaseFlowStaticManager.h"
#include "core/runtime/services/BaseInstancesFactory.h"

namespace {

constexpr int kElements = 2000;
constexpr int kConnections = 4000;

QByteArray Property(const char* tag, const QByteArray& value) {
    return QByteArray("   <") + tag + " LocalizedTagName=\"" + tag + "\" Type=\"string\" Editor=\"inline\">" +
           value + "</" + tag + ">\n";
}

// Element i is a folder; connection j leaves element j / 2 for the next one.
QByteArray FlowText() {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data Id=\"bench\">\n <Header><Fields>\n" +
                     Property("Name", "Bench") + "  <LastObjId>6000</LastObjId>\n </Fields></Header>\n";
    for (int i = 1; i <= kElements; ++i) {
        xml += " <Object Id=\"" + QByteArray::number(i) + "\" Class=\"object\"><Fields>\n" +
               Property("Type", "Folder") + Property("Name", "Folder " + QByteArray::number(i)) +
               Property("Path", "/flows/in/" + QByteArray::number(i)) +
               Property("Xpos", QByteArray::number(i * 10)) + Property("Ypos", "40") +
               " </Fields></Object>\n";
    }
    for (int j = 0; j < kConnections; ++j) {
        const int from = j / 2 + 1;
        const int to = from % kElements + 1;
        xml +=
            " <Object Id=\"" + QByteArray::number(kElements + 1 + j) + "\" Class=\"connection\"><Fields>\n" +
            Property("Type", "Move") + Property("Sourceobject", QByteArray::number(from)) +
            Property("Destobject", QByteArray::number(to)) + Property("Hold", "No") + " </Fields></Object>\n";
    }
    return xml + "</Data>\n";
}

const QByteArray& Bytes() {
    static const QByteArray bytes = FlowText();
    return bytes;
}

QString Target() {
    static QTemporaryDir dir;
    return dir.filePath("flow.xml");
}

// The class defaults: a folder's and a connection's after a folder.
class BenchDefaults : public MXCore::BaseFlowStaticManager {
public:
    BenchDefaults()
        : flow(MXCore::Flow::openFromString(
              "<Data><Object Id=\"d1\" Class=\"object\"><Fields><Color>Gray</Color></Fields></Object>"
              "<Object Id=\"d2\" Class=\"connection\"><Fields><Color>Blue</Color></Fields></Object></Data>")),
          folder(flow->getFlowObject("d1")),
          move(flow->getFlowObject("d2")) {}
    MXCore::FlowObject* getDefaultFlowObject(const QString& type) override {
        return type == QLatin1String("Folder") ? &folder : nullptr;
    }
    MXCore::FlowObject* getDefaultFlowObject(const QString& source, const QString& type) override {
        return source == QLatin1String("Folder") && type == QLatin1String("Move") ? &move : nullptr;
    }

private:
    std::unique_ptr<MXCore::Flow> flow;
    MXCore::FlowObject folder;
    MXCore::FlowObject move;
};

class BenchFactory : public MXCore::SimpleInstancesFactory {
public:
    MXCore::BaseFlowStaticManager* createFlowStaticManager() override { return new BenchDefaults; }
};

void Ours(benchmark::State& state) {
    if (!MXCore::BaseInstancesFactory::mInstance) MXCore::BaseInstancesFactory::mInstance = new BenchFactory;
    const QString text = QString::fromUtf8(Bytes());
    for (auto _ : state) {
        std::unique_ptr<MXCore::Flow> flow(MXCore::Flow::openFromString(text));
        if (!flow) state.SkipWithError("load failed");
        qsizetype length = 0;
        for (const MXCore::FlowObject& object : flow->getFlowObjects()) {
            length += object.getFieldAsString("Type", {}).size() +
                      object.getFieldAsString("Name", {}).size() +
                      object.getFieldAsString("Color", {}).size();
        }
        if (length == 0) state.SkipWithError("nothing read");
        if (!MXCore::Flow::writeToFile(Target(), flow->toXmlString())) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * Bytes().size());
}

QString FieldText(const QDomElement& object, const QString& tag) {
    return object.firstChildElement(QStringLiteral("Fields")).firstChildElement(tag).text();
}

void QtDom(benchmark::State& state) {
    for (auto _ : state) {
        QDomDocument document;
        if (!document.setContent(Bytes(), true)) state.SkipWithError("parse failed");
        qsizetype length = 0;
        for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("Object"));
             !e.isNull(); e = e.nextSiblingElement(QStringLiteral("Object"))) {
            length += FieldText(e, QStringLiteral("Type")).size() +
                      FieldText(e, QStringLiteral("Name")).size() +
                      FieldText(e, QStringLiteral("Color")).size();
        }
        if (length == 0) state.SkipWithError("nothing read");
        QSaveFile file(Target());
        if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("write failed");
        file.write(document.toByteArray(1));
        if (!file.commit()) state.SkipWithError("commit failed");
    }
    state.SetBytesProcessed(state.iterations() * Bytes().size());
}

xmlNode* Child(xmlNode* node, const char* tag) {
    for (xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(c->name), tag) == 0)
            return c;
    }
    return nullptr;
}

size_t TextLength(xmlNode* node) {
    if (!node) return 0;
    xmlChar* content = xmlNodeGetContent(node);
    const size_t length = content ? std::strlen(reinterpret_cast<const char*>(content)) : 0;
    xmlFree(content);
    return length;
}

void Libxml2(benchmark::State& state) {
    for (auto _ : state) {
        xmlDoc* doc =
            xmlReadMemory(Bytes().constData(), int(Bytes().size()), nullptr, nullptr, XML_PARSE_NONET);
        if (!doc) state.SkipWithError("parse failed");
        size_t length = 0;
        for (xmlNode* e = xmlDocGetRootElement(doc)->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE ||
                std::strcmp(reinterpret_cast<const char*>(e->name), "Object") != 0)
                continue;
            xmlNode* fields = Child(e, "Fields");
            length += TextLength(Child(fields, "Type")) + TextLength(Child(fields, "Name")) +
                      TextLength(Child(fields, "Color"));
        }
        if (length == 0) state.SkipWithError("nothing read");
        xmlChar* out = nullptr;
        int size = 0;
        xmlDocDumpFormatMemory(doc, &out, &size, 1);
        QSaveFile file(Target());
        if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("write failed");
        file.write(reinterpret_cast<const char*>(out), size);
        if (!file.commit()) state.SkipWithError("commit failed");
        xmlFree(out);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(state.iterations() * Bytes().size());
}

}  // namespace

BENCHMARK(Ours)->Name("Flow2000x4000/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(QtDom)->Name("Flow2000x4000/QDomDocument")->Unit(benchmark::kMillisecond);
BENCHMARK(Libxml2)->Name("Flow2000x4000/libxml2")->Unit(benchmark::kMillisecond);
