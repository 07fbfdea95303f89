#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "fonts/encodings/GFFreeTypeStream.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

// The process-wide FreeType library, made on first use and freed with the
// last face that holds it. FreeType allows one library on several threads
// when faces are opened and closed under a lock; that lock is here.
class GFFreeTypeLibrary : public GThreadSafeRefCount {
public:
    static GRef<GFFreeTypeLibrary> Get();

    FT_LibraryRec_* GetHandle() const { return library; }

    ~GFFreeTypeLibrary() override;

private:
    friend class GFFreeTypeFace;
    GFFreeTypeLibrary();

    FT_LibraryRec_* library;
    struct Lock;
    std::unique_ptr<Lock> lock;
};

// One FreeType face with the stream record it reads, owned together: the
// face is done first, then the record freed. A face is used by one thread at
// a time.
class GFFreeTypeFace {
public:
    // Opens face faceIndex of the record's bytes. A FreeType error is thrown
    // as GFFreeTypeException, and the record is freed.
    static std::unique_ptr<GFFreeTypeFace> Open(GFFreeTypeStream record, int32_t faceIndex);
    ~GFFreeTypeFace();
    GFFreeTypeFace(const GFFreeTypeFace&) = delete;
    GFFreeTypeFace& operator=(const GFFreeTypeFace&) = delete;

    // Reads metrics (an AFM or PFM file) into the face; a FreeType error is
    // thrown as GFFreeTypeException.
    void Attach(GFFreeTypeStream metrics);

    FT_FaceRec_* Get() const { return face; }
    // The record the face reads.
    FT_StreamRec_* GetStream() const { return stream.get(); }

private:
    GFFreeTypeFace(GRef<GFFreeTypeLibrary> library, GFFreeTypeStream stream);

    GRef<GFFreeTypeLibrary> library;
    GFFreeTypeStream stream;
    FT_FaceRec_* face = nullptr;
};
