#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GRef.h"

class GBuffer;
class GFMemoryInStream;
class GInStream;
class GPathName;
class GFFreeTypeFace;
class GFParsedStreamImp;
template <class T>
class GArray;
template <class K, class V>
class GHashMap;

// Detects and parses font programs for the parsed-stream handles. Faces are
// opened by FreeType from stream records; the face's FreeType format
// (FT_Get_Font_Format) picks the implementation through a table of makers.
// A format without a maker gives null: the handle then holds an "Unknown"
// implementation. Failures of FreeType are thrown as GFFreeTypeException.
//
// Safe on any thread; a maker may be set while others parse.
class GFParsedStreamFactory {
public:
    // Makes the implementation of an opened face, or null.
    using FontMaker = GRef<GFParsedStreamImp> (*)(std::unique_ptr<GFFreeTypeFace> face);

    // The first face of a file.
    static GRef<GFParsedStreamImp> Parse(const GPathName& path);
    // A font program (the first path) with its metrics files attached.
    static GRef<GFParsedStreamImp> Parse(const GArray<GPathName>& paths);
    static GRef<GFParsedStreamImp> Parse(const GInStream& stream);
    // Bytes handed over, read without a copy; faceIndex picks a face of a
    // collection.
    static GRef<GFParsedStreamImp> Parse(std::unique_ptr<GBuffer> bytes, int32_t faceIndex = 0);
    // An instance of a multiple-master font: each axis takes the design
    // coordinate of its name, or the integer part of its default. A face
    // without masters, and coordinates FreeType refuses, throw
    // GFFreeTypeException.
    static GRef<GFParsedStreamImp> ParseInstance(const GPathName& path,
                                                 const GHashMap<GBuffer, double>& design);
    // The same over bytes handed over.
    static GRef<GFParsedStreamImp> ParseInstance(std::unique_ptr<GBuffer> bytes,
                                                 const GHashMap<GBuffer, double>& design);
    // Face faceIndex of a font collection; GFException 700029 when the file
    // is no collection.
    static GRef<GFParsedStreamImp> ParseCollectionFace(const GPathName& path, int32_t faceIndex);
    // The same over the bytes of a collection file, which the face shares.
    static GRef<GFParsedStreamImp> ParseCollectionFace(const GFMemoryInStream& bytes, int32_t faceIndex);
    // The bytes of a file, read once into a buffer of the file's size.
    static std::unique_ptr<GFMemoryInStream> ReadFile(const GPathName& path);

    // The maker of a FreeType format ("TrueType", "Type 1", "CID Type 1",
    // "CFF", ...); null takes the format's maker away. The start of the font
    // objects sets the makers of the formats it has implementations for.
    static void SetFontMaker(const char* format, FontMaker maker);
    static FontMaker GetFontMaker(const char* format);

    // How many faces were opened so far (a seam for tests of caches).
    static int64_t GetOpenCount();
};
