// The action-list layer beside what a user would write with libqpdf or
// OpenSSL for the same work, in one run:
// - TypedValues: 100,000 typed values (integers, reals, booleans and texts
//   in turn) written into one dictionary under integer keys, read back and
//   saved, beside the same writes, reads and save through
//   QPDFObjectHandle and QPDFWriter.
// - ActionListFiles: 1,000 generated action-list files of 200 actions (five
//   parameters each) opened, every parameter read, the name changed and the
//   file saved, beside libqpdf opening each file, reading the same
//   dictionaries, changing the name and writing the file.
// - ProfileLock: 1,000 locked profiles of 1 MB (four generated files in
//   turn) opened, which unlocks them, their password checked, the name
//   changed and the file saved, which locks them again, beside the RC4 and
//   MD5 work of the same unlock and lock (RC4 of the 1 MB copy under the
//   5-byte check value and the MD5 of the digest, twice) through OpenSSL's
//   EVP with the legacy provider loaded. LockCrypto is that work alone,
//   ours (GRC4 and the lock digest) beside EVP's.
// - EmbeddedLists: every list of a generated profile carrying 300 copies of
//   the generated action-list file opened (each through its temporary
//   file) and its name read, then the profile closed, which deletes the
//   files, beside libqpdf extracting the same streams decoded into files,
//   as qpdf --show-object=N --filtered-stream-data does, and removing them.
// Ratios: bench/ratios.py --base Ours. Our saves make the file durable
// (fdatasync before the rename); qpdf's do not. The same run with
// bench/NoSyncPreload.c preloaded shows both without it.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

#include "BenchScratch.h"
#include "base/core/GString.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/native/GADocNativeFactory.h"
#include "presets/actionlists/GmActionListFile.h"
#include "presets/actionlists/GmLock.h"
#include "presets/actionlists/GmLockState.h"
#include "presets/actionlists/GmProfile.h"
#include "presets/actionlists/GmProfileFile.h"
#include "presets/actionlists/TypedDictAccessors.h"

namespace {

constexpr int32_t kValues = 100000;

const std::string& Scratch() { return benchscratch::Folder("actionlistbench"); }

// The engine, started once, with its temporary folder in the scratch folder.
bool StartEngine() {
    static const bool started = [] {
        if (Scratch().empty()) return false;
        std::filesystem::create_directories(Scratch() + "/tmp");
        GOLib::Initialize();
        GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, GPathName((Scratch() + "/tmp").c_str()));
        return true;
    }();
    return started;
}

