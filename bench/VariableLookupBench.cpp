// 10,000 variables looked up by full name through the variable set manager:
// spread over 200 variable-set files (cold: a new manager reads the files at
// its first lookup; warm: the files are read, every lookup still walks the
// folder and checks each file's time), beside 10,000 lookups of the depot's
// variables in a manager without folders.
#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>

#include "base/core/GString.h"
#include "core/variables/VariableSetManager.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvVariableSet.h"
#include "variables/engine/GvmLib.h"

namespace {

constexpr int kFiles = 200;
constexpr int kPerFile = 50;

GString U(const QString& text) { return GString::FromUTF8(text.toUtf8().constData()); }

// The set files, written once, and the full names of their variables.
struct SetFiles {
    QTemporaryDir dir;
    QStringList names;
    SetFiles() {
        for (int f = 0; f < kFiles; ++f) {
            GvVariableSet set;
            const QString setName = QStringLiteral("Set%1").arg(f, 3, 10, QLatin1Char('0'));
            set.SetName(U(setName));
            for (int v = 0; v < kPerFile; ++v) {
                GString name = U(QStringLiteral("Var%1").arg(v));
                set.AddVariable(name, GvVariableTypeIds::kInline, GvVariableTypes::kString);
                names << setName + "." + QStringLiteral("var%1").arg(v);
            }
            GvmLib::SaveVariableSet(dir.filePath(setName + ".ovs"), set);
        }
    }
};

const SetFiles& Files() {
    static const SetFiles files;
    return files;
}

// 10,000 full names of the depot's variables, cycling through them.
QStringList DepotNames(MXCore::VariableSetManager& manager) {
    QStringList all;
    for (const QString& set : manager.GetVariableSetNames())
        for (const QString& variable : manager.GetVariableSet(set)->GetVariableNames())
            all << set + "." + variable;
    QStringList names;
    for (int i = 0; !all.isEmpty() && names.size() < kFiles * kPerFile; ++i) names << all[i % all.size()];
    return names;
}

struct Engine {
    Engine() { GvLib::Initialize(); }
    ~Engine() { GvLib::Terminate(); }
};

void Lookups(benchmark::State& state, MXCore::VariableSetManager& manager, const QStringList& names) {
    int found = 0;
    for (const QString& name : names) found += !manager.GetVariable(name).isNull();
    if (found != names.size()) state.SkipWithError("a variable was not found");
}

void SetFilesCold(benchmark::State& state) {
    Engine engine;
    const SetFiles& files = Files();
    for (auto _ : state) {
        MXCore::VariableSetManager manager({files.dir.path()});
        Lookups(state, manager, files.names);
    }
    state.SetItemsProcessed(state.iterations() * files.names.size());
}

void SetFilesWarm(benchmark::State& state) {
    Engine engine;
    const SetFiles& files = Files();
    MXCore::VariableSetManager manager({files.dir.path()});
    manager.GetVariableSetNames();
    for (auto _ : state) Lookups(state, manager, files.names);
    state.SetItemsProcessed(state.iterations() * files.names.size());
}

void DepotAlone(benchmark::State& state) {
    Engine engine;
    MXCore::VariableSetManager manager({});
    const QStringList names = DepotNames(manager);
    if (names.isEmpty()) state.SkipWithError("the depot has no variables");
    for (auto _ : state) Lookups(state, manager, names);
    state.SetItemsProcessed(state.iterations() * names.size());
}

}  // namespace

BENCHMARK(SetFilesCold)->Name("Lookup/SetFiles/Cold")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SetFilesWarm)->Name("Lookup/SetFiles/Warm")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DepotAlone)->Name("Lookup/Depot/Alone")->Unit(benchmark::kMillisecond)->UseRealTime();
