#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "pdf/objects/GADoc.h"

class GOInteractiveFormManager;

// The process-wide cache that turns PDF objects into graphics-layer objects.
// The engine's start makes it and its stop deletes it.
class GOObjectFactory {
public:
    GOObjectFactory();
    virtual ~GOObjectFactory();
    GOObjectFactory(const GOObjectFactory&) = delete;
    GOObjectFactory& operator=(const GOObjectFactory&) = delete;

    // Drops every cached object of doc.
    virtual void ReleaseDocument(const GADoc& doc);

    // The form of doc, made on first use and kept until doc is released
    // (the cache takes a lock; the form is used by one thread at a time).
    GOInteractiveFormManager* GetInteractiveFormManager(const GADoc& doc);

    // Null while the engine is stopped.
    static GOObjectFactory* GetInstance();
    // Deletes the factory held before.
    static void SetInstance(GOObjectFactory* factory);

private:
    std::mutex lock;
    std::unordered_map<const GADocImp*, std::unique_ptr<GOInteractiveFormManager>> forms;
};
