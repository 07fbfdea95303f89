#pragma once

// A PDF file held in memory, for the fuzz targets of the PDF reader and the
// tests that replay their seeds.

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPartialInStream.h"
#include "base/io/GPathName.h"
#include "pdf/file/GAPDFFile.h"

namespace vandrelfuzz {

class MemoryPDFFile : public GAPDFFile {
public:
    explicit MemoryPDFFile(std::string data)
        : bytes(data.data(), static_cast<int>(data.size())), stream(bytes), path("/memory.pdf") {}

    GInStream* OpenInStream(int64_t offset) override { return new GPartialInStream(stream, offset, -1); }
    int64_t GetSize() override { return bytes.GetLength(); }
    int64_t GetPosition() override { return position; }
    void SetPosition(int64_t value) override { position = value; }
    int32_t Read(GBuffer& out, int32_t count) override {
        out.Assign(nullptr, 0);
        int64_t left = std::max<int64_t>(0, bytes.GetLength() - position);
        int32_t n = static_cast<int32_t>(std::min<int64_t>(left, std::max(count, 0)));
        if (n <= 0) return -1;
        out.Append(bytes.GetData() + position, n);
        position += n;
        return n;
    }
    int32_t Write(const GBuffer&) override { return -1; }
    const GPathName& GetPathName() const override { return path; }
    GSharedFileHolder* GetFile() const override { return nullptr; }

private:
    GBuffer bytes;
    GMemoryInStream stream;
    GPathName path;
    int64_t position = 0;
};

}  // namespace vandrelfuzz
