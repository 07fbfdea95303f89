#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "base/filehandler/FileHandlerTesting.h"
#include "base/filehandler/ILogInterface.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace fhtest {

using filetest::Exists;
using filetest::MakeFolder;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

struct LogLine {
    int severity;
    QString message;
    QString source;
};

// Receives every message logged while it lives.
class Recorder : public Orvanta::ILogInterface {
public:
    Recorder() : ILogInterface(true) {}
    ~Recorder() override { stopListening(); }
    void log(Severity severity, const QString& message, const QString& source) override {
        lines.push_back({severity, message, source});
    }
    // Messages that begin with the text.
    std::vector<LogLine> Starting(const QString& text) const {
        std::vector<LogLine> found;
        for (const LogLine& line : lines) {
            if (line.message.startsWith(text)) found.push_back(line);
        }
        return found;
    }
    bool Has(const QString& message) const {
        for (const LogLine& line : lines) {
            if (line.message == message) return true;
        }
        return false;
    }
    std::vector<LogLine> lines;
};

// Waits shortened to nothing and no fault hook while a test runs.
class FastRetries {
public:
    FastRetries() { Orvanta::FileHandlerTesting::SetRetryIntervals(0, 0); }
    ~FastRetries() {
        Orvanta::FileHandlerTesting::ResetRetryIntervals();
        Orvanta::FileHandlerTesting::SetFaultHook(nullptr);
    }
};

// Names in a folder, hidden ones included, sorted.
inline QStringList Names(const std::string& folder) {
    return QDir(Q(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// Makes a file that this process cannot delete: the immutable attribute
// when privileged (permission bits do not stop root), else a folder without
// write permission. Undone by the destructor. Ok() is false when the file
// system offers neither.
class Undeletable {
public:
    Undeletable(const std::string& folder, const std::string& file) : folder(folder), file(file) {
        if (::geteuid() == 0) {
            std::string out;
            immutable = tooltest::RunTool("chattr +i '" + file + "' 2>&1", out);
            ok = immutable;
            why = "chattr +i is not available here: " + out;
        } else {
            ok = ::chmod(folder.c_str(), 0555) == 0;
            why = "cannot take the write permission of the folder";
        }
    }
    ~Undeletable() {
        if (immutable) {
            std::string out;
            tooltest::RunTool("chattr -i '" + file + "' 2>&1", out);
        } else if (ok) {
            ::chmod(folder.c_str(), 0755);
        }
    }
    bool Ok() const { return ok; }
    const std::string& Why() const { return why; }

private:
    std::string folder;
    std::string file;
    bool immutable = false;
    bool ok = false;
    std::string why;
};

}  // namespace fhtest
