#pragma once

class GADoc;

// The process-wide cache that turns PDF objects into graphics-layer objects.
// The engine's start makes it and its stop deletes it.
class GOObjectFactory {
public:
    GOObjectFactory() = default;
    virtual ~GOObjectFactory();
    GOObjectFactory(const GOObjectFactory&) = delete;
    GOObjectFactory& operator=(const GOObjectFactory&) = delete;

    // Drops every cached object of doc.
    virtual void ReleaseDocument(const GADoc& doc);

    // Null while the engine is stopped.
    static GOObjectFactory* GetInstance();
    // Deletes the factory held before.
    static void SetInstance(GOObjectFactory* factory);
};
