#pragma once

#include <cstdint>
#include <istream>
#include <set>
#include <string>

#include "certification/kp2/KP2PrivateDataReaderWriter.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GAFilter;
template <class T>
class GArray;

// The private data of the version-2 certification data in a PDF document:
// one stream per key in the catalog's KP2 / PrivateData dictionary, encoded
// with the chain KP2 / PrivateDataFilter names. Every operation looks the
// dictionaries up again, so it sees the document as it stands; writes reach
// the file with the next save. Used on the thread that works on the document.
//
// The document's bytes are outside input: a value is decoded only up to
// kMaxValueBytes, and all values read through one object together only up
// to the same cap. Above it Read throws GASimpleException 40290 and leaves
// its output as it was.
class GpwPrivateDataReaderWriter : public KP2::PrivateDataReaderWriter {
public:
    static constexpr int64_t kMaxValueBytes = 64 * 1024 * 1024;

    // Takes the filter from the document's PrivateDataFilter.
    explicit GpwPrivateDataReaderWriter(const GADoc& doc);

    // The filter of new streams: a name, an array of names, or null.
    const GAObject& GetFilter() const { return filter; }
    // Kept as a direct copy in the scratch document.
    void SetFilter(const GAObject& value);
    // The filters of the filter for a new stream of the document; returns
    // the chain as the document's array (or the null object).
    GAObject MakeFilters(GArray<GAFilter>& filters) const;

    void Read(const std::string& key, std::string& data) override;
    void Write(const std::string& key, const std::string& data) override;
    // Reads the stream to its end during the call. A failure while the
    // filters or the stream are made leaves the dictionaries as they were.
    void Write(const std::string& key, std::istream& data) override;
    // Removes PrivateData when it is left empty, then KP2 when that is.
    void Remove(const std::string& key) override;
    std::set<std::string> GetKeys() override;

private:
    GADict GetKP2Dict(bool create);
    GADict GetPrivateDataDict(bool create);
    void RemoveEmptyDicts();

    GADoc doc;
    GAObject filter;
    int64_t bytesRead = 0;
};
