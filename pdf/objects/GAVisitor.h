#pragma once

#include <cstdint>

#include "base/core/GArray.h"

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
class GBuffer;
class GName;

// Receives what a walk of an object graph meets (see GAProcessingStrategy).
// The typed reports pass the object on to VisitObject by default, so a visitor
// that wants every object overrides VisitObject alone.
class GAVisitor {
public:
    GAVisitor() = default;
    virtual ~GAVisitor();

    virtual void VisitObject(const GAObject& object);
    virtual void VisitNull(const GANull& object);
    virtual void VisitBool(const GABool& object);
    virtual void VisitNumber(const GANumber& object);
    virtual void VisitName(const GAName& object);
    virtual void VisitString(const GAString& object);
    virtual void BeginArray(const GAArray& array);
    virtual void BeginDict(const GADict& dict);
    virtual void BeginStream(const GAStream& stream);
    virtual void BeginDoc(const GADoc& doc);
    // The key of the entry, or the index of the element, about to be walked.
    virtual void VisitKey(const GName& key);
    virtual void ArrayIndex(int32_t index);
    virtual void EndArray(const GAArray& array);
    virtual void EndDict(const GADict& dict);
    virtual void EndStream(const GAStream& stream);
    virtual void EndDoc(const GADoc& doc);
};

// Hands every report to each visitor of a list, in list order, so one walk
// serves them all. The visitors are not owned and must outlive the block.
class GAVisitorBlock : public GAVisitor {
public:
    explicit GAVisitorBlock(const GArray<GAVisitor*>& visitors);
    ~GAVisitorBlock() override;

    void VisitObject(const GAObject& object) override;
    void VisitNull(const GANull& object) override;
    void VisitBool(const GABool& object) override;
    void VisitNumber(const GANumber& object) override;
    void VisitName(const GAName& object) override;
    void VisitString(const GAString& object) override;
    void BeginArray(const GAArray& array) override;
    void BeginDict(const GADict& dict) override;
    void BeginStream(const GAStream& stream) override;
    void BeginDoc(const GADoc& doc) override;
    void VisitKey(const GName& key) override;
    void ArrayIndex(int32_t index) override;
    void EndArray(const GAArray& array) override;
    void EndDict(const GADict& dict) override;
    void EndStream(const GAStream& stream) override;
    void EndDoc(const GADoc& doc) override;

private:
    GArray<GAVisitor*> visitors;
};

// Prints what it is told in PDF syntax, appending to a caller's buffer
// (never clearing it): objects by value in the inline layout of
// GAObjectWriter (a line feed after each value), streams and documents as
// nothing of their own.
class GAInlineGenerator : public GAVisitor {
public:
    explicit GAInlineGenerator(GBuffer& output);
    ~GAInlineGenerator() override;

    void VisitNull(const GANull& object) override;
    void VisitBool(const GABool& object) override;
    void VisitNumber(const GANumber& object) override;
    void VisitName(const GAName& object) override;
    void VisitString(const GAString& object) override;
    void BeginArray(const GAArray& array) override;
    void EndArray(const GAArray& array) override;
    void BeginDict(const GADict& dict) override;
    void VisitKey(const GName& key) override;
    void EndDict(const GADict& dict) override;

private:
    GBuffer* output;
};
