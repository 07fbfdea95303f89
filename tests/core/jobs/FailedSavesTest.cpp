// Saves of a ticket, a flow, settings and a preset that cannot be written: on a full
// disk, on a read-only one, into a folder the user may not write. Each
// fails, says why in its message or the log, and leaves the old file as it
// was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "../runtime/services/TestHostServices.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "core/flow/Flow.h"
#include "core/jobs/IJT.h"
#include "core/services/MarloxSettings.h"
#include "presets/database/GxfXmlPreset.h"
#include "support/FileTestSupport.h"
#include "support/OwnMounts.h"
#include "support/SmallVolume.h"

namespace {

// A preset kind with nothing but the head that all presets share.
class PlainPreset : public GxfXmlPreset {
public:
    PlainPreset() : GxfXmlPreset(GString("PlainPreset"), GString("urn:x-plain"), 1) {}
    GFileType* GetFileType() const override { return nullptr; }

protected:
    void ReadElement(xmlNodePtr) override {}
    void WriteElements(xmlTextWriterPtr) override {}
};

std::string Utf8(const GString& text) {
    const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// The log lines since the last call, one a line.
std::string LogText() {
    std::string text;
    for (const MXCore::LogMessage& m : testhost::TakeHostMessages()) text += m.operation.toStdString() + "\n";
    return text;
}

// One kind of save: writes the file at path with about size bytes of its
// own text; true when saved. What a failure reported (the exception's text,
// or the log lines) goes to report.
struct Saver {
    const char* name;
    std::function<bool(const std::string& path, int size, std::string& report)> save;
    // The lines a failure reports, with $PATH for the target and $CAUSE for
    // the system's reason.
    std::string expected;
};

const Saver kSavers[] = {
    {"preset",
     [](const std::string& path, int size, std::string& report) {
         PlainPreset preset;
         preset.SetName(GString(std::string(size_t(size), 'p').c_str()));
         try {
             preset.SaveToFile(filetest::P(path));
             return true;
         } catch (const GException& e) {
             report = Utf8(e.GetMessageText()) + "\n";
             return false;
         }
     },
     "Unexpected error while writing XML file at path '$PATH': $CAUSE\n"},
    {"ticket",
     [](const std::string& path, int size, std::string& report) {
         LogText();
         std::unique_ptr<MXCore::IJT> ticket(MXCore::IJT::createEmptyIJT());
         ticket->setOriginalPath(QString(size, u'o'));
         const bool saved = ticket->saveToFile(QString::fromStdString(path));
         report = LogText();
         return saved;
     },
     "Failed to save XML file with libxml: $PATH: $CAUSE\nFailed save file: $PATH ($CAUSE)\n"},
    {"flow",
     [](const std::string& path, int size, std::string& report) {
         LogText();
         std::unique_ptr<MXCore::Flow> flow(MXCore::Flow::createEmptyFlow("9"));
         flow->setFlowName(QString(size, u'f'));
         const bool saved = flow->save(QString::fromStdString(path));
         report = LogText();
         return saved;
     },
     "Failed to save XML file: '$PATH'. Error string: $CAUSE\nFailed save file: $PATH ($CAUSE)\n"},
    {"settings",
     [](const std::string& path, int size, std::string& report) {
         LogText();
         MXCore::MarloxSettings settings;
         if (!settings.LoadFromString("<UserPreferences><Group QSettingsKey=\"G\"><UserPreference "
                                      "QSettingsKey=\"G/k\">" +
                                      QString(size, u's') + "</UserPreference></Group></UserPreferences>")) {
             report = "unread settings";
             return false;
         }
         const bool saved = settings.Save(QString::fromStdString(path));
         report = LogText();
         return saved;
     },
     "Failed to save XML file: '$PATH'. Error string: $CAUSE\nFailed save file: $PATH ($CAUSE)\n"},
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

enum class Trouble { kFull, kReadOnly, kNoPermission };

// Saves a small file, makes the trouble, saves a larger one over it: what
// the second save did, whether the old bytes and nothing else stayed, and
// what it reported, the target's path as $PATH.
std::string SaveIntoTrouble(const Saver& saver, const std::string& folder,
                            const std::function<bool()>& makeTrouble) {
    const std::string path = folder + "/saved.xml";
    std::string report;
    if (!saver.save(path, 100, report)) return "the first save failed: " + report;
    const std::string old = filetest::ReadFile(path);
    if (!makeTrouble()) return "no trouble made";
    const bool saved = saver.save(path, 20000, report);
    std::string names;
    for (const std::string& name : filetest::Names(folder)) names += name + " ";
    const bool kept = filetest::ReadFile(path) == old;
    return std::string(saved ? "saved" : "failed") + "|" + (kept ? "kept" : "changed") + "|" + names + "|" +
           Replaced(report, path, "$PATH");
}

TEST(FailedSaves, SayWhyAndLeaveTheOldFile) {
    filetest::TempFolder base;
    ASSERT_TRUE(base.IsValid());
    struct Case {
        const char* name;
        Trouble trouble;
        const char* cause;
        const char* names;  // what the folder holds after the failure
    };
    const Case cases[] = {
        {"a full disk", Trouble::kFull, "write: No space left on device", "filler saved.xml "},
        {"a read-only disk", Trouble::kReadOnly, "open: Read-only file system", "saved.xml "},
        // Root may write any folder.
        {"a folder the user may not write", Trouble::kNoPermission, "open: Permission denied", "saved.xml "},
    };
    for (const Case& c : cases) {
        if (c.trouble == Trouble::kNoPermission && ::geteuid() == 0) continue;
        for (const Saver& saver : kSavers) {
            SCOPED_TRACE(std::string(saver.name) + " on " + c.name);
            std::string answer;
            if (c.trouble == Trouble::kNoPermission) {
                const std::string folder = base.Native(saver.name);
                ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
                answer = SaveIntoTrouble(saver, folder, [&] { return ::chmod(folder.c_str(), 0500) == 0; });
                ::chmod(folder.c_str(), 0700);
            } else {
                const filetest::OwnMountsReport report = filetest::RunWithOwnMounts([&] {
                    filetest::SmallVolume volume(64 << 10, base.Native());
                    if (!volume.Ok()) return std::string("no small volume");
                    return SaveIntoTrouble(saver, volume.Native(), [&] {
                        return c.trouble == Trouble::kFull ? volume.LeaveFree("filler", 0)
                                                           : volume.SetReadOnly(true);
                    });
                });
                if (report.state == filetest::OwnMountsReport::kRefused)
                    TOOLTEST_ORACLE_UNAVAILABLE(report.text);
                ASSERT_EQ(report.state, filetest::OwnMountsReport::kRan) << report.text;
                answer = report.text;
            }
            EXPECT_EQ(answer, std::string("failed|kept|") + c.names + "|" +
                                  Replaced(saver.expected, "$CAUSE", c.cause));
        }
    }
}

}  // namespace
