#pragma once

#include <memory>
#include <vector>

#include "base/core/GName.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAStream.h"

// The entries of a dictionary: of a document through its factory, of a
// loose one directly.
std::unique_ptr<GADictIteratorImp> GAIterateDict(const GADict& dict);
// The same with the values as a file-backed dictionary stores them: a
// reference comes as the reference, its target not read.
std::unique_ptr<GADictIteratorImp> GAIterateStoredDict(const GADict& dict);
// The entries in the order their keys came in, as the file writer puts
// them; stored as for GAIterateStoredDict.
std::unique_ptr<GADictIteratorImp> GAIterateDictInOrder(const GADict& dict, bool stored);
// The array's element as stored (see GAIterateStoredDict).
GAObject GAStoredArrayItem(const GAArray& array, int32_t index);

// One open container of GAWalkValue.
struct GAValueWalkFrame {
    GAObject container;
    std::unique_ptr<GADictIteratorImp> entries;  // dictionaries
    int32_t index = 0;                           // arrays
    const GName* skip = nullptr;                 // a key the walk passes over
};

// Walks one value depth first with a stack of its own, so that deep nesting
// costs heap, not thread stack, and tells the receiver what it meets:
//   Reference(item)    an item that names another object: a stored reference,
//                      or an indirect object below the top (not entered);
//   Scalar(item)       any other item that is not a container (an empty
//                      handle included);
//   Open(isDict)       an array or a dictionary (a stream's) is entered;
//   Key(key)           the key of the entry walked next;
//   Close(isDict, skipped)  the container is done; skipped tells that a
//                      key was passed over in it.
// top: the value is the object itself, which being indirect does not make a
// reference. skip: a key of the value's own dictionary the walk leaves out.
// stored: references in file-backed containers are reported as they are
// stored, their targets not read (one to no object is still a reference).
// inOrder: dictionaries are walked in the order their keys came in (the
// writer's order) instead of slot order.
template <class Receiver>
void GAWalkValue(const GAObject& value, bool top, const GName* skip, Receiver& receiver, bool stored = false,
                 bool inOrder = false) {
    std::vector<GAValueWalkFrame> stack;
    auto enter = [&](const GAObject& item, bool isTop, const GName* skipKey) {
        if (!item.IsValid()) {
            receiver.Scalar(item);
            return;
        }
        const GAObjectType type = item.GetType();
        if (type == kGAReferenceType || (!isTop && item.IsIndirect())) {
            receiver.Reference(item);
            return;
        }
        GAValueWalkFrame frame;
        if (type == kGAArrayType) {
            frame.container = item;
            receiver.Open(false);
        } else if (type == kGADictType || type == kGAStreamType) {
            frame.container = type == kGAStreamType ? GAObject(GAStream(item).GetDict()) : item;
            const GADict dict(frame.container);
            frame.entries = inOrder  ? GAIterateDictInOrder(dict, stored)
                            : stored ? GAIterateStoredDict(dict)
                                     : GAIterateDict(dict);
            frame.skip = skipKey;
            receiver.Open(true);
        } else {
            receiver.Scalar(item);
            return;
        }
        stack.push_back(std::move(frame));
    };
    enter(value, top, skip);
    GName key;
    GAObject item;
    while (!stack.empty()) {
        GAValueWalkFrame& frame = stack.back();
        if (!frame.entries) {
            GAArray array(frame.container);
            if (frame.index < array.GetCount()) {
                item = stored ? GAStoredArrayItem(array, frame.index++) : array.Get(frame.index++);
                enter(item, false, nullptr);
                continue;
            }
            stack.pop_back();
            receiver.Close(false, false);
            continue;
        }
        if (frame.entries->Next(key, item)) {
            if (frame.skip && key == *frame.skip) continue;
            receiver.Key(key);
            enter(item, false, nullptr);
            continue;
        }
        const bool skipped = frame.skip != nullptr;
        stack.pop_back();
        receiver.Close(true, skipped);
    }
}
