#pragma once

// The document information's fuzz entry: fuzzed bytes opened as a graphics
// document, every Info key read and written (with the value found, a list
// text with quotes and commas, a PDF date and the empty text), Trapped set,
// both sides synchronised, the document saved, and the saved file opened
// again and read and synchronised once more. After every write, what the
// XMP object kept of the packet it wrote must agree with a parse of the
// catalog's stream. The engine must run.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

#include "FuzzInputFile.h"
#include "GraphicsDocFuzzEntries.h"
#include "SmallStack.h"
#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentInfo.h"
#include "pdf/file/GADocSaveParams.h"

namespace vandrelfuzz {

// Each Info key of the row table and of the document's key list, once.
template <class F>
void ForEachInfoKey(F&& f) {
    GArray<const GName*> keys;
    auto add = [&](const GName& key) {
        for (int32_t i = 0; i < keys.GetCount(); ++i)
            if (*keys[i] == key) return;
        keys.Append(&key);
    };
    for (int i = 0; i < kGOInfoXMPMappingCount; ++i) add(*GOInfoXMPMappings()[i].key);
    for (int i = 0; i < kGODocumentInfoKeyCount; ++i) add(GODocumentInfoKeys()[i]);
    for (int32_t i = 0; i < keys.GetCount(); ++i) f(*keys[i]);
}

// The XMP toolkit prints its parse failures on std::cerr; a fuzzed packet
// is expected to fail, so they are held back while an input runs.
class QuietErrorStream {
public:
    QuietErrorStream() : old(std::cerr.rdbuf(nullptr)) {}
    ~QuietErrorStream() {
        std::cerr.rdbuf(old);
        std::cerr.clear();
    }
    QuietErrorStream(const QuietErrorStream&) = delete;
    QuietErrorStream& operator=(const QuietErrorStream&) = delete;

private:
    std::streambuf* old;
};

// The answers kept for the packet last written, where there are any, are
// those of the parsed cache.
inline bool WrittenAnswersAgree(GODocument& doc) {
    bool agree = true;
    Tolerant([&] {
        for (const GName* key : {&GODocumentKey::kMetadataDate, &GODocumentKey::kGTSPDFVTVersion}) {
            GOXMPReadResult kept = kGOXMPAbsent;
            GString keptText;
            if (!doc.Info().GetWrittenXMPInfoValue(*key, kept, keptText)) continue;
            GString parsedText;
            const GOXMPReadResult parsed = doc.Info().GetXMPInfoValue(*key, parsedText);
            if (doc.Info().GetParsedXMPMetadata() == nullptr || kept != parsed ||
                (kept == kGOXMPFound && !(keptText == parsedText)))
                agree = false;
        }
    });
    return agree;
}

inline bool FuzzInfoWrites(GODocument& doc, uint8_t choice) {
    const GString texts[] = {GString("Doe, John, \"Jr.\""), GString("D:20240506070809Z"), GString()};
    int32_t round = 0;
    bool agree = true;
    ForEachInfoKey([&](const GName& key) {
        GString found;
        Tolerant([&] { found = doc.Info().GetInfoValue(key); });
        GArray<GString> list;
        Tolerant([&] { doc.Info().GetInfoValueList(key, list); });
        const int32_t pick = (choice + round++) % 4;
        Tolerant([&] { doc.Info().SetInfoValue(key, pick == 3 ? found : texts[pick]); });
        agree = WrittenAnswersAgree(doc) && agree;
    });
    Tolerant([&] { doc.Info().SetTrapped(static_cast<GOTrapped>(choice % 3)); });
    agree = WrittenAnswersAgree(doc) && agree;
    Tolerant([&] { (void)doc.Info().GetTrapped(); });
    Tolerant([&] { (void)doc.Info().SynchronizeInfoAndXMP((choice & 1) != 0); });
    return WrittenAnswersAgree(doc) && agree;
}

inline void FuzzInfoReads(GODocument& doc) {
    ForEachInfoKey([&](const GName& key) {
        Tolerant([&] { (void)doc.Info().GetInfoValue(key); });
        Tolerant([&] { (void)doc.Info().GetInfoString(key); });
    });
    Tolerant([&] { (void)doc.Info().SynchronizeInfoAndXMP(false); });
}

struct DocInfoSaveRun {
    std::string path;
    uint8_t choice;
    bool ok = true;
};

// A fresh file name for the saved document. A save makes its file durable
// (fsync), which can stall for seconds on a busy disk: a memory-backed
// folder is taken when there is one.
inline std::string SavedFileName() {
    std::string name =
        ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/docinfofuzz-XXXXXX" : "/tmp/docinfofuzz-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return std::string();
    ::close(fd);
    return name;
}

inline void* RunDocInfoSave(void* argument) {
    auto* run = static_cast<DocInfoSaveRun*>(argument);
    const QuietErrorStream quiet;
    const std::string saved = SavedFileName();
    if (saved.empty()) return nullptr;
    bool wrote = false;
    try {
        GODocument doc{GPathName(run->path.c_str())};
        run->ok = FuzzInfoWrites(doc, run->choice);
        doc.Save(GADocSaveParams(0, GPathName(saved.c_str()), 0, 0));
        wrote = true;
    } catch (const GException&) {
    }
    if (wrote) {
        try {
            GODocument again{GPathName(saved.c_str())};
            FuzzInfoReads(again);
        } catch (const GException&) {
        }
    }
    ::unlink(saved.c_str());
    return nullptr;
}

inline bool FuzzDocInfoSave(const uint8_t* data, size_t size) {
    const FuzzInputFile input("docinfofuzz", data, size);
    if (input.Path().empty()) return true;
    DocInfoSaveRun run{input.Path(), size > 0 ? data[size - 1] : uint8_t(0)};
    return RunOnSmallStack(RunDocInfoSave, &run) && run.ok;
}

}  // namespace vandrelfuzz