void TypedValuesOurs(benchmark::State& state) {
    if (!StartEngine()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string target = Scratch() + "/typed-ours.pdf";
    const GString text("a text value");
    for (auto _ : state) {
        {
            GODocument doc;
            GADict dict(doc.GetGADoc(), kGAIndirect);
            doc.GetGADoc().GetRoot().Put("Values", dict);
            TypedDictAccessors values(dict, false, false);
            for (int32_t i = 0; i < kValues; ++i) {
                switch (i % 4) {
                    case 0:
                        values.Set(i, i);
                        break;
                    case 1:
                        values.Set(i, i * 0.5);
                        break;
                    case 2:
                        values.Set(i, (i & 8) != 0);
                        break;
                    default:
                        values.Set(i, text);
                        break;
                }
            }
            int64_t sum = 0;
            int32_t integer = 0;
            double real = 0;
            bool flag = false;
            GString read;
            for (int32_t i = 0; i < kValues; ++i) {
                switch (i % 4) {
                    case 0:
                        sum += values.Get(i, integer) ? integer : 0;
                        break;
                    case 1:
                        sum += values.Get(i, real) ? static_cast<int64_t>(real) : 0;
                        break;
                    case 2:
                        sum += values.Get(i, flag) && flag;
                        break;
                    default:
                        sum += values.Get(i, read) ? 1 : 0;
                        break;
                }
            }
            benchmark::DoNotOptimize(sum);
            doc.GetGADoc().Save(GADocSaveParams(0, GPathName(target.c_str()), 0, 0));
        }
        GADocNativeFactory::GetInstance()->Sweep();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

// The name of an integer key, appended (GCC 12 warns falsely on
// "/" + std::to_string(i) at -O3).
std::string QpdfKey(int32_t i) {
    std::string key = "/";
    key += std::to_string(i);
    return key;
}

void TypedValuesQpdf(benchmark::State& state) {
    if (Scratch().empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string target = Scratch() + "/typed-qpdf.pdf";
    for (auto _ : state) {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle dict = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        pdf.getRoot().replaceKey("/Values", dict);
        for (int32_t i = 0; i < kValues; ++i) {
            const std::string key = QpdfKey(i);
            switch (i % 4) {
                case 0:
                    dict.replaceKey(key, QPDFObjectHandle::newInteger(i));
                    break;
                case 1:
                    dict.replaceKey(key, QPDFObjectHandle::newReal(i * 0.5, 15));
                    break;
                case 2:
                    dict.replaceKey(key, QPDFObjectHandle::newBool((i & 8) != 0));
                    break;
                default:
                    dict.replaceKey(key, QPDFObjectHandle::newUnicodeString("a text value"));
                    break;
            }
        }
        int64_t sum = 0;
        for (int32_t i = 0; i < kValues; ++i) {
            QPDFObjectHandle value = dict.getKey(QpdfKey(i));
            switch (i % 4) {
                case 0:
                    sum += value.isInteger() ? value.getIntValue() : 0;
                    break;
                case 1:
                    sum += value.isNumber() ? static_cast<int64_t>(value.getNumericValue()) : 0;
                    break;
                case 2:
                    sum += value.isBool() && value.getBoolValue();
                    break;
                default:
                    sum += value.isString() && !value.getUTF8Value().empty();
                    break;
            }
        }
        benchmark::DoNotOptimize(sum);
        QPDFWriter writer(pdf, target.c_str());
        writer.write();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

// False, skipping the benchmark with why, when its generated input is
// missing.
bool HasInput(benchmark::State& state, bool present, const char* why) {
    if (!present) state.SkipWithError(why);
    return present;
}

// Generated files in a subfolder of the scratch folder: a model that write
// makes (false when it fails), copied count times as <stem>N<extension>.
// Empty when the engine or the model fails.
std::vector<std::string> CopiesOfModel(const std::string& subfolder, const std::string& stem,
                                       const std::string& extension, int32_t count,
                                       const std::function<bool(const std::string& model)>& write) {
    std::vector<std::string> out;
    if (!StartEngine()) return out;
    const std::string folder = Scratch() + "/" + subfolder;
    std::filesystem::create_directories(folder);
    const std::string model = folder + "/model" + extension;
    if (!write(model)) return out;
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(folder + "/" + stem + std::to_string(i) + extension);
        std::filesystem::copy_file(model, out.back(), std::filesystem::copy_options::overwrite_existing);
    }
    return out;
}

constexpr int32_t kFiles = 1000;
constexpr int32_t kActions = 200;

// The generated files, made once: one written by the layer, copied.
const std::vector<std::string>& ActionListFiles() {
    static const std::vector<std::string> files =
        CopiesOfModel("lists", "list", ".wxn", kFiles, [](const std::string& model) {
            GmActionListFile file(GPathName(model.c_str()), true);
            GmActionList& list = *file.GetActionList();
            list.SetName(GString("Generated list"));
            TypedDictAccessors action(false, false);
            for (int32_t i = 0; i < kActions; ++i) {
                list.AddAction();
                list.GetAction(i, action);
                action.Set(1, i);
                action.Set(2, GString("parameter text"));
                action.Set(3, i * 0.25);
                action.Set(4, GRect{0, 0, 595, 842});
                action.Set(5, (i & 1) != 0);
            }
            list.Touch();
            return file.Save();
        });
    return files;
}

void ActionListFilesOurs(benchmark::State& state) {
    const std::vector<std::string>& files = ActionListFiles();
    if (!HasInput(state, !files.empty(), "no files")) return;
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& path : files) {
            GmActionListFile file(GPathName(path.c_str()), false);
            GmActionList* list = file.GetActionList();
            if (!list) {
                state.SkipWithError("no list");
                return;
            }
            TypedDictAccessors action(false, false);
            int32_t integer = 0;
            double real = 0;
            bool flag = false;
            GString text;
            GRect rect;
            for (int32_t i = 0; i < list->GetActionCount(); ++i) {
                list->GetAction(i, action);
                sum += action.Get(1, integer) + action.Get(2, text) + action.Get(3, real) +
                       action.Get(4, rect) + action.Get(5, flag);
            }
            list->SetName(GString("Renamed"));
            if (!file.Save()) {
                state.SkipWithError("save failed");
                return;
            }
        }
        benchmark::DoNotOptimize(sum);
        GADocNativeFactory::GetInstance()->Sweep();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void ActionListFilesQpdf(benchmark::State& state) {
    const std::vector<std::string>& files = ActionListFiles();
    if (!HasInput(state, !files.empty(), "no files")) return;
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& path : files) {
            QPDF pdf;
            pdf.processFile(path.c_str());
            QPDFObjectHandle list = pdf.getRoot()
                                        .getKey("/VQTR:Orvanta")
                                        .getKey("/Quenlor")
                                        .getKey("/ActionListDatabase")
                                        .getArrayItem(0);
            QPDFObjectHandle actions = list.getKey("/Data");
            for (int32_t i = 0; i < actions.getArrayNItems(); ++i) {
                QPDFObjectHandle action = actions.getArrayItem(i);
                sum += action.getKey("/1").isInteger() + action.getKey("/2").isString() +
                       action.getKey("/3").isNumber() + (action.getKey("/4").getArrayNItems() == 4) +
                       action.getKey("/5").isBool();
            }
            list.getKey("/Info").replaceKey("/Name", QPDFObjectHandle::newUnicodeString("Renamed"));
            QPDFWriter writer(pdf, (path + ".qpdf").c_str());
            writer.write();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

constexpr int32_t kLockedProfiles = 1000;
constexpr int32_t kProfileFiles = 4;
const char kProfilePassword[] = "bench";

// Locked profiles of about 1 MB: a thousand entries of 1 KiB.
const std::vector<std::string>& LockedProfiles() {
    static const std::vector<std::string> files =
        CopiesOfModel("profiles", "profile", ".wkf", kProfileFiles, [](const std::string& model) {
            GmProfileFile file(GPathName(model.c_str()), true);
            GmProfile& profile = *file.GetProfile();
            profile.SetName(GString("Generated profile"));
            std::string text(1024, 'x');
            for (int32_t i = 0; i < 1000; ++i) {
                text[i % 1024] = static_cast<char>('a' + i % 26);
                profile.SetDataText(i, GString(text.c_str()));
            }
            profile.SetPassword(GBuffer(kProfilePassword));
            profile.SetLockMode(1);
            return file.Save();
        });
    return files;
}

// The size of the plain copy a lock enciphers.
int64_t PlainCopySize() { return static_cast<int64_t>(std::filesystem::file_size(LockedProfiles()[0])); }

void ProfileLockOurs(benchmark::State& state) {
    const std::vector<std::string>& files = LockedProfiles();
    if (!HasInput(state, !files.empty(), "no profiles")) return;
    int32_t next = 0;
    for (auto _ : state) {
        GmProfileFile file(GPathName(files[next++ % kProfileFiles].c_str()), false);
        GmProfile* profile = file.GetProfile();
        if (!profile || !profile->IsValid() || !profile->CheckPassword(GBuffer(kProfilePassword))) {
            state.SkipWithError("no profile");
            return;
        }
        profile->SetName(GString("Relocked"));
        if (!file.Save()) {
            state.SkipWithError("save failed");
            return;
        }
        GADocNativeFactory::GetInstance()->Sweep();
    }
    state.SetItemsProcessed(state.iterations());
}

// RC4 under the check value and the digest, once to unlock and once to lock.
void LockCryptoOurs(benchmark::State& state) {
    const GBuffer plain(std::string(static_cast<size_t>(PlainCopySize()), 'p').data(),
                        static_cast<int>(PlainCopySize()));
    const GBuffer check = GmLockState::MakeCheckValue(GBuffer(kProfilePassword));
    GBuffer enciphered;
    GBuffer digest;
    for (auto _ : state) {
        for (int32_t pass = 0; pass < 2; ++pass) {
            GmRC4Transform(plain, check, enciphered);
            ComputeLockDigest(1, check, enciphered, digest);
        }
        benchmark::DoNotOptimize(digest.GetData());
    }
    state.SetItemsProcessed(state.iterations());
}

void LockCryptoOpenSSL(benchmark::State& state) {
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* fallback = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* rc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    if (!legacy || !fallback || !rc4) {
        state.SkipWithError("no RC4 in libcrypto");
        return;
    }
    const std::string plain(static_cast<size_t>(PlainCopySize()), 'p');
    const GBuffer check = GmLockState::MakeCheckValue(GBuffer(kProfilePassword));
    std::string enciphered(plain.size(), '\0');
    unsigned char digest[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        for (int32_t pass = 0; pass < 2; ++pass) {
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            EVP_EncryptInit_ex(ctx, rc4, nullptr, nullptr, nullptr);
            EVP_CIPHER_CTX_set_key_length(ctx, check.GetLength());
            EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(check.GetData()),
                               nullptr);
            int n = 0;
            EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(enciphered.data()), &n,
                              reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size()));
            EVP_CIPHER_CTX_free(ctx);
            EVP_MD_CTX* md = EVP_MD_CTX_new();
            EVP_DigestInit_ex(md, EVP_md5(), nullptr);
            EVP_DigestUpdate(md, "1", 1);
            EVP_DigestUpdate(md, check.GetData(), static_cast<size_t>(check.GetLength()));
            EVP_DigestUpdate(md, enciphered.data(), enciphered.size());
            unsigned int length = 0;
            EVP_DigestFinal_ex(md, digest, &length);
            EVP_MD_CTX_free(md);
        }
        benchmark::DoNotOptimize(digest);
    }
    EVP_CIPHER_free(rc4);
    state.SetItemsProcessed(state.iterations());
}

constexpr int32_t kEmbeddedLists = 300;

// A profile file carrying kEmbeddedLists copies of the generated list.
const std::string& EmbeddingProfile() {
    static const std::string path = []() -> std::string {
        const std::vector<std::string>& lists = ActionListFiles();
        if (lists.empty()) return "";
        const std::string out = Scratch() + "/embedding.wkf";
        GmProfileFile file(GPathName(out.c_str()), true);
        // Lists of their own names: the save merges identical streams.
        for (int32_t i = 0; i < kEmbeddedLists; ++i) {
            {
                GmActionListFile list(GPathName(lists[0].c_str()), false);
                list.GetActionList()->SetName(GString(("Embedded " + std::to_string(i)).c_str()));
                if (!list.Save()) return "";
            }
            if (!file.GetProfile()->AppendActionList(0, -1, GPathName(lists[0].c_str()))) return "";
        }
        return file.Save() ? out : "";
    }();
    return path;
}

void EmbeddedListsOurs(benchmark::State& state) {
    const std::string& path = EmbeddingProfile();
    if (!HasInput(state, !path.empty(), "no profile")) return;
    for (auto _ : state) {
        int64_t sum = 0;
        {
            GmProfileFile file(GPathName(path.c_str()), false);
            GmProfile& profile = *file.GetProfile();
            for (int32_t i = 0; i < profile.GetActionListCount(0); ++i) {
                GmActionList* list = profile.GetActionList(0, i);
                if (!list) {
                    state.SkipWithError("no list");
                    return;
                }
                GString name;
                list->GetName(name);
                sum += name.IsEmpty() ? 0 : 1;
            }
        }
        benchmark::DoNotOptimize(sum);
        GADocNativeFactory::GetInstance()->Sweep();
    }
    state.SetItemsProcessed(state.iterations() * kEmbeddedLists);
}

void EmbeddedListsQpdf(benchmark::State& state) {
    const std::string& path = EmbeddingProfile();
    if (!HasInput(state, !path.empty(), "no profile")) return;
    const std::string extracted = Scratch() + "/tmp/extracted.wxn";
    for (auto _ : state) {
        int64_t sum = 0;
        QPDF pdf;
        pdf.processFile(path.c_str());
        QPDFObjectHandle group = pdf.getRoot()
                                     .getKey("/VQTR:Orvanta")
                                     .getKey("/JobProfile3")
                                     .getKey("/Data")
                                     .getKey("/113")
                                     .getKey("/0");
        for (int32_t i = 0; i < group.getArrayNItems(); ++i) {
            const std::shared_ptr<Buffer> data = group.getArrayItem(i).getStreamData(qpdf_dl_generalized);
            FILE* out = std::fopen(extracted.c_str(), "wb");
            if (!out) {
                state.SkipWithError("no file");
                return;
            }
            sum += static_cast<int64_t>(std::fwrite(data->getBuffer(), 1, data->getSize(), out));
            std::fclose(out);
            std::remove(extracted.c_str());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEmbeddedLists);
}

}  // namespace

BENCHMARK(EmbeddedListsOurs)->Name("EmbeddedLists/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EmbeddedListsQpdf)->Name("EmbeddedLists/Qpdf")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TypedValuesOurs)->Name("TypedValues/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TypedValuesQpdf)->Name("TypedValues/Qpdf")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ActionListFilesOurs)->Name("ActionListFiles/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ActionListFilesQpdf)->Name("ActionListFiles/Qpdf")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ProfileLockOurs)
    ->Name("ProfileLock/Ours")
    ->Iterations(kLockedProfiles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LockCryptoOpenSSL)
    ->Name("ProfileLock/OpenSSL")
    ->Iterations(kLockedProfiles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LockCryptoOurs)
    ->Name("LockCrypto/Ours")
    ->Iterations(kLockedProfiles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LockCryptoOpenSSL)
    ->Name("LockCrypto/OpenSSL")
    ->Iterations(kLockedProfiles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
