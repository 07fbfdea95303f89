#include "base/io/GFileSystemIterator.h"

#include "base/io/GPathName.h"

GFileSystemIterator::GFileSystemIterator() = default;

GFileSystemIterator::GFileSystemIterator(const GPathName& folder, int32_t returnMask, int32_t descentMask) {
    if (!Start(folder, returnMask, descentMask)) return;
    current = std::make_unique<GPathName>();
    Next();
}

GFileSystemIterator::~GFileSystemIterator() {
    current.reset();
    End();
}

void GFileSystemIterator::Next() {
    if (!current) return;
    if (!PMacFileSystemIteratorImp::Next(*current)) {
        current.reset();
        End();
    }
}

bool GFileSystemIterator::IsNotEqual(const GFileSystemIterator& other) const {
    if (!current || !other.current) return current.get() != other.current.get();
    return !current->IsEqual(*other.current) || GetState() != other.GetState();
}

const GFileSystemIterator& GFileSystemIterator::GetEnd() {
    static const GFileSystemIterator end;
    return end;
}
