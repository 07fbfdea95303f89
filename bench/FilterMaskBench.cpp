// 100,000 generated job names (with and without the unique job prefix)
// matched through an include mask and an exclude mask built by the flow
// model's file filters, beside a plain loop of fnmatch(3) with the same
// patterns over the same items, whose names it takes as a user would. A
// second fnmatch loop runs over the names as plain strings, without the
// items, for what fnmatch costs alone. All count the names that the include
// takes and the exclude lets through; the counts must agree.
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <QByteArray>
#include <QFile>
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
const char* WithoutPrefix(const char* name, size_t size) {
    if (size > 7 && name[0] == '_' && name[6] == '_') {
        for (int i = 1; i < 6; ++i) {
            const char c = name[i];
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return name;
        }
        return name + 7;
    }
    return name;
}

struct FnmatchMasks {
    std::vector<std::string> include, exclude;

    FnmatchMasks() {
        for (const QString& p : kInclude) include.push_back(p.toStdString());
        for (const QString& p : kExclude) exclude.push_back(p.toStdString());
    }

    static bool Any(const std::vector<std::string>& patterns, const char* name) {
        for (const std::string& p : patterns)
            if (::fnmatch(p.c_str(), name, FNM_CASEFOLD) == 0) return true;
        return false;
    }

    bool Takes(const char* name) const { return Any(include, name) && !Any(exclude, name); }
};

// The names as plain strings, without QFileInfo: what fnmatch costs alone.
int64_t FnmatchCount(const std::vector<std::string>& names) {
    const FnmatchMasks masks;
    int64_t taken = 0;
    for (const std::string& full : names)
        if (masks.Takes(WithoutPrefix(full.c_str(), full.size()))) ++taken;
    return taken;
}

// The items the filters get, as a user holding them would hand their names
// to fnmatch: the path in the file system's encoding, from its last "/".
int64_t FnmatchItemsCount(const QList<QFileInfo>& items) {
    const FnmatchMasks masks;
    int64_t taken = 0;
    for (const QFileInfo& item : items) {
        const QByteArray path = QFile::encodeName(item.filePath());
        const qsizetype slash = path.lastIndexOf('/');
        const char* name = path.constData() + slash + 1;
        if (masks.Takes(WithoutPrefix(name, size_t(path.size() - slash - 1)))) ++taken;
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

// One set of names and items for every benchmark, built once, so that each
// walks the same memory.
struct Fixture {
    std::vector<std::string> names = Names();
    QList<QFileInfo> items;
    int64_t expected = 0;

    Fixture() {
        items.reserve(qsizetype(names.size()));
        for (const std::string& name : names)
            items.append(QFileInfo(QStringLiteral("/hot/") + QString::fromStdString(name)));
        expected = FnmatchCount(names);
    }
};

const Fixture& Shared() {
    static const Fixture fixture;
    return fixture;
}

void Masks_Ours(benchmark::State& state) {
    const Fixture& fixture = Shared();
    const auto include = MXCore::FileFilter::getFileFilterByType(QStringLiteral("patterns"), kInclude);
    const auto exclude = MXCore::FileFilter::getFileFilterByType(QStringLiteral("patterns"), kExclude);
    if (FilterCount(fixture.items, include, exclude) != fixture.expected) {
        state.SkipWithError("the filters and fnmatch disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FilterCount(fixture.items, include, exclude));
    state.counters["taken"] = double(fixture.expected);
    state.SetItemsProcessed(state.iterations() * kNames);
}

void Masks_Fnmatch(benchmark::State& state) {
    const Fixture& fixture = Shared();
    if (FnmatchItemsCount(fixture.items) != fixture.expected) {
        state.SkipWithError("fnmatch disagrees on the items");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FnmatchItemsCount(fixture.items));
    state.counters["taken"] = double(fixture.expected);
    state.SetItemsProcessed(state.iterations() * kNames);
}

void Masks_FnmatchStrings(benchmark::State& state) {
    const Fixture& fixture = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(FnmatchCount(fixture.names));
    state.counters["taken"] = double(fixture.expected);
    state.SetItemsProcessed(state.iterations() * kNames);
}

}  // namespace

BENCHMARK(Masks_Ours)->Name("Masks/Ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Masks_Fnmatch)->Name("Masks/fnmatch")->Unit(benchmark::kMillisecond);
BENCHMARK(Masks_FnmatchStrings)->Name("Masks/fnmatch_strings")->Unit(benchmark::kMillisecond);
