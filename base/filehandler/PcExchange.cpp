#include "base/filehandler/PcExchange.h"

#include <QFile>
#include <QXmlStreamReader>

#include "base/filehandler/ILogInterface.h"

namespace Orvanta {

PcExchange* PcExchange::instance = nullptr;

namespace {

const QString kAnyCreator = QStringLiteral("????");

// The rows, or false for a file that cannot be read or parsed, or has no
// "Record" element under its root.
bool ReadRecords(const QString& path, QList<PcExchange::Record>& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader xml(&file);
    xml.setNamespaceProcessing(false);
    int depth = 0;
    while (!xml.atEnd()) {
        QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && xml.qualifiedName() == QLatin1String("Record")) {
                PcExchange::Record row;
                for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                    QStringView name = attribute.qualifiedName();
                    if (name == QLatin1String("Type")) row.type = attribute.value().toString();
                    if (name == QLatin1String("Creator")) row.creator = attribute.value().toString();
                    if (name == QLatin1String("PCExtension")) row.pcExtension = attribute.value().toString();
                    if (name == QLatin1String("Program")) row.program = attribute.value().toString();
                }
                out.append(row);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError()) {
        out.clear();
        return false;
    }
    return !out.isEmpty();
}

}  // namespace

PcExchange::PcExchange(const QString& path) {
    if (!ReadRecords(path, records)) {
        logAssert(QStringLiteral("Can't read mac file types / extension correspondance table"),
                  QStringLiteral("PcExchange"));
    }
    instance = this;
}

PcExchange::~PcExchange() {
    if (instance == this) instance = nullptr;
}

PcExchange* PcExchange::initialize(const QString& path) {
    release();
    return new PcExchange(path);
}

void PcExchange::release() {
    PcExchange* old = instance;
    instance = nullptr;
    delete old;
}

bool PcExchange::getPCExtension(const QString& type, const QString& creator, QString& extension) const {
    QString fallback;
    for (const Record& row : records) {
        if (row.type != type) continue;
        if (row.creator == kAnyCreator) fallback = row.pcExtension;
        if (row.creator == creator) {
            extension = row.pcExtension;
            return true;
        }
    }
    if (fallback.isEmpty()) return false;
    extension = fallback;
    return true;
}

bool PcExchange::getPCExtensionForProgram(const QString& program, QString& extension) const {
    for (const Record& row : records) {
        if (row.program == program) {
            extension = row.pcExtension;
            return true;
        }
    }
    return false;
}

bool PcExchange::getTypeAndCreator(const QString& extension, QString& type, QString& creator) const {
    for (const Record& row : records) {
        if (row.pcExtension.compare(extension, Qt::CaseInsensitive) == 0) {
            type = row.type;
            creator = row.creator;
            return true;
        }
    }
    return false;
}

QStringList PcExchange::getPrograms() const {
    QStringList programs;
    for (const Record& row : records) programs << row.program;
    return programs;
}

}  // namespace Orvanta
