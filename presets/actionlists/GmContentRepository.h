#pragma once

#include <cstdint>
#include <ctime>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "base/io/GPathName.h"

class GADoc;
class GOContent;
class GODocument;
class GOObjectList;
class GOPage;

// Groups of content objects kept under ID strings on page index 1 of a PDF
// document. Each stored object's outermost marked content is tagged
// "VQTR:Repository" with the inline property list << /ID (id) >>, and it
// carries user flag 2; groups follow each other in the order they were
// stored. IDs are compared byte-wise.
//
// Reading is lenient: marked objects without a string ID are not listed,
// and nothing on the page makes a query throw. A repository file keeps the
// access rights it got when it was created. A repository, its document and
// the lists handed to it belong to one thread at a time, and no other
// thread may walk content while it works.
class GmContentRepository {
public:
    // A new document of its own, two pages of 500 x 500, without a file;
    // every change saves it in place.
    GmContentRepository();
    // Opens the repository file at path, or creates it (createNew, or no
    // file there); a file without exactly two pages is left alone and the
    // repository goes on with a new document and no path. Every change
    // saves, to path with saveToPath. A file that is no PDF throws. A
    // creation that fails or is aborted leaves the path as it was; a file
    // saved over keeps its rights.
    GmContentRepository(const GPathName& path, bool createNew, bool saveToPath);
    // Over a document of another owner: pages of pageBox go in front until
    // it has two. Saves, when autoSave, go to the document's own file.
    GmContentRepository(GODocument& document, const GRect& pageBox, bool autoSave, bool saveToPath);
    ~GmContentRepository();
    GmContentRepository(const GmContentRepository&) = delete;
    GmContentRepository& operator=(const GmContentRepository&) = delete;

    // The group of id becomes clones of objects, at the end of the page.
    void Store(const GBuffer& id, const GOObjectList& objects);
    // The same, each object first wrapped in a marked content of tag.
    void StoreTagged(const GBuffer& id, const GOObjectList& objects, const GBuffer& tag);
    // Appends clones of the group without the repository's marked content,
    // made for the scratch document or for target.
    void Retrieve(const GBuffer& id, GOObjectList& out);
    void Retrieve(const GBuffer& id, const GADoc& target, GOObjectList& out);
    // Retrieve, then one more marked content taken off every element of out.
    void RetrieveTagged(const GBuffer& id, GOObjectList& out);
    void Remove(const GBuffer& id);
    // Deletes every object of the page, marked or not.
    void Clear();
    bool Contains(const GBuffer& id);
    // One ID per marked object, sorted; GetUniqueIDs without repeats.
    void GetIDs(GArray<GBuffer>& out);
    void GetUniqueIDs(GArray<GBuffer>& out);

    // prefix + "__" + 14 digits of the local time + "_" + first free counter.
    void MakeNewID(GBuffer& id);
    // id + "_" + the first free counter from 1.
    void MakeUniqueID(GBuffer& id);
    // A stamped ID gets a fresh counter; another gets the UTC stamp first.
    void RenewID(GBuffer& id);

    // Appends clones of every object of other's page, resources included.
    // Does not save.
    void MergeFrom(GmContentRepository& other);

    GODocument& GetDocument() const { return *document; }
    const GPathName& GetPath() const { return path; }

    // The clock of the ID stamps; null restores the system clock.
    using Clock = time_t (*)();
    static void SetClock(Clock clock);

private:
    void CreateDocument();
    void SaveAfterCreate();
    void SaveIfNeeded();
    void Save();
    GOContent& PageContent(GRef<GOPage>& page);
    void Write(GOPage& page);

    GMaybeOwned<GODocument> document;
    GPathName path;
    bool autoSave = true;
    bool saveToPath = false;
};
