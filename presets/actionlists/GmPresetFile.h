#pragma once

#include <memory>
#include <optional>

#include "base/io/GPathName.h"
#include "presets/database/GfmFile.h"

class GODocument;

// What the action-list and the profile file share: the document they own,
// the one preset it holds (Preset, a GmDictMutator), a preset that is not
// valid standing for the properties of a file without one, and the steps
// of opening and saving that do not depend on the layout.
template <class Preset>
class GmPresetFile : public GfmFile {
public:
    ~GmPresetFile() override;

    // The preset, or one that is not valid when there is none.
    const GfmFileProperties& GetProperties() const override;
    GfmFileProperties& GetProperties() override;

    GODocument* GetDocument() const { return document.get(); }

protected:
    explicit GmPresetFile(const GPathName& path);

    // With create, Create; otherwise Open when there is a file at path.
    // False when either threw (what was built so far stays).
    bool CreateOrOpen(bool create);
    virtual void Create() = 0;
    virtual void Open() = 0;
    // The document of the file at path, and whether its reader had to
    // repair it.
    void OpenDocument();
    // What a save answers without writing: true for an unchanged preset,
    // whether the preset had no changes for a file that is not valid, false
    // for a lock the holder may not change or a locked preset that does not
    // lock. Nothing when the save goes on to write.
    std::optional<bool> AnswerWithoutWriting();
    bool MayChangeLock() const;
    // The holder that may change the lock keeps that right.
    void KeepLockRight(bool mayChangeLock);
    // After a write: opens the file again (no preset when that fails).
    void Reopen(bool mayChangeLock);

    std::unique_ptr<GODocument> document;
    std::unique_ptr<Preset> preset;
    Preset noPreset;
    // The reader had to repair the file it opened.
    bool repaired = false;
};
