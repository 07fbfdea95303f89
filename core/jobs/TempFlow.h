#pragma once

#include <QString>
#include <mutex>

#include "base/core/GMaybeOwned.h"
#include "core/runtime/VandrelExport.h"

namespace MXCore {

class Flow;

// A flow that some work needs as an XML file on disk, held with or without
// ownership of the flow.
class VANDREL_EXPORT TempFlow {
public:
    // Owns the flow when ownsFlow is set, else borrows it.
    TempFlow(const Flow* flow, bool ownsFlow);
    virtual ~TempFlow();
    TempFlow(const TempFlow&) = delete;
    TempFlow& operator=(const TempFlow&) = delete;

    // Null when there is no flow.
    virtual const Flow* getFlow() const;
    // The path of an XML file of the flow; empty when there is none.
    virtual QString getXmlFilePath() const = 0;

private:
    GMaybeOwned<const Flow> mFlow;
};

// Writes its flow once, on the first request, to a new file
// "Temp<owner>Flow_<id>_<hex>" in the system's temporary folder and removes
// it with the holder. The file is made exclusively, without following a
// link, readable by its owner only.
class VANDREL_EXPORT SavedTempFlow : public TempFlow {
public:
    // Borrows the flow.
    explicit SavedTempFlow(const Flow* flow);
    // Owns a flow made from the text; null when the text is empty or does
    // not load.
    explicit SavedTempFlow(const QString& flowXml);
    ~SavedTempFlow() override;

    // Every call after a successful one gives the same path; after a failed
    // write the next call draws a new name. An id that cannot stand in a
    // file name (a "/" or a NUL in it) gives no file.
    QString getXmlFilePath() const override;
    // The word for the owner in the file name.
    virtual QString getOwnerName() const;

private:
    mutable std::mutex mMutex;
    mutable QString mXmlFilePath;
};

}  // namespace MXCore
