#pragma once

#include <cstdint>
#include <memory>

class GBuffer;
class GInStream;
class GPathName;
class GSharedFileHolder;

// The random-access view of a PDF file that the cross-reference readers, the
// scanners and the document stand on. It declares the file operations and
// finds, on top of them, the file's structure: the header (the base of every
// offset the file stores), the last "startxref" and its value, and the
// "trailer" keyword of the newest section.
class GAPDFFile {
public:
    GAPDFFile();
    virtual ~GAPDFFile();
    GAPDFFile(const GAPDFFile&) = delete;
    GAPDFFile& operator=(const GAPDFFile&) = delete;

    // A new stream over the file from an absolute offset to its end.
    virtual std::unique_ptr<GInStream> OpenInStream(int64_t offset) = 0;
    virtual int64_t GetSize() = 0;
    virtual int64_t GetPosition() = 0;
    virtual void SetPosition(int64_t position) = 0;
    // Replaces out by up to count bytes read at the position; the count read,
    // or -1 when nothing was read.
    virtual int32_t Read(GBuffer& out, int32_t count) = 0;
    // Writes the bytes at the position; their count, or -1 for none.
    virtual int32_t Write(const GBuffer& data) = 0;
    virtual const GPathName& GetPathName() const = 0;
    // The shared open file; null for files that have none.
    virtual GSharedFileHolder* GetFile() const = 0;

    // Offset of "%PDF-" (or of "%!PS-Adobe-" with " PDF-" on its line) in
    // the first 1,048 bytes; GASimpleException 1000120 when there is none.
    // Cached once it was found valid.
    int32_t GetHeaderOffset();
    // Whether the file has a header; without one, the file is read from its
    // first byte from now on, as if the header stood there, and the caller
    // decides from what it then holds whether it is a PDF file at all.
    bool FindHeaderOrStart();
    // Offset of the last "startxref" in the 1,024 bytes before end; 1000113
    // when there is none.
    int64_t FindLastStartXRef(int64_t end);
    // The number written after that keyword (relative to the header); 1000113
    // unless it is above 0.
    int64_t GetStartXRef(int64_t end);
    // The offset just past the first "trailer" behind the newest section,
    // or 0.
    int64_t FindTrailer(int64_t end);

    static constexpr int32_t kHeaderSearch = 1048;
    static constexpr int32_t kStartXRefSearch = 1024;

private:
    int32_t headerOffset = -1;
    bool headerless = false;
};
