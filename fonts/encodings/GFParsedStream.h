#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "base/io/GPathName.h"

class GBuffer;
class GInStream;
class GString;

// The counted implementation under every parsed font program and CMap. It
// remembers the files it was parsed from, so two handles can tell whether
// they share a source.
//
// Installed fonts are shared by documents on several threads, so the count
// is atomic; everything else of an implementation is set while it is made
// and only read afterwards.
class GFParsedStreamImp : public GThreadSafeRefCount {
public:
    GFParsedStreamImp();
    ~GFParsedStreamImp() override;

    // Both come from the same non-empty list of files (paths compared as
    // GPathName::IsEqual does).
    virtual bool Equals(const GFParsedStreamImp& other) const;
    virtual const GName& GetType() const;
    // The type test along the class chain; the base answers for "Unknown".
    virtual bool IsKindOf(const GName& kind) const;

    void SetFilePath(const GPathName& path);
    void SetFilePaths(const GArray<GPathName>& paths);
    // The first source file, or the empty path.
    const GPathName& GetFilePath() const;
    const GArray<GPathName>& GetFilePaths() const { return sources; }

private:
    GArray<GPathName> sources;
};

// A value handle on one shared parsed stream, or on none (an empty handle).
// Copies share the implementation. Handles of a kind (fonts, CMaps) derive
// from this one and accept only implementations of their kind in Assign.
//
// The constructors that parse go through the parsed-stream factory of the
// font objects: what it does not recognise, or fails on with a GException,
// becomes an implementation of type "Unknown". A handle object is used by one
// thread at a time; copies may go to other threads.
class GFParsedStream {
public:
    GFParsedStream();
    // The file parsed; an empty path or a missing file gives "Unknown". The
    // path is the implementation's one source file in every case.
    explicit GFParsedStream(const GPathName& path);
    // Several files parsed together (a font program with its metrics files):
    // all must exist, else "Unknown"; the list is the source list in every
    // case.
    explicit GFParsedStream(const GArray<GPathName>& paths);
    // A stream: a font program, then a CMap. No source files.
    explicit GFParsedStream(const GInStream& stream);
    // Bytes handed over: a CFF font program, then a CMap. No source files.
    explicit GFParsedStream(std::unique_ptr<GBuffer> bytes);
    // Takes a reference on the implementation.
    explicit GFParsedStream(GRef<GFParsedStreamImp> imp);
    GFParsedStream(const GFParsedStream& other);
    GFParsedStream& operator=(const GFParsedStream& other);
    virtual ~GFParsedStream();

    // Shares other's implementation; kinds of handles check the kind first.
    virtual void Assign(const GFParsedStream& other);
    // Holds imp (or none) without a kind check.
    void SetImplementation(GRef<GFParsedStreamImp> imp);

    // The same implementation object (two empty handles are equal).
    bool operator==(const GFParsedStream& other) const { return imp == other.imp; }
    bool operator!=(const GFParsedStream& other) const { return !(*this == other); }
    // The same implementation, or implementations of the same source files.
    bool IsSameSource(const GFParsedStream& other) const;

    bool IsEmpty() const { return !imp; }
    // GFException 700010 on an empty handle for these three.
    const GName& GetType() const;
    const GPathName& GetFilePath() const;
    const GArray<GPathName>& GetFilePaths() const;
    // The implementation's reference count; 0 for an empty handle.
    int32_t GetUseCount() const;

    GFParsedStreamImp* GetImplementation() const { return imp.Get(); }
    const GRef<GFParsedStreamImp>& GetImplementationRef() const { return imp; }

    // The kind this handle class accepts.
    static const GName& GetKindName();

    // The canonical form of a font name for lookups: lower case, without
    // blanks, '-', '_' and ','. The bytes form reads and writes ASCII.
    static void NormalizeFontName(GString& name);
    static void NormalizeFontName(GBuffer& name);

protected:
    // Throws GFException 700010 on an empty handle.
    GFParsedStreamImp& CheckedImp() const;

private:
    GRef<GFParsedStreamImp> imp;
};
