#pragma once

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/GpwOperatorRecord.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

// Who worked on a document in one certification session and on which
// machine: the operator block and the system block (login, host name,
// hardware address), and their dictionary form (a session's UserID).
struct GpwSessionRecord {
    GpwOperatorRecord operatorBlock;
    GpwCoreLayer::SystemRecord systemBlock;

    GpwSessionRecord() = default;
    GpwSessionRecord(const GpwOperatorRecord& operatorBlock, const GpwCoreLayer::SystemRecord& systemBlock)
        : operatorBlock(operatorBlock), systemBlock(systemBlock) {}

    // The environment of a new session: the core layer's operator and
    // system records (empty without a started core layer).
    static GpwSessionRecord FromCoreLayer();

    void Clear() { *this = GpwSessionRecord(); }
    // Fills the record from a dictionary; anything else changes nothing.
    // OperatorContact stands in for a missing OperatorMessage.
    void ReadDict(const GAObject& value);
    // A new direct dictionary of doc; with writeAll off, empty texts are
    // left out and a record without texts gives a null object.
    GAObject WriteDict(const GADoc& doc, bool writeAll) const;
};

// A string entry decoded as a PDF text string; else text emptied and false.
bool GpwReadTextEntry(const GADict& dict, const GName& key, GString& text);
// Stores the text as a PDF text string, unless writeAll is off and it is
// empty.
void GpwWriteTextEntry(const GName& key, const GString& text, bool writeAll, GADict& dict);
