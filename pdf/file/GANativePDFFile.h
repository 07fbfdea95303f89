#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GRef.h"
#include "base/io/GPathName.h"
#include "pdf/file/GAPDFFile.h"

class GAReadAheadWindow;
class GSharedFileHolder;

// The PDF file of an opened document over one open file of the platform
// layer, shared with every input stream opened on it: the file closes when
// the last of them goes. Opened for reading; the first write reopens it for
// reading and writing under the same shared lock, so other documents keep
// opening and reading the file. Reads go through one read-ahead window of
// the file, which a write through this object drops.
class GANativePDFFile : public GAPDFFile {
public:
    // Opens the file; the platform's exception, naming the path, when it
    // cannot be opened.
    explicit GANativePDFFile(const GPathName& path);
    ~GANativePDFFile() override;

    std::unique_ptr<GInStream> OpenInStream(int64_t offset) override;
    // Measured once.
    int64_t GetSize() override;
    int64_t GetPosition() override { return position; }
    // The descriptor moves before the next read or write, and only when it
    // stands elsewhere.
    void SetPosition(int64_t value) override { position = value; }
    int32_t Read(GBuffer& out, int32_t count) override;
    int32_t Write(const GBuffer& data) override;
    const GPathName& GetPathName() const override { return path; }
    GSharedFileHolder* GetFile() const override { return holder.Get(); }

private:
    GPathName path;
    GRef<GSharedFileHolder> holder;
    GRef<GAReadAheadWindow> window;
    int64_t size = -1;
    // Its own, apart from the streams reading the same file.
    int64_t position = 0;
};
