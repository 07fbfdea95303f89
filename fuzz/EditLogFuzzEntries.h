#pragma once

// The body of the fuzz target over edit logs: the input is the EditLog
// dictionary of a small file's catalog (with whatever objects it adds after
// it, an Applications dictionary among them); the log is read tolerantly,
// written into the document and read back. Its lines are also taken as
// edit-category paths. Shared with the test that replays its seeds.
// Answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "certification/sessions/EditCategoryTable.h"
#include "certification/sessions/GpwEditLog.h"
#include "pdf/engine/GOLib.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

namespace vandrelfuzz {

struct EditLogRun {
    std::string path;
    std::string text;
    bool ok = true;
};

inline void* UseEditLog(void* argument) {
    auto* run = static_cast<EditLogRun*>(argument);
    // Category paths, one a line: named again, a set keeps its bits.
    std::set<std::string> paths;
    std::istringstream lines(run->text);
    std::string line;
    while (std::getline(lines, line) && paths.size() < 64) paths.insert(line);
    const uint32_t bits = EditCategoryTable::BitsFromPaths(paths);
    std::set<std::string> named;
    EditCategoryTable::PathsFromBits(bits, named);
    run->ok = (EditCategoryTable::BitsFromPaths(named) & bits) == bits;
    try {
        GADoc doc(GPathName(run->path.c_str()), GBuffer(""), true);
        try {
            GpwEditLog log;
            GADict root = doc.GetRoot();
            log.Read(root.Get(GName("EditLog")), root.Get(GName("Applications")));
            GAObject written;
            GAObject applications;
            log.Write(doc, written, applications);
            GpwEditLog again;
            again.Read(written, applications);
            run->ok = run->ok && again.GetRecordCount() == log.GetRecordCount();
            for (int32_t i = 0; run->ok && i < log.GetRecordCount(); ++i)
                run->ok =
                    again.GetRecord(i).GetRegions().size() == log.GetRecord(i).GetRegions().size() &&
                    again.GetRecord(i).GetDescriptions().size() == log.GetRecord(i).GetDescriptions().size();
        } catch (const GException&) {
        }
        doc.Close();
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzEditLog(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    EditLogRun run;
    run.text.assign(reinterpret_cast<const char*>(data), size);
    const std::string file =
        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /EditLog 3 0 R /Applications 4 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n3 0 obj\n" +
        run.text + "\nendobj\ntrailer\n<< /Root 1 0 R /Size 5 >>\n%%EOF\n";
    const FuzzInputFile input("editlogfuzz", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    if (input.Path().empty()) return true;
    run.path = input.Path();
    return RunOnSmallStack(UseEditLog, &run) && run.ok;
}

}  // namespace vandrelfuzz
