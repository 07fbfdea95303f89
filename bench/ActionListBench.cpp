// The action-list layer beside what a user would write with libqpdf or
// OpenSSL for the same work, in one run:
// - TypedValues: 100,000 typed values (integers, reals, booleans and texts
//   in turn) written into one dictionary under integer keys, read back and
//   saved, beside the same writes, reads and save through
//   QPDFObjectHandle and QPDFWriter.
// Ratios: bench/ratios.py --base Ours. Our saves make the file durable
// (fdatasync before the rename); qpdf's do not. The same run with
// bench/NoSyncPreload.c preloaded shows both without it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

#include "BenchScratch.h"
#include "base/core/GString.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "pdf/document/GADocNativeFactory.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOLib.h"
#include "pdf/file/GADocSaveParams.h"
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
            const std::string key = "/" + std::to_string(i);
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
            QPDFObjectHandle value = dict.getKey("/" + std::to_string(i));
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

}  // namespace

BENCHMARK(TypedValuesOurs)->Name("TypedValues/Ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TypedValuesQpdf)->Name("TypedValues/Qpdf")->Unit(benchmark::kMillisecond)->UseRealTime();
