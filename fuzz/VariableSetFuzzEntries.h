#pragma once

// The body of the variable-set file's fuzz target, shared with the test
// that replays its seeds. It answers false when an invariant breaks.
//
// The bytes are a variable-set file, plain or encrypted (sealed with the
// constant below). It is read, every variable is evaluated, and a valid set
// is saved, read back and saved again: the second file must equal the first
// (for an encrypted set, the plain forms of both). The bytes are then also
// read as the encrypted content of a set file. All of it runs on a thread with a
// 512 KB stack.

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "SmallStack.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/crypto/GAESEnDeCrypt.h"
#include "base/crypto/GMd5.h"
#include "base/io/GMemoryInStream.h"
#include "presets/database/GxfXml.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvVariableEngine.h"
#include "variables/engine/GvVariableSet.h"

namespace vandrelfuzz {

// Every variable evaluated; false when something other than a GException
// leaves an evaluation.
inline bool FuzzEvaluateAll(GvVariableSet& set) {
    GvVariableEngine engine(&set);
    GArray<GString> names;
    set.GetVariableNames(names);
    for (const GString& name : names) {
        try {
            engine.Evaluate(name);
        } catch (const GException&) {
        } catch (...) {
            return false;
        }
    }
    return true;
}

// The file of the set; false when the writer failed with a GException.
inline bool FuzzSave(GvVariableSet& set, std::string& out) {
    try {
        GBuffer bytes = set.SaveToBuffer();
        out.assign(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    } catch (const GException&) {
        return false;
    }
    return true;
}

// The content-key constant the seeds of encrypted sets were sealed with:
// the bytes 0 to 15.
inline GBuffer FuzzContentKeyConstant() {
    GBuffer constant;
    for (int i = 0; i < 16; ++i) constant += static_cast<char>(i);
    return constant;
}

inline void FuzzRead(GvVariableSet& set, const char* data, size_t size) {
    GBuffer bytes(data, static_cast<int>(size));
    GxfXmlDocument document = GxfXmlReadMemory(bytes);
    set.ReadFromXml(document.get());
}

inline bool FuzzVariableSetBody(const uint8_t* data, size_t size, bool evaluate = true) {
    try {
        GvVariableSet set;
        FuzzRead(set, reinterpret_cast<const char*>(data), size);
        if (evaluate && !FuzzEvaluateAll(set)) return false;
        if (!set.IsValid()) return true;
        std::string first;
        if (!FuzzSave(set, first)) return true;
        GvVariableSet back;
        FuzzRead(back, first.data(), first.size());
        if (!back.IsValid()) return false;
        if (back.GetVariableCount() != set.GetVariableCount()) return false;
        if (set.IsEncrypted() != back.IsEncrypted()) return false;
        if (set.IsEncrypted()) {
            // Each sealed write draws new random bytes: the plain forms
            // must agree instead.
            set.SetEncrypted(false);
            back.SetEncrypted(false);
            if (!FuzzSave(set, first)) return false;
        }
        std::string second;
        if (!FuzzSave(back, second)) return false;
        return second == first;
    } catch (const GException&) {
        return true;
    } catch (...) {
        return false;
    }
}

inline GBuffer FuzzMd5(const GBuffer& a, const GBuffer& b) {
    GBuffer joined(a);
    joined += b;
    GBuffer out;
    Md5Digest(joined, out);
    return out;
}

// A set file whose encrypted content is the bytes, sealed with the test
// constant, fixed header bytes and a fixed vector, so that the fuzzer's
// documents reach the decryption and the inner reader.
inline std::string FuzzSealed(const uint8_t* data, size_t size) {
    const GBuffer digest(std::string(16, '\x11').c_str(), 16);
    const GBuffer salt(std::string(16, '\x22').c_str(), 16);
    const GBuffer lead(std::string(11, 'L').c_str(), 11);
    const GBuffer tail(std::string(5, 'T').c_str(), 5);
    const GBuffer key = FuzzMd5(FuzzMd5(digest, salt), FuzzContentKeyConstant());
    const GBuffer plain(reinterpret_cast<const char*>(data), static_cast<int>(size));
    GMemoryInStream source(plain);
    GAESEnDeCrypt cipher(source, key, GAESEnDeCrypt::kEncrypt, GAESEnDeCrypt::kCBC,
                         GBuffer(std::string(16, 'V').c_str(), 16), true);
    GBuffer payload;
    GBuffer chunk;
    while (cipher.Read(chunk, 65536) >= 0) payload += chunk;
    auto masked = [](const GBuffer& value, const GBuffer& mask) {
        std::string out(value.GetData(), 16);
        for (int i = 0; i < 16; ++i) out[i] = static_cast<char>(out[i] ^ mask.GetData()[i]);
        return out;
    };
    GBuffer covered(lead);
    covered += digest;
    covered += salt;
    covered += tail;
    covered += payload;
    GBuffer check;
    Md5Digest(covered, check);
    std::string sealed(lead.GetData(), 11);
    sealed += masked(digest, FuzzMd5(lead, tail));
    sealed += masked(salt, FuzzMd5(tail, lead));
    sealed.append(check.GetData(), 16);
    sealed.append(tail.GetData(), 5);
    sealed.append(payload.GetData(), static_cast<size_t>(payload.GetLength()));
    static const char kDigits[] = "0123456789abcdef";
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VariableSet xmlns=\"urn:f\"><Version>2</Version>"
        "<Encrypted>";
    for (unsigned char c : sealed) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out + "</Encrypted></VariableSet>\n";
}

// The bytes as a set file, then as the encrypted content of one; the second
// pass only reads and writes, since evaluating the same variables again finds
// nothing new and doubles the time of the long reference chains.
inline bool FuzzVariableSetBoth(const uint8_t* data, size_t size) {
    if (!FuzzVariableSetBody(data, size)) return false;
    std::string sealed;
    try {
        sealed = FuzzSealed(data, size);
    } catch (const GException&) {
        return false;
    }
    return FuzzVariableSetBody(reinterpret_cast<const uint8_t*>(sealed.data()), sealed.size(), false);
}

struct FuzzSetRun {
    const uint8_t* data;
    size_t size;
    bool result;
};

inline void* FuzzSetRunThread(void* argument) {
    FuzzSetRun* run = static_cast<FuzzSetRun*>(argument);
    run->result = FuzzVariableSetBoth(run->data, run->size);
    return nullptr;
}

// Runs the body on a thread with the small stack.
inline bool FuzzVariableSet(const uint8_t* data, size_t size) {
    static const bool started = [] {
        GvLib::Initialize();
        GvVariableSet::SetContentKeyConstant(FuzzContentKeyConstant());
        return true;
    }();
    (void)started;
    FuzzSetRun run{data, size, false};
    return RunOnSmallStack(FuzzSetRunThread, &run) && run.result;
}

}  // namespace vandrelfuzz
