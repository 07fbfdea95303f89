#pragma once

#include <cstdint>

// The version-dependent conventions a document follows when the engine writes
// into it or saves it. A plain record, copied by value.
class GADocWritePolicies {
public:
    // Text strings: 0 PDFDocEncoding, else UTF-16BE after FE FF; 1 ASCII,
    // else UTF-8 after EF BB BF; 2 as 0 in a document of major version 1,
    // as 1 otherwise.
    int32_t GetTextEncoding() const { return textEncoding; }
    void SetTextEncoding(int32_t value) { textEncoding = value; }
    // Read by the content generator (0 to 4; 3 decides by version).
    int32_t GetContentPolicy() const { return contentPolicy; }
    void SetContentPolicy(int32_t value) { contentPolicy = value; }
    // How a save updates or strips the Info dictionary (0 to 3; 3 decides by version).
    int32_t GetInfoPolicy() const { return infoPolicy; }
    void SetInfoPolicy(int32_t value) { infoPolicy = value; }
    // ProcSet entries: 0 ensure, 1 remove, 2 by version, 3 leave as is.
    int32_t GetProcSetPolicy() const { return procSetPolicy; }
    void SetProcSetPolicy(int32_t value) { procSetPolicy = value; }
    // Kept and copied; nothing reads it.
    int32_t GetReservedPolicy() const { return reservedPolicy; }
    void SetReservedPolicy(int32_t value) { reservedPolicy = value; }
    // 1: every version change rewrites the header; otherwise only when the
    // catalog has no Version or the version goes down.
    int32_t GetVersionPolicy() const { return versionPolicy; }
    void SetVersionPolicy(int32_t value) { versionPolicy = value; }

    bool operator==(const GADocWritePolicies&) const = default;

private:
    int32_t textEncoding = 0;
    int32_t contentPolicy = 0;
    int32_t infoPolicy = 0;
    int32_t procSetPolicy = 0;
    int32_t reservedPolicy = 3;
    int32_t versionPolicy = 0;
};
