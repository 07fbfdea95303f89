#pragma once

class GAArray;
class GABool;
class GADict;
class GADoc;
class GAName;
class GANull;
class GANumber;
class GAObject;
class GAStream;
class GAString;

// Decides whether two objects are equivalent: each object hands itself, as
// its typed handle, to the comparison of its own kind.
class GAEquivalenceStrategy {
public:
    virtual ~GAEquivalenceStrategy();
    virtual bool IsEquivalentArray(const GAArray& first, const GAObject& second) = 0;
    virtual bool IsEquivalentBool(const GABool& first, const GAObject& second) = 0;
    virtual bool IsEquivalentDict(const GADict& first, const GAObject& second) = 0;
    virtual bool IsEquivalentDoc(const GADoc& first, const GAObject& second) = 0;
    virtual bool IsEquivalentName(const GAName& first, const GAObject& second) = 0;
    virtual bool IsEquivalentNull(const GANull& first, const GAObject& second) = 0;
    virtual bool IsEquivalentNumber(const GANumber& first, const GAObject& second) = 0;
    virtual bool IsEquivalentStream(const GAStream& first, const GAObject& second) = 0;
    virtual bool IsEquivalentString(const GAString& first, const GAObject& second) = 0;
};
