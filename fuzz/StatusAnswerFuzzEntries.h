#pragma once

// The body of the fuzz target for status answers: the bytes are read as an
// answer tree and handed, twice, to a group of requests (three children, one
// of them a group of two); each request completes at most once, and a
// request that completed keeps its state. Shared with the test that replays
// its seeds. Answers false when an invariant breaks.

#include <QByteArray>
#include <QDataStream>
#include <cstddef>
#include <cstdint>

#include "base/filehandler/GBQTree.h"
#include "core/services/BasicRequest.h"

namespace vandrelfuzz {

class CountingStatusRequest : public MXCore::BasicRequest {
public:
    explicit CountingStatusRequest(MXCore::BasicRequest* parent) : BasicRequest(RequestType(1), parent) {}
    void fillRequestData(Orvanta::GBQTree*) override {}
    void processResults(const Orvanta::GBQTree*) override { ++processed; }
    int processed = 0;
};

inline bool FuzzStatusAnswer(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Orvanta::GBQTree answer;
    QDataStream in(bytes);
    answer.read(in);

    MXCore::RequestGroup group;
    CountingStatusRequest* leaves[4];
    leaves[0] = new CountingStatusRequest(&group);
    auto* inner = new MXCore::RequestGroup(&group);
    leaves[1] = new CountingStatusRequest(inner);
    leaves[2] = new CountingStatusRequest(inner);
    leaves[3] = new CountingStatusRequest(&group);
    group.appendRequest(leaves[0]);
    group.appendRequest(inner);
    inner->appendRequest(leaves[1]);
    inner->appendRequest(leaves[2]);
    group.appendRequest(leaves[3]);

    group.readTotalStatus(&answer);
    int32_t states[4];
    for (int i = 0; i < 4; ++i) states[i] = leaves[i]->getState();
    group.readTotalStatus(&answer);
    for (int i = 0; i < 4; ++i) {
        if (leaves[i]->processed > 1) return false;
        if (leaves[i]->processed == 1 && leaves[i]->getState() != states[i]) return false;
        if (leaves[i]->isComplete() && leaves[i]->processed != 1) return false;
    }
    group.getStatus();
    group.isPerform();
    return true;
}

}  // namespace vandrelfuzz
