#pragma once

#include <cstdint>
#include <memory>

class GADoc;

// What a host that edits a document together with the workflow may change
// of the document's PDF version so that the sessions take it into account.
// Used on the thread that owns the document.
class GpwSharedEditingInterface {
public:
    virtual ~GpwSharedEditingInterface();

    // The document's PDF version; always true.
    virtual bool GetDocumentVersion(const GADoc& doc, int32_t& major, int32_t& minor) = 0;
    // The version policy the PDF layer consults when a version is set: 0
    // or 1. Any other value is refused (false) and changes nothing.
    virtual bool SetVersionSetting(const GADoc& doc, int32_t value) = 0;
    // From now on every save of the document removes the catalog's Version
    // and writes the version into the header. False, changing nothing,
    // when the document has no workflow tool (it is closing).
    virtual bool SetDocumentVersion(const GADoc& doc, int32_t major, int32_t minor) = 0;
    // Lets a save that keeps an old version write it into the header.
    // False when the document has no workflow tool.
    virtual bool RestoreHeaderVersion(const GADoc& doc) = 0;
};

// The holder of the shared-editing facade the workflow's start makes.
class GpwSharedEditing {
public:
    // Deletes the one held and holds the given one (or none).
    static void SetInstance(std::unique_ptr<GpwSharedEditingInterface> facade);
    static GpwSharedEditingInterface* GetInstance();
    static bool Exists() { return GetInstance() != nullptr; }
};

// The shared-editing count: the core layer's start and the workflow's start
// each raise it. Its last stop deletes the shared-editing facade, the
// workflow facade and the host identity record.
void GpwSharedEditingStart();
void GpwSharedEditingStop();
int32_t GpwSharedEditingCount();
