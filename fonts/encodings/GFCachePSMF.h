#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GRef.h"

class GFFileInfo;
class GFParsedStream;

// The cache of parsed streams that a files manager keeps, keyed by the file
// records of its font file manager (by identity).
class GFCachePSMF {
public:
    virtual ~GFCachePSMF();
    // Copies the cached stream of the record into out; false when there is
    // none.
    virtual bool Find(const GFFileInfo& key, GFParsedStream& out) = 0;
    virtual void Add(const GRef<const GFFileInfo>& key, const GFParsedStream& stream) = 0;
    virtual void Clear() = 0;
};

// Keeps every stream that someone besides the cache holds (active), and of
// the streams that only the cache holds (idle) the ten used last.
//
// Safe on any thread: one lock guards both tables. Streams are parsed
// outside it, so two threads may parse one file at once; the later Add wins.
class GFCachePSMFDefault : public GFCachePSMF {
public:
    static constexpr int32_t kIdleLimit = 10;

    GFCachePSMFDefault();
    ~GFCachePSMFDefault() override;

    // Found idle, the entry becomes active again; either way its use stamp
    // is renewed.
    bool Find(const GFFileInfo& key, GFParsedStream& out) override;
    // First moves the active entries that only the cache holds to the idle
    // table and drops the oldest idle ones beyond ten, then stores the stream
    // as active (replacing the stream of an active key).
    void Add(const GRef<const GFFileInfo>& key, const GFParsedStream& stream) override;
    // Forgets everything; the next stamp is 0.
    void Clear() override;

    int32_t GetActiveCount() const;
    int32_t GetIdleCount() const;
    bool IsIdle(const GFFileInfo& key) const;

private:
    struct Tables;
    std::unique_ptr<Tables> tables;
};
