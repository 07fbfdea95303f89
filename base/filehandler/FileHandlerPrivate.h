#pragma once

// Shared by the sources of FileHandler only.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <functional>

namespace Orvanta::fh {

inline const QString kHidden = QStringLiteral(".~#~");
inline const QString kAppleDouble = QStringLiteral("._");
inline const QString kRemovalInfix = QStringLiteral("_del_");

// An item at the path, a link whose target is gone included.
bool ExistsOrLink(const QString& path);
bool IsLink(const QString& path);
// A folder that is not a symbolic link.
bool IsRealFolder(const QString& path);
// Adds the permissions the owner lacks of wanted; false when that failed
// (error set). Links are left alone.
bool EnsureOwnerPermissions(const QString& path, QFileDevice::Permissions wanted, QString& error);
// Both exist and are one object of the file system (device and inode).
bool SameObject(const QString& a, const QString& b);
// The item's name is listed in its folder exactly as written: on a file
// system that ignores case, "A" may reach the file listed as "a".
bool ListedExactly(const QString& path);
QString Join(const QString& folder, const QString& name);
void SleepMs(int ms);

// A work name for the final name, unique to this call: ".~#~" + name + "." +
// the process id and a counter. Released when the call ends.
class WorkName {
public:
    explicit WorkName(const QString& finalName);
    ~WorkName();
    WorkName(const WorkName&) = delete;
    WorkName& operator=(const WorkName&) = delete;
    const QString& Name() const { return name; }
    // A work item of that final name that no running call owns: the plain
    // ".~#~" + name of older runs, one of a process that is gone, or one of
    // this process that no call holds now.
    static bool IsStale(const QString& entryName, const QString& finalName);

private:
    QString name;
};

// What a walk does after visiting an entry.
enum class Step { Continue, Skip, Stop };

// Breadth-first walk of a folder tree with a work list, starting with the
// entries of folder (or with the path itself when withStart). Visible
// entries leave out names beginning with "."; all entries include hidden and
// system ones. Links to folders are descended into unless noLinks; a folder
// entered once is never entered again, so links cannot make a walk loop.
void Walk(const QString& folder, bool allEntries, bool noLinks, bool withStart,
          const std::function<Step(const QFileInfo&)>& visit);
QDir::Filters EntryFilter(bool allEntries);

}  // namespace Orvanta::fh
