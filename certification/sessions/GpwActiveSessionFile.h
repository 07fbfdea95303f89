#pragma once

#include <cstdint>

#include "base/io/GPathName.h"
#include "base/platform/PHeldFile.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAStream.h"

class GAFilter;
class GBuffer;
class GpwRemovedSignatures;
template <class T>
class GArray;

// The small PDF document that holds an open session's version-1 dictionary
// until the edited document is saved, and its file "ActSes_<n>.pdf" in a
// private temporary folder. The file is made once, exclusively and private
// to the user, and held open for the session's life (PHeldFile): "the very
// file" is the one held, never whatever bears its name later. It is deleted with the session only while it is
// still that file.
class GpwActiveSessionFile {
public:
    // Error of a session that has no file to save (the unique file could
    // not be made): "Could not write data to file".
    static constexpr int32_t kCannotWrite = 2464;

    // Makes the file in folder; when that fails the path stays empty and
    // the document lives in memory only.
    explicit GpwActiveSessionFile(const GPathName& folder);
    ~GpwActiveSessionFile();
    GpwActiveSessionFile(const GpwActiveSessionFile&) = delete;
    GpwActiveSessionFile& operator=(const GpwActiveSessionFile&) = delete;

    const GPathName& GetPath() const { return path; }
    bool HasFile() const { return file.IsHeld(); }
    GADoc& GetDocument() { return document; }
    // True when path names the file this session made (not followed when
    // it is a link).
    bool IsVeryFile(const GPathName& other) const;

    // Saves the document in full to the session's file and returns a new
    // stream of target whose content is that file, encoded with filters
    // (a dictionary or array of filter names; invalid: none). The document
    // is opened again from the saved file. Throws kCannotWrite when there is
    // no file, so that the save of target fails instead of losing the record.
    GAStream Embed(const GADoc& target, const GArray<GAFilter>& filters);

    // The session dictionary: the catalog's ProvenateWF, made (indirect)
    // when it is no dictionary.
    GADict GetSessionDict();
    // Its Zorvik dictionary; the null handle when there is none.
    GADict GetZorvikDict();
    GADict GetOrCreateZorvikDict();
    // Stores bytes under key as a Flate stream whose dictionary holds
    // Version, or, without bytes, the name Deleted, which hides an earlier
    // session's value.
    void SetDatabase(const GName& key, int32_t version, const GBuffer* bytes);

    // Finishes a session stream for the save: Version 1, the stamp as a
    // direct hexadecimal string (sixteen zero bytes for the open session,
    // patched after the save), a direct Length, and the removed signatures
    // into its StampChanges (the list is emptied).
    static void FinishStream(const GAStream& stream, const GBuffer& stamp, GpwRemovedSignatures& removed);

private:
    void OpenDescriptor();
    void OpenDocument(bool fromFile);

    GPathName path;
    PHeldFile file;
    GADoc document;
};
