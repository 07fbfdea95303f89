#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObjectID.h"

class GAPDFFile;
class GAXRefOriginal;
class GInStream;

// Rebuilds the cross-reference of a file whose own chain cannot be read: one
// scan of the whole file notes every object header, "xref" table and
// "trailer"; the tables found then say which objects exist and the scan
// where they are (numbers they do not list at all take the scan's objects),
// or, when that fails, the scan alone makes the table. The same scan
// supplies the last catalog for a trailer without Root and a second offset
// for an object not found where its table said.
//
// A damaged object or trailer does not end the scan: it is recorded and
// passed over, and the table is then rebuilt from the objects found. Objects
// in object streams keep their entries: the sections' compressed entries are
// not relocated, and a table rebuilt from the scan lists the contents of the
// object streams found.
class GANativeRecoveryScanner {
public:
    struct Damage {
        GAObjectID id;   // the null id for a trailer
        int64_t offset;  // file offset, the header offset included
    };

    // Scans the file at once; the file is not owned.
    explicit GANativeRecoveryScanner(GAPDFFile& file);
    // The same scan through windows of windowSize bytes (at least 9): what
    // it finds does not depend on the size.
    GANativeRecoveryScanner(GAPDFFile& file, int32_t windowSize);
    ~GANativeRecoveryScanner();
    GANativeRecoveryScanner(const GANativeRecoveryScanner&) = delete;
    GANativeRecoveryScanner& operator=(const GANativeRecoveryScanner&) = delete;

    // A new table for the file.
    std::unique_ptr<GAXRefOriginal> BuildXRef();
    // The last dictionary typed Catalog; without one, the last untyped
    // dictionary whose Pages is a reference. False when there is neither.
    bool GetLastCatalog(GAObjectID& id) const;
    // A stream at the offset found for the id (at the header when none was
    // found).
    std::unique_ptr<GInStream> OpenObjectAt(const GAObjectID& id) const;
    // The offset found, relative to the header; 0 when none.
    int64_t GetObjectOffset(const GAObjectID& id) const;
    // The trailer of the newest section, or a new empty dictionary.
    GADict GetScannedTrailer();

    bool IsDamaged() const { return !damage.IsEmpty(); }
    const GArray<Damage>& GetDamage() const { return damage; }
    // Offsets of the sections to read, newest first.
    const GArray<int64_t>& GetSections() const { return sections; }

private:
    void Scan(int32_t windowSize);
    void BuildSections(const GArray<int64_t>& tables, const GArray<int64_t>& streams,
                       const GHashMap<int64_t, int64_t>& tableToStream, GArray<int64_t>& referenced,
                       bool linearized);
    std::unique_ptr<GAXRefOriginal> FromObjectMap();
    // Entries for the objects found under numbers that no section lists
    // (a table shorter than the file, its Size below the objects'), where
    // the scan found them.
    void AddUnlistedObjects(GAXRefOriginal& xref);
    // Entries for the objects of the object streams found that the table
    // does not list yet.
    void AddObjectStreamContents(GAXRefOriginal& xref);

    GAPDFFile& file;
    int64_t headerOffset;
    GADict trailer;
    GArray<int64_t> sections;
    GHashMap<int64_t, int64_t> streamOffsets;
    GHashMap<int64_t, int64_t> trailerMap;
    GArray<GAObjectID> catalogs;
    GArray<GAObjectID> untypedCatalogs;
    GArray<GAObjectID> objectStreams;
    GHashMap<GAObjectID, int64_t> objects;
    GArray<Damage> damage;
};
