#include "base/io/GFileSystemIterator.h"

#include "base/io/GPathName.h"

GFileSystemIterator::GFileSystemIterator() : current(nullptr) {}

GFileSystemIterator::GFileSystemIterator(const GPathName& folder, int32_t returnMask, int32_t descentMask)
    : current(nullptr) {
    if (!Start(folder, returnMask, descentMask)) return;
    current = new GPathName;
    Next();
}

GFileSystemIterator::~GFileSystemIterator() {
    delete current;
    End();
}

void GFileSystemIterator::Next() {
    if (!current) return;
    if (!PMacFileSystemIteratorImp::Next(*current)) {
        delete current;
        current = nullptr;
        End();
    }
}

bool GFileSystemIterator::IsNotEqual(const GFileSystemIterator& other) const {
    if (!current || !other.current) return current != other.current;
    return !current->IsEqual(*other.current) || GetState() != other.GetState();
}

const GFileSystemIterator& GFileSystemIterator::GetEnd() {
    static const GFileSystemIterator end;
    return end;
}
