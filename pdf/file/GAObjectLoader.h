#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/objects/GAObject.h"
#include "pdf/objects/GAObjectID.h"

class GANativeRecoveryScanner;
class GAStdSecurityHandler;
class GBuffer;
class GAPDFFile;
class GAXRefOriginal;
class GInStream;

// Loads the objects of an opened file through its cross-reference table, as
// in-memory objects: at their offsets, with a second try at the offset the
// recovery scan found, or out of their object streams, each stream loaded
// whole. Every object loaded stays in its table, by object number (a dense
// table up to twice the cross-reference's entries, a hash table beyond).
// Scalars that cannot change (integers of a small range, booleans, short
// names and recent references) are shared between the objects of one loader,
// so its objects are for one thread at a time as a whole.
class GAObjectLoader {
public:
    // Neither is owned; the scanner may be null (then no second try).
    GAObjectLoader(GAXRefOriginal& xref, GANativeRecoveryScanner* scanner);
    ~GAObjectLoader();
    GAObjectLoader(const GAObjectLoader&) = delete;
    GAObjectLoader& operator=(const GAObjectLoader&) = delete;

    // Objects of an encrypted file: loaded later, their strings are
    // deciphered (not those of encryptDict, the Encrypt dictionary, nor of
    // cross-reference streams), and so is stream data. Not owned; null for
    // none.
    void SetSecurityHandler(const GAStdSecurityHandler* handler, const GAObjectID& encryptDict);
    void SetExternalStreamPolicy(const GAExternalStreamPolicy& value) { policy = value; }

    // A new stream over the data of a loaded stream object, deciphered and,
    // when decoded, through its filters. 1000110 when the object is not a
    // stream.
    std::unique_ptr<GInStream> OpenStream(const GAObjectID& id, bool decoded);
    // The whole data of a stream object; more than maxBytes fails
    // (GCustomException 40290) before it is kept.
    void ReadStream(const GAObjectID& id, bool decoded, GBuffer& out, int64_t maxBytes);

    // The object of an id; GASimpleException 1000110 when it cannot be read,
    // an empty handle when the id is not in use.
    GAObject Load(const GAObjectID& id);

    // Every object assigned to an object stream, registered; 1000110 when
    // the stream cannot be used.
    void LoadObjectStream(const GAObjectID& streamId);
    // The one object out of its stream by the stream's header; 1000110 when
    // that fails.
    GAObject LoadCompressedObject(const GAObjectID& streamId, const GAObjectID& id);

    // The object numbers an object stream's header names, in its order;
    // 1000110 when the stream cannot be used.
    void GetObjectStreamNumbers(const GAObjectID& streamId, GArray<uint32_t>& numbers);

    // Loads every in-use object; the ids that failed are appended to failed.
    int64_t LoadAll(GArray<GAObjectID>& failed);

    // Where the data of a loaded stream object starts in the file; -1 for
    // anything else.
    int64_t GetStreamDataOffset(const GAObjectID& id) const;
    int32_t GetLoadedCount() const { return loadedCount; }

    // The scalars the loaded objects share; made and used inside the loader.
    struct Shared;

private:
    struct Header {
        int32_t count = 0;
        int32_t first = 0;
        GArray<uint32_t> numbers;
        GArray<int64_t> offsets;
    };

    GAObject LoadAt(int64_t offset, const GAObjectID& id, std::unique_ptr<GInStream> input);
    // The object stream's dictionary, its decoded data and its header.
    GAObject ReadHeader(const GAObjectID& streamId, Header& header);
    std::unique_ptr<GInStream> OpenStreamData(const GAObjectID& streamId, const GAObject& dict);
    // The loaded object of an id, or null.
    const GAObject* FindLoaded(const GAObjectID& id) const;
    void Keep(const GAObjectID& id, const GAObject& object);
    // Numbers below this go to the dense table.
    int64_t DenseLimit() const;

    GAPDFFile& file;
    GAXRefOriginal& xref;
    GANativeRecoveryScanner* scanner;
    // By number, with the generation each was loaded under; an empty handle
    // where none is. Ids whose number is past the dense table, or whose
    // number holds another generation there, are in others.
    GArray<GAObject> byNumber;
    GArray<uint16_t> generations;
    GHashMap<GAObjectID, GAObject> others;
    int32_t loadedCount = 0;
    std::unique_ptr<Shared> shared;
    GHashMap<GAObjectID, int64_t> streamData;
    const GAStdSecurityHandler* security = nullptr;
    GAObjectID encryptId;
    GAExternalStreamPolicy policy;
};
