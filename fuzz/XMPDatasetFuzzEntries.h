#pragma once

// The body of the fuzz target for XMP datasets: the bytes up to the first
// line end are a location path and the rest is the dataset file. The path is
// evaluated in every kind, with and without the default prefix map, and the
// kinds must agree with each other. Shared with the test that replays its
// seeds. Answers false when an invariant breaks.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GXmpToolkit.h"
#include "core/metadata/XMPMetadata.h"
#include "core/runtime/services/BaseInstancesFactory.h"

namespace vandrelfuzz {

struct XMPDatasetRun {
    QString path;
    QString query;
    bool ok = true;
};

// The type each kind answers with, when it answers.
inline QMetaType XMPAnswerType(int kind) {
    switch (kind) {
        case MXCore::XMPEvalArrayItemCount:
            return QMetaType::fromType<uint>();
        case MXCore::XMPEvalString:
        case MXCore::XMPEvalLocalizedText:
            return QMetaType::fromType<QString>();
        case MXCore::XMPEvalNumber:
            return QMetaType::fromType<double>();
        case MXCore::XMPEvalDate:
            return QMetaType::fromType<QDateTime>();
        default:
            return QMetaType::fromType<bool>();
    }
}

// Joining evaluates the file once per item: only short arrays.
constexpr int kMaxJoinedItems = 8;

inline void* UseXMPDataset(void* argument) {
    auto* run = static_cast<XMPDatasetRun*>(argument);
    MXCore::XMPMetadata dataset(run->path);
    const bool valid = dataset.isValid();
    std::unique_ptr<MXCore::PrefixMap> map(dataset.createDefaultMap());
    QVariant answers[11];
    for (int kind = 0; kind <= MXCore::XMPEvalLocalizedText; ++kind) {
        const QList<QVariant> languages{QString(), QStringLiteral("x-default")};
        answers[kind] =
            dataset.evalXMPPath(run->query, static_cast<MXCore::XMPEvalType>(kind), map.get(),
                                kind == MXCore::XMPEvalLocalizedText ? languages : QList<QVariant>());
        if (answers[kind].isValid() && answers[kind].metaType() != XMPAnswerType(kind)) run->ok = false;
        // Nothing answers for a file that does not parse.
        if (answers[kind].isValid() && !valid) run->ok = false;
    }
    if (!run->query.isEmpty() && answers[MXCore::XMPEvalValid].toBool() != valid) run->ok = false;
    // Simple values are the leaves; arrays and structs are not leaves.
    const bool leaf = answers[MXCore::XMPEvalLeaf].toBool();
    if (answers[MXCore::XMPEvalString].isValid() != leaf) run->ok = false;
    if (answers[MXCore::XMPEvalNumber].isValid() && !leaf) run->ok = false;
    if (answers[MXCore::XMPEvalBoolean].isValid() && !leaf) run->ok = false;
    if (answers[MXCore::XMPEvalDate].isValid() && !leaf) run->ok = false;
    if (leaf && (answers[MXCore::XMPEvalArray].toBool() || answers[MXCore::XMPEvalStruct].toBool()))
        run->ok = false;
    if (answers[MXCore::XMPEvalArrayItemCount].isValid() != answers[MXCore::XMPEvalArray].toBool())
        run->ok = false;
    if (answers[MXCore::XMPEvalAltTextArray].toBool() && !answers[MXCore::XMPEvalArray].toBool())
        run->ok = false;

    // The default map gives the same answers as no map.
    if (dataset.getString(run->query, nullptr) != dataset.getString(run->query, map.get())) run->ok = false;
    if (answers[MXCore::XMPEvalArrayItemCount].toInt() <= kMaxJoinedItems)
        dataset.getConcatArray(run->query, "; ");

    // A packet the toolkit wrote, it reads again.
    QString error;
    const QByteArray packet = dataset.getDatasetAsByteArray(error);
    if (packet.isEmpty() == valid) run->ok = false;
    if (!packet.isEmpty()) {
        try {
            (void)GXmpMeta::Parse(std::string_view(packet.constData(), size_t(packet.size())));
        } catch (const GXmpError&) {
            run->ok = false;
        }
    }
    return nullptr;
}

// Evaluations parse the whole file once each; paths are checked step by
// step with patterns that try every split of a step.
constexpr size_t kMaxXMPPathBytes = 128;
constexpr size_t kMaxXMPPacketBytes = 16384;

inline bool FuzzXMPDataset(const uint8_t* data, size_t size) {
    // The library's default services, quietly, when no host installed any.
    static const bool kServices = [] {
        if (!MXCore::BaseInstancesFactory::instance()) MXCore::SimpleInstancesFactory::initialize();
        return true;
    }();
    (void)kServices;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype end = bytes.indexOf('\n');
    const QByteArray query = end < 0 ? bytes : bytes.left(end);
    const QByteArray file = end < 0 ? QByteArray() : bytes.mid(end + 1);
    if (size_t(query.size()) > kMaxXMPPathBytes || size_t(file.size()) > kMaxXMPPacketBytes) return true;
    FuzzInputFile input("xmpdataset", reinterpret_cast<const uint8_t*>(file.constData()),
                        size_t(file.size()));
    if (input.Path().empty()) return true;
    XMPDatasetRun run;
    run.path = QString::fromStdString(input.Path());
    run.query = QString::fromUtf8(query);
    // Each input starts the toolkit afresh, so that the namespaces that
    // earlier packets registered do not pile up.
    GXmpToolkitScope toolkit;
    if (!RunOnSmallStack(UseXMPDataset, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
