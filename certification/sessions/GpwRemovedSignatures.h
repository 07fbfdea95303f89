#pragma once

#include <cstdint>
#include <vector>

#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GAObject;

// The signature value dictionaries removed from a document while a session
// is open, in the order they were removed. They go into the session stream's
// StampChanges (last removed first) so that the history check can tell a
// removed signature from a tampered file.
class GpwRemovedSignatures {
public:
    // The digital-signature layer's messages: a field was removed (748), a
    // signature was removed (749).
    static constexpr int32_t kRemovedField = 748;
    static constexpr int32_t kRemovedSignature = 749;

    explicit GpwRemovedSignatures(const GADoc& doc) : doc(doc) {}

    // Records the signature a message names: the field's V when the message
    // carries a field, else the signature object. Messages of other
    // documents or ids, and values that are no dictionary, are ignored.
    void Receive(int32_t id, const GADoc& from, const GADict& field, const GAObject& signature);

    const std::vector<GADict>& Get() const { return removed; }
    bool IsEmpty() const { return removed.empty(); }
    // The list as it stood before a save; Restore puts it back when the save
    // fails.
    std::vector<GADict> Snapshot() const { return removed; }
    void Restore(std::vector<GADict> kept) { removed = std::move(kept); }

    // Appends a RemovedDigSig record per signature, last removed first, to
    // the stream dictionary's StampChanges (made indirect when missing) and
    // empties the list.
    void Write(GADict streamDict);
    // Appends the SigRef of every RemovedDigSig record of a written session
    // stream, walking its StampChanges from the end: the order of removal.
    void Read(const GAObject& sessionStream);

private:
    GADoc doc;
    std::vector<GADict> removed;
};
