#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace PUNIXSafeSave {
class Replacement;
struct Failure;
}  // namespace PUNIXSafeSave

namespace Orvanta {

// A file written whole or not at all, for Qt paths: the base library's
// save (a private file renamed over the target; a link written through to
// its file; a device or pipe written into, never replaced) in the shape of
// QSaveFile. A new file gets 0666 less the umask, a replaced one keeps its
// permission bits, and the data is synced before it is put in place (with
// kReplaced only when it replaces a file). Missing folders fail the save.
// Nothing throws; failures answer false with the failed call and the
// system's text in errorString() ("write: No space left on device"). One
// thread at a time.
class WholeFileWriter {
public:
    enum class Sync { kAlways, kReplaced };
    explicit WholeFileWriter(const QString& path, Sync sync = Sync::kAlways);
    // Without a commit the staged bytes go and the target stays.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Stages the file the bytes go to.
    bool open();
    bool write(const QByteArray& bytes);
    // Syncs the data before it is put in place, whatever the target.
    void syncAlways();
    // The staged file, for writers that open a file by its name; empty when
    // not open. Such a writer writes there instead of write().
    QString stagedPath() const;
    // Puts the staged file in place.
    bool commit();
    void cancelWriting();
    QString errorString() const { return error; }

    // The save in one call.
    static bool WriteFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
    // Makes a file that must not exist yet (a link in its place counts as
    // there and is never followed) with exactly the permission bits given,
    // holding the bytes; nothing stays on failure.
    static bool CreateNew(const QString& path, unsigned permissions, const QByteArray& bytes,
                          QString* error = nullptr);

private:
    bool fail(const PUNIXSafeSave::Failure& failure);

    QString path;
    Sync sync;
    std::unique_ptr<PUNIXSafeSave::Replacement> replacement;
    QString error;
};

}  // namespace Orvanta
