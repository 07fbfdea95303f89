#pragma once

// The body of the fuzz target over the version-2 private data of PDF files:
// the input is the KP2 dictionary of a small file's catalog (with whatever
// objects the input adds after it); the file is opened, every key listed
// and read, one written and one removed. Shared with the test that replays
// its seeds. Answers false when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwPrivateDataReaderWriter.h"
#include "pdf/engine/GOLib.h"
#include "pdf/objects/GADoc.h"

namespace vandrelfuzz {

struct PrivateDataRun {
    std::string path;
    bool ok = true;
};

inline void* UsePrivateData(void* argument) {
    auto* run = static_cast<PrivateDataRun*>(argument);
    try {
        GADoc doc(GPathName(run->path.c_str()), GBuffer(""), true);
        try {
            GpwPrivateDataReaderWriter store(doc);
            std::set<std::string> keys = store.GetKeys();
            int32_t read = 0;
            for (const std::string& key : keys) {
                if (++read > 64) break;
                std::string data;
                try {
                    store.Read(key, data);
                } catch (const GException&) {
                    // Undecodable or too large: the output stays empty.
                    run->ok = run->ok && data.empty();
                }
            }
            store.Write("fuzz", "value");
            std::string back;
            store.Read("fuzz", back);
            run->ok = run->ok && back == "value" && store.GetKeys().count("fuzz") == 1;
            store.Remove("fuzz");
            run->ok = run->ok && store.GetKeys().count("fuzz") == 0;
        } catch (const GException&) {
        }
        doc.Close();
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzPrivateData(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    const std::string file =
        "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /KP2 3 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n3 0 obj\n" +
        std::string(reinterpret_cast<const char*>(data), size) +
        "\nendobj\ntrailer\n<< /Root 1 0 R /Size 4 >>\n%%EOF\n";
    const FuzzInputFile input("privatedatafuzz", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    if (input.Path().empty()) return true;
    PrivateDataRun run;
    run.path = input.Path();
    return RunOnSmallStack(UsePrivateData, &run) && run.ok;
}

}  // namespace vandrelfuzz
