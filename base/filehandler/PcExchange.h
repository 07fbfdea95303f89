#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Orvanta {

// The process-wide table from Mac type and creator codes to PC extensions,
// read once from an XML file of "Record" rows under its root (attributes
// "Type", "Creator" ("????" for any), "PCExtension", "Program"). Read-only
// after construction.
class PcExchange {
public:
    struct Record {
        QString pcExtension;
        QString type;
        QString creator;
        QString program;
    };

    // Reads the file and installs the new table as the instance, also when
    // reading failed (then it is empty).
    explicit PcExchange(const QString& path);
    virtual ~PcExchange();
    PcExchange(const PcExchange&) = delete;
    PcExchange& operator=(const PcExchange&) = delete;

    static PcExchange* instance;
    // Deletes the current table first, then reads the new one.
    static PcExchange* initialize(const QString& path);
    static void release();

    // An exact type and creator row wins (the first one); else the last
    // wildcard row of the type, when its extension is not empty.
    bool getPCExtension(const QString& type, const QString& creator, QString& extension) const;
    bool getPCExtensionForProgram(const QString& program, QString& extension) const;
    // The first row of the extension, compared without regard to case.
    bool getTypeAndCreator(const QString& extension, QString& type, QString& creator) const;
    QStringList getPrograms() const;

private:
    QList<Record> records;
};

}  // namespace Orvanta
