#pragma once

#include <cstdint>
#include <mutex>

#include "base/core/GHashMap.h"
#include "base/core/GRef.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/objects/GADoc.h"

class GADocNativeImp;

class GADocMakerThread;

// The process-wide maker of documents: new empty documents over a private
// temporary file, and documents opened from files. It keeps every document
// it made; a sweep closes and frees those only it still holds. As a
// GADocFactory it reads and writes filter chains with the built-in stream
// makers.
//
// Threads: documents may be made, opened and swept on several threads at
// once. A document's count is plain, so a sweep reads only the counts that
// no other thread changes: those of the documents its own thread made, and
// those of documents whose making thread has ended. A host that hands a
// document to another thread keeps a GADoc handle to it while it is there.
class GADocNativeFactory final : public GADocMaker, public GADocFactory {
public:
    GADocNativeFactory();
    // Sweeps; documents still used elsewhere stay alive, but the files of
    // the new ones among them go.
    ~GADocNativeFactory() override;

    // The built-in empty document written to a new "Orv_NewDoc_<process>_XXXXXX" file
    // (exclusive, 0600) in the temporary folder, opened writable; the file
    // goes with the document.
    GADocImp* NewDocument() override;
    // 1000127 with the path as context when the file does not exist.
    GADocImp* OpenDocument(const GPathName& path, const GBuffer& password, bool writable) override;

    // Closes and frees every document of this thread (or of an ended one)
    // that only the set holds; a close that throws ends the sweep.
    void Sweep();
    int32_t GetDocumentCount() const;

    // The 114 bytes of the empty document.
    static const GBuffer& EmptyDocument();

    static GADocNativeFactory* GetInstance();
    // Deletes the instance installed before; null removes it. Installs the
    // instance as the document maker.
    static void SetInstance(GADocNativeFactory* factory);

private:
    void Sweep(bool everyThread);
    void Insert(const GRef<GAObjectImp>& doc);
    void Remove(const GRef<GAObjectImp>& doc);

    mutable std::mutex lock;
    // Each document with the thread that made it.
    GHashMap<GRef<GAObjectImp>, GRef<GADocMakerThread>> documents;
};
