#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GXmpToolkit.h"
#include "core/fields/ScriptDeclarations.h"
#include "core/fields/ScriptPackageManifest.h"
#include "core/fields/StringCipher.h"
#include "core/fields/ZipReader.h"
#include "core/flow/Flow.h"
#include "core/flow/LeaveOriginalsList.h"
#include "core/jobs/IJT.h"
#include "core/metadata/JPEGDataPlugin.h"
#include "core/metadata/JSONMetadata.h"
#include "core/metadata/PNGDataPlugin.h"
#include "core/metadata/TIFFDataPlugin.h"
#include "core/metadata/XMLMetadata.h"
#include "core/metadata/XMPMetadata.h"
#include "core/services/ExtEditorConfiguration.h"
#include "core/services/MarloxSettings.h"
#include "core/services/UserDataFiles.h"
#include "core/variables/VariableDepot.h"
#include "core/xml/SDocument.h"
#include "presets/database/GfmConfigurationInfo.h"
#include "presets/database/GfmFileLink.h"
#include "presets/database/GfmSortStrategy.h"
#include "presets/database/GxfXml.h"
#include "support/FileTestSupport.h"
#include "support/ThreadTestSupport.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define READERS_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define READERS_TEST_SANITIZED 1
#endif
#endif

namespace {

using namespace MXCore;

// A reader of outside files: true when it answered the path with its error
// (null, false, an empty or invalid result); a base-library exception is
// the preset database's error.
struct Reader {
    const char* name;
    std::function<bool(const QString& path)> refuses;
};

GPathName PathOf(const QString& path) { return GPathName(path.toUtf8().constData()); }

// A picture reader refuses by answering false or throwing its exception.
template <typename Plugin>
bool RefusesPicture(const QString& path) {
    QMap<QString, QVariant> data;
    try {
        return !Plugin().open(path, data, true);
    } catch (const IImageDataPlugin::ImageDataPluginException&) {
        return true;
    }
}

const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = {
        {"IJT::open", [](const QString& p) { return !std::unique_ptr<IJT>(IJT::open(p, true, false)); }},
        {"Flow::open", [](const QString& p) { return !std::unique_ptr<Flow>(Flow::open(p)); }},
        {"MarloxSettings::Open",
         [](const QString& p) { return !std::unique_ptr<MarloxSettings>(MarloxSettings::Open(p)); }},
        {"SDocument::load", [](const QString& p) { return !SDocument().load(p); }},
        {"ReadVariableDepot",
         [](const QString& p) {
             QList<VariableDefinition> definitions;
             QMap<QString, QString> sections;
             LibraryDefinitionMap libraries;
             return !ReadVariableDepot(p, definitions, sections, libraries);
         }},
        {"LeaveOriginalsList::open",
         [](const QString& p) { return !std::unique_ptr<LeaveOriginalsList>(LeaveOriginalsList::open(p)); }},
        {"ScriptPackageManifest",
         [](const QString& p) { return !MarloxSupportCommon::ScriptPackageManifest(p, false).valid; }},
        {"FindScriptEntryPoints",
         [](const QString& p) { return MarloxSupportCommon::FindScriptEntryPoints(p).isEmpty(); }},
        {"ExtEditorConfiguration", [](const QString& p) { return !ExtEditorConfiguration(p).IsValid(); }},
        {"TxtReader", [](const QString& p) { return !TxtReader(p).SetContent(nullptr); }},
        {"JSONMetadata",
         [](const QString& p) {
             QString error;
             return JSONMetadata(p).getDatasetAsByteArray(error).isEmpty() && !error.isEmpty();
         }},
        {"XMLMetadata", [](const QString& p) { return !XMLMetadata(p).isValid(); }},
        {"XMPMetadata",
         [](const QString& p) {
             QString error;
             return !XMPMetadata(p).getXMPObject(error);
         }},
        {"ZipReader::open", [](const QString& p) { return !ZipReader(p).open(); }},
        {"StringCipher::DecryptFile",
         [](const QString& p) { return !StringCipher::DecryptFile(p, "phrase", 1, nullptr); }},
        {"JPEGDataPlugin::open", [](const QString& p) { return RefusesPicture<JPEGDataPlugin>(p); }},
        {"PNGDataPlugin::open", [](const QString& p) { return RefusesPicture<PNGDataPlugin>(p); }},
        {"TIFFDataPlugin::open", [](const QString& p) { return RefusesPicture<TIFFDataPlugin>(p); }},
        {"GxfXmlReadFile", [](const QString& p) { return !GxfXmlReadFile(PathOf(p)); }},
        {"GfmSortingInfoMap::Read", [](const QString& p) { return !GfmSortingInfoMap().Read(PathOf(p)); }},
        {"GfmConfigurationInfo::Read",
         [](const QString& p) {
             GfmConfigurationInfo::EntryMap entries;
             GfmConfigurationInfo::UnknownMap unknown;
             GfmConfigurationInfo::Read(PathOf(p), PathOf(p), nullptr, entries, unknown);
             return entries.empty() && unknown.empty();
         }},
        {"ReadLink",
         [](const QString& p) { return !GfmFileBaseFactory::ReadLink(PathOf(p), nullptr, false); }},
        {"GfmComputeFileDigest",
         [](const QString& p) {
             GBuffer digest;
             GfmComputeFileDigest(PathOf(p), digest);
             return digest.GetLength() == 0;
         }},
    };
    return readers;
}

