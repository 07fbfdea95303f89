#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QList>
#include <QString>
#include <QTextStream>
#include <memory>

#include "core/runtime/VandrelExport.h"

class QFile;
class QSettings;
class QTemporaryFile;

namespace MXCore {

// Where users and groups write their export values. A writer has a current
// position: values are set there, BeginGroup goes one level down to a group
// of entries, SetGroupIndex picks one entry of it and EndGroup goes back up.
class VANDREL_EXPORT IWriter {
public:
    virtual ~IWriter();
    // Puts what was written into the file; false when that failed.
    virtual bool Save() = 0;
    virtual void SetRoot(const QString& name) = 0;
    virtual void BeginGroup(const QString& name) = 0;
    virtual void EndGroup() = 0;
    virtual void SetGroupIndex(int index) = 0;
    virtual void SetValue(const QString& key, const QString& value) = 0;
};

// Where users and groups read their import values, with the same positions.
class VANDREL_EXPORT IReader {
public:
    virtual ~IReader();
    // False when the file does not parse; the reader then holds no entries
    // and no values.
    virtual bool SetContent(QFile* file) = 0;
    // The number of entries of the group, or -1 when there is no such group
    // at the current position; every BeginGroup is undone by one EndGroup.
    virtual int BeginGroup(const QString& name) = 0;
    virtual void EndGroup() = 0;
    virtual void SetGroupIndex(int index) = 0;
    // The value of the key at the current position, empty when it is absent.
    virtual QString Value(const QString& key) = 0;
    // Whether the key is there at all, so that an absent key leaves its value
    // unchanged while an empty one empties it.
    virtual bool HasValue(const QString& key) = 0;
};

// The XML form: one element per level, the values as its attributes. The
// file stays the caller's, who opens and closes it.
class VANDREL_EXPORT XmlWriter : public IWriter {
public:
    explicit XmlWriter(QFile* file);
    ~XmlWriter() override;

    // The whole document, indented one space a level, UTF-8, without a
    // declaration.
    bool Save() override;
    void SetRoot(const QString& name) override;
    void BeginGroup(const QString& name) override;
    void EndGroup() override;
    // Entries are told apart by their order.
    void SetGroupIndex(int index) override;
    void SetValue(const QString& key, const QString& value) override;

private:
    QFile* mFile;
    QTextStream mStream;
    QDomDocument mDocument;
    QDomElement mCurrent;
};

// The INI form over QSettings arrays; the settings reach the file on Save
// and when the writer goes.
class VANDREL_EXPORT TxtWriter : public IWriter {
public:
    explicit TxtWriter(const QString& fileName);
    ~TxtWriter() override;

    bool Save() override;
    void SetRoot(const QString& name) override;
    void BeginGroup(const QString& name) override;
    void EndGroup() override;
    void SetGroupIndex(int index) override;
    void SetValue(const QString& key, const QString& value) override;

private:
    std::unique_ptr<QSettings> mSettings;
};

class VANDREL_EXPORT XmlReader : public IReader {
public:
    XmlReader();
    ~XmlReader() override;

    bool SetContent(QFile* file) override;
    // The group's entries are all elements of that name below the current
    // one, in document order; the group is there only when one of them is a
    // direct child, which then becomes current.
    int BeginGroup(const QString& name) override;
    void EndGroup() override;
    void SetGroupIndex(int index) override;
    QString Value(const QString& key) override;
    bool HasValue(const QString& key) override;

private:
    struct OpenGroup {
        QDomNodeList entries;
        QDomElement opener;
    };
    QDomDocument mDocument;
    QDomElement mCurrent;
    QList<OpenGroup> mGroups;
};

class VANDREL_EXPORT TxtReader : public IReader {
public:
    explicit TxtReader(const QString& fileName);
    ~TxtReader() override;

    // The file was read on construction: false when it could not be read
    // (not a regular file, larger than the settings bound) or did not parse.
    bool SetContent(QFile* file) override;
    int BeginGroup(const QString& name) override;
    void EndGroup() override;
    void SetGroupIndex(int index) override;
    QString Value(const QString& key) override;
    bool HasValue(const QString& key) override;

private:
    // The bytes read, where the settings reader (which opens by name) finds
    // them; it outlives the reader.
    std::unique_ptr<QTemporaryFile> mCopy;
    std::unique_ptr<QSettings> mSettings;
    bool mParsed;
};

}  // namespace MXCore
