#pragma once

// The body of the fuzz target for metadata datasets: the first byte picks
// the model (XML, JDF or JSON), the bytes up to the first line end are a
// path query and the rest is the dataset file. The query is evaluated in
// every form the model answers, with and without the file's own prefixes.
// Shared with the test that replays its seeds. Answers false when an
// invariant breaks.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "core/metadata/JSONMetadata.h"
#include "core/metadata/XMLMetadata.h"
#include "core/runtime/services/BaseInstancesFactory.h"

namespace vandrelfuzz {

struct DatasetRun {
    int model = 0;
    QString path;
    QString query;
    bool ok = true;
};

inline void FuzzXmlDataset(DatasetRun& run) {
    MXCore::XMLMetadata dataset(run.path);
    std::unique_ptr<MXCore::PrefixMap> map(dataset.createDefaultMap());
    const QString text = dataset.evalToString(run.query, map.get());
    const double number = dataset.evalToNumber(run.query, nullptr);
    const bool truth = dataset.evalToBoolean(run.query, map.get());
    // The typed forms agree with the plain evaluation.
    const QVariant plain = dataset.evalXPath(run.query, MXCore::EvalString, map.get());
    if (plain.isValid() && plain.toString() != text) run.ok = false;
    const QVariant flag = dataset.evalXPath(run.query, MXCore::EvalBoolean, map.get());
    if (flag.isValid() && (flag.toInt() != 0) != truth) run.ok = false;
    const QVariant value = dataset.evalXPath(run.query, MXCore::EvalNumber, nullptr);
    if (value.isValid() && !(std::isnan(value.toDouble()) && std::isnan(number)) &&
        value.toDouble() != number)
        run.ok = false;
    // An evaluation loads the file when it parses, and only then is the
    // dataset valid.
    if (!run.query.isEmpty() && dataset.isLoaded() != dataset.isValid()) run.ok = false;
}

inline void FuzzJdfDataset(DatasetRun& run) {
    MXCore::JDFMetadata dataset(run.path);
    std::unique_ptr<MXCore::PrefixMap> map(dataset.createDefaultMap());
    const QVariant text = dataset.getString(run.query, map.get());
    dataset.getNumber(run.query, nullptr);
    dataset.getBoolean(run.query, map.get());
    const QVariant date = dataset.getDate(run.query, map.get());
    if (!date.isNull() && !date.toDateTime().isValid()) run.ok = false;
    // Every reading is a reading of one node's text.
    if (!date.isNull() && text.isNull()) run.ok = false;
}

inline void FuzzJsonDataset(DatasetRun& run) {
    MXCore::JSONMetadata dataset(run.path);
    const QVariant value = dataset.evaluate(run.query);
    if (value.isValid() && !dataset.isValid()) run.ok = false;
    // A pointer that resolves resolves again to the same value.
    if (value.isValid() && dataset.evaluate(run.query) != value) run.ok = false;
    if (!MXCore::JSONMetadata::getTokens(run.query) && value.isValid()) run.ok = false;
}

inline void* UseDataset(void* argument) {
    auto* run = static_cast<DatasetRun*>(argument);
    switch (run->model) {
        case 0:
            FuzzXmlDataset(*run);
            break;
        case 1:
            FuzzJdfDataset(*run);
            break;
        default:
            FuzzJsonDataset(*run);
            break;
    }
    return nullptr;
}

// XPath costs grow with each nested predicate over the whole document; the
// inputs stay small enough for that.
constexpr size_t kMaxQueryBytes = 64;
constexpr size_t kMaxDatasetBytes = 4096;

inline bool FuzzDataset(const uint8_t* data, size_t size) {
    if (size < 1) return true;
    // The library's default services, quietly, when no host installed any.
    static const bool kServices = [] {
        if (!MXCore::BaseInstancesFactory::instance()) MXCore::SimpleInstancesFactory::initialize();
        return true;
    }();
    (void)kServices;
    DatasetRun run;
    run.model = data[0] % 3;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype end = rest.indexOf('\n');
    const QByteArray query = end < 0 ? rest : rest.left(end);
    const QByteArray file = end < 0 ? QByteArray() : rest.mid(end + 1);
    if (size_t(query.size()) > kMaxQueryBytes || size_t(file.size()) > kMaxDatasetBytes) return true;
    if (run.model != 2 && query.count('[') > 1) return true;
    FuzzInputFile input("dataset", reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()));
    if (input.Path().empty()) return true;
    run.path = QString::fromStdString(input.Path());
    run.query = QString::fromUtf8(query);
    if (!RunOnSmallStack(UseDataset, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
