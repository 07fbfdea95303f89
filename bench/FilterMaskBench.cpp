// 100,000 generated job names (with and without the unique job prefix)
// matched through an include mask and an exclude mask built by the flow
// model's file filters, beside a plain loop of fnmatch(3) with the same
// patterns over the same names. Both count the names that the include takes
// and the exclude lets through; the counts must agree.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <QFileInfo>
#include <QList>
#include <QString>
#include <string>
#include <vector>

#include "core/flow/FileFilter.h"

namespace {

constexpr int kNames = 100000;

const QList<QString> kInclude = {QStringLiteral("*.pdf"), QStringLiteral("*.ps"),
                                 QStringLiteral("job-??.tif")};
const QList<QString> kExclude = {QStringLiteral("*proof*"), QStringLiteral("~*")};

// Names such as "_0A1B2_Report 00042 proof.PDF": a prefix on every other
// name, a mix of extensions and letter cases.
std::vector<std::string> Names() {
    static const char* const stems[] = {"Report", "brochure", "Job", "~lock", "cover proof", "job-"};
    static const char* const extensions[] = {".pdf", ".PDF", ".ps", ".tif", ".indd", ".txt", ""};
    std::vector<std::string> names;
    names.reserve(kNames);
    for (int i = 0; i < kNames; ++i) {
        std::string name;
        if (i % 2 == 0) {
            const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
            name = "_";
            for (int d = 0; d < 5; ++d) name += digits[(i / (d + 1) + d * 7) % 36];
            name += "_";
        }
        const std::string stem = stems[i % 6];
        name += stem;
        if (stem == "job-") {
            name += std::to_string(i % 100 + 5).substr(0, 2);
        } else {
            name += ' ';
            name += std::to_string(i);
        }
        name += extensions[(i / 6) % 7];
        names.push_back(name);
    }
    return names;
}

// What fnmatch matches: the job prefix ("_" five letters or digits "_") is
// not part of the name, as the filters see it.
const char* WithoutPrefix(const std::string& name) {
    if (name.size() > 7 && name[0] == '_' && name[6] == '_') {
        for (int i = 1; i < 6; ++i) {
            const char c = name[i];
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return name.c_str();
        }
        return name.c_str() + 7;
    }
    return name.c_str();
}

int64_t FnmatchCount(const std::vector<std::string>& names) {
    std::vector<std::string> include, exclude;
    for (const QString& p : kInclude) include.push_back(p.toStdString());
    for (const QString& p : kExclude) exclude.push_back(p.toStdString());
    int64_t taken = 0;
    for (const std::string& full : names) {
        const char* name = WithoutPrefix(full);
        bool in = false;
        for (const std::string& p : include) {
            if (::fnmatch(p.c_str(), name, FNM_CASEFOLD) == 0) {
                in = true;
                break;
            }
        }
        if (!in) continue;
        bool out = false;
        for (const std::string& p : exclude) {
            if (::fnmatch(p.c_str(), name, FNM_CASEFOLD) == 0) {
                out = true;
                break;
            }
        }
        if (!out) ++taken;
    }
    return taken;
}

int64_t FilterCount(const QList<QFileInfo>& items, const MXCore::FileFilter::Pointer& include,
                    const MXCore::FileFilter::Pointer& exclude) {
    int64_t taken = 0;
    for (const QFileInfo& item : items) {
        if (include->match(item, nullptr) == MXCore::Match && exclude->match(item, nullptr) != MXCore::Match)
            ++taken;
    }
    return taken;
}

QList<QFileInfo> Items(const std::vector<std::string>& names) {
    QList<QFileInfo> items;
    items.reserve(qsizetype(names.size()));
    for (const std::string& name : names)
        items.append(QFileInfo(QStringLiteral("/hot/") + QString::fromStdString(name)));
    return items;
}

void Masks_Ours(benchmark::State& state) {
    const std::vector<std::string> names = Names();
    const QList<QFileInfo> items = Items(names);
    const auto include = MXCore::FileFilter::getFileFilterByType(QStringLiteral("patterns"), kInclude);
    const auto exclude = MXCore::FileFilter::getFileFilterByType(QStringLiteral("patterns"), kExclude);
    const int64_t expected = FnmatchCount(names);
    if (FilterCount(items, include, exclude) != expected) {
        state.SkipWithError("the filters and fnmatch disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FilterCount(items, include, exclude));
    state.counters["taken"] = double(expected);
    state.SetItemsProcessed(state.iterations() * kNames);
}

void Masks_Fnmatch(benchmark::State& state) {
    const std::vector<std::string> names = Names();
    int64_t taken = 0;
    for (auto _ : state) benchmark::DoNotOptimize(taken = FnmatchCount(names));
    state.counters["taken"] = double(taken);
    state.SetItemsProcessed(state.iterations() * kNames);
}

}  // namespace

BENCHMARK(Masks_Ours)->Name("Masks/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Masks_Fnmatch)->Name("Masks/fnmatch")->Unit(benchmark::kMillisecond);