// What a reader may add to the memory the test program already holds.
constexpr long kMemoryAllowance = 384L << 20;

// How often the parent looks at a running child.
constexpr int kWatchMilliseconds = 20;

// A program's size (field 0 of its statm) or resident set (field 1).
long StatmBytes(const std::string& path, int field) {
    long pages[2] = {};
    FILE* statm = std::fopen(path.c_str(), "r");
    if (!statm) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages[0], &pages[1]) != 2) pages[0] = pages[1] = 0;
    std::fclose(statm);
    return pages[field] * ::sysconf(_SC_PAGESIZE);
}

enum Answer : char { kRefused = 'R', kAccepted = 'A', kThrew = 'T' };

// Runs the reader in a child, under an address-space limit where the build
// allows one; its answer, or "hang" when none came before the guard,
// "unbounded memory" when its resident set grew past the allowance, "crashed"
// when it ended without one.
std::string RunInChild(const Reader& reader, const QString& path, long& peakBytes) {
    int channel[2];
    if (::pipe(channel) != 0) return "pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "fork";
    if (child == 0) {
        ::close(channel[0]);
#ifndef READERS_TEST_SANITIZED
        const rlim_t limit = rlim_t(StatmBytes("/proc/self/statm", 0) + kMemoryAllowance);
        const rlimit space{limit, limit};
        ::setrlimit(RLIMIT_AS, &space);
#endif
        char answer = kThrew;
        try {
            answer = reader.refuses(path) ? kRefused : kAccepted;
        } catch (const GException&) {
            answer = kRefused;
        } catch (...) {
            answer = kThrew;
        }
        if (::write(channel[1], &answer, 1) != 1) ::_exit(3);
        ::_exit(0);
    }
    ::close(channel[1]);
    // The child's resident set is watched while it runs, so that a reader
    // that takes in a device whole is stopped long before it strains the
    // machine; the peak is checked once it ends.
    const std::string statm = "/proc/" + std::to_string(child) + "/statm";
    const long limit = StatmBytes("/proc/self/statm", 1) + kMemoryAllowance;
    char answer = 0;
    std::string outcome;
    for (int waited = 0; outcome.empty(); waited += kWatchMilliseconds) {
        pollfd wait{channel[0], POLLIN, 0};
        if (::poll(&wait, 1, kWatchMilliseconds) == 1) {
            outcome = ::read(channel[0], &answer, 1) == 1 ? "answered" : "crashed";
        } else if (StatmBytes(statm, 1) > limit) {
            outcome = "unbounded memory";
        } else if (waited >= std::chrono::milliseconds(threadtest::kHangGuard).count()) {
            outcome = "hang";
        }
    }
    ::close(channel[0]);
    if (outcome != "answered") ::kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    peakBytes = usage.ru_maxrss * 1024L;
    if (outcome != "answered") return outcome;
    switch (answer) {
        case kRefused:
            return "refused";
        case kAccepted:
            return "accepted";
        default:
            return "threw";
    }
}

// Every reader of outside files answers each hostile path at once with its
// own error: nothing waits on a FIFO without a writer, nothing reads a
// device or a huge file whole, nothing escapes as an exception, and the
// memory stays bounded. The reader runs in a forked child. Builds with
// AddressSanitizer (or ThreadSanitizer) reserve terabytes of shadow memory,
// where RLIMIT_AS cannot be set: there the child's peak resident set is
// checked instead.
TEST(OutsideFileReaders, HostilePathsAreRefusedAtOnceInBoundedMemory) {
    filetest::TempFolder folder("/tmp", "readers");
    ASSERT_TRUE(folder.IsValid());
    ASSERT_EQ(::mkfifo(folder.Native("fifo").c_str(), 0600), 0);
    {
        const int sparse = ::open(folder.Native("sparse").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(sparse, 0);
        ASSERT_EQ(::ftruncate(sparse, off_t(10) << 30), 0);  // 10 GB of holes, no disk
        ::close(sparse);
    }
    const std::vector<std::pair<const char*, std::string>> paths = {
        {"FIFO without writer", folder.Native("fifo")},
        {"/dev/zero", "/dev/zero"},
        {"/dev/null", "/dev/null"},
        {"directory", folder.Native()},
        {"10 GB sparse file", folder.Native("sparse")},
        {"missing file", folder.Native("missing")},
        {"empty path", ""},
    };
    const long before = StatmBytes("/proc/self/statm", 1);
    for (const Reader& reader : Readers()) {
        for (const auto& [kind, path] : paths) {
            SCOPED_TRACE(std::string(reader.name) + " of " + kind);
            long peak = 0;
            EXPECT_EQ(RunInChild(reader, QString::fromStdString(path), peak), "refused");
#ifdef READERS_TEST_SANITIZED
            EXPECT_LT(peak, before + kMemoryAllowance);
#endif
        }
    }
    (void)before;
    testhost::TakeHostMessages();
}

}  // namespace
