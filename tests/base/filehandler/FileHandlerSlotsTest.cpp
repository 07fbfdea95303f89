#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "base/filehandler/FileHandler.h"

namespace {

using Orvanta::FileHandler;

// The slot of a virtual member function under the Itanium C++ ABI: the
// pointer holds 1 + the byte offset of its entry in the virtual table.
template <class F>
long SlotOf(F member) {
    struct Raw {
        uintptr_t ptr;
        ptrdiff_t adjust;
    } raw;
    static_assert(sizeof(member) == sizeof(raw));
    std::memcpy(&raw, &member, sizeof raw);
    if ((raw.ptr & 1) == 0) return -1;  // not virtual
    return static_cast<long>((raw.ptr - 1) / sizeof(void*));
}

// Hosts override by position, so every operation must keep its slot: the
// two destructor entries first, then the operations in their fixed order.
TEST(FileHandlerSlotsTest, VirtualOperationsKeepTheirSlots) {
    using S = QString;
    const long positions[] = {
        SlotOf(static_cast<bool (FileHandler::*)(const S&, const S&, S&, S&, void*, const S&)>(
            &FileHandler::copy)),
        SlotOf(static_cast<bool (FileHandler::*)(const S&, const S&, void*, const S&)>(&FileHandler::copy)),
        SlotOf(static_cast<bool (FileHandler::*)(const S&, const S&, void*)>(&FileHandler::renameAddPrefix)),
        SlotOf(static_cast<bool (FileHandler::*)(const S&, const QFileInfo&, void*)>(
            &FileHandler::renameAddPrefix)),
        SlotOf(&FileHandler::remove),
        SlotOf(&FileHandler::removeAppleDoubleFile),
        SlotOf(static_cast<bool (FileHandler::*)(const S&, const S&, S&, S&, bool, void*, bool, const S&)>(
            &FileHandler::rename)),
        SlotOf(static_cast<bool (FileHandler::*)(const S&, const S&, bool, void*, bool, const S&)>(
            &FileHandler::rename)),
        SlotOf(&FileHandler::removeFile),
        SlotOf(&FileHandler::removeFolder),
        SlotOf(static_cast<bool (FileHandler::*)(const S&)>(&FileHandler::cleanupFolder)),
        SlotOf(static_cast<bool (FileHandler::*)(const S&, const QRegularExpression&)>(
            &FileHandler::cleanupFolder)),
        SlotOf(&FileHandler::readFile),
        SlotOf(&FileHandler::renamePosix),
        SlotOf(&FileHandler::countItems),
        SlotOf(&FileHandler::isTreeWritable),
        SlotOf(&FileHandler::countFilesRecursive),
        SlotOf(&FileHandler::listFiles),
        SlotOf(&FileHandler::countEntries),
        SlotOf(&FileHandler::getFreeSpace),
        SlotOf(&FileHandler::getTotalSize),
        SlotOf(&FileHandler::getAppleDoubleFileSize),
        SlotOf(&FileHandler::makeTempFolderFor),
        SlotOf(&FileHandler::setDefaultContext),
        SlotOf(&FileHandler::makeUniquePath),
        SlotOf(&FileHandler::findEntry),
        SlotOf(&FileHandler::findEntryByRegExp),
        SlotOf(&FileHandler::findEntriesByRegExp),
        SlotOf(&FileHandler::findFile),
        SlotOf(&FileHandler::cleanPath),
        SlotOf(&FileHandler::formatSize),
        SlotOf(&FileHandler::isOnSameVolume),
        SlotOf(&FileHandler::setPermissionsRecursive),
        SlotOf(&FileHandler::getRealSuffix),
        SlotOf(&FileHandler::applyDefaultContext),
        SlotOf(&FileHandler::copyFile),
        SlotOf(&FileHandler::copyFolder),
        SlotOf(&FileHandler::renameFile),
        SlotOf(&FileHandler::renameFolder),
        SlotOf(&FileHandler::getUniqueName),
        SlotOf(&FileHandler::prepareFileDestination),
        SlotOf(&FileHandler::prepareFolderDestination),
        SlotOf(&FileHandler::beforeFolderChange),
        SlotOf(&FileHandler::afterFolderChange),
        SlotOf(&FileHandler::mapListedName),
        SlotOf(&FileHandler::LogAssert),
        SlotOf(&FileHandler::LogDebug),
        SlotOf(&FileHandler::LogError),
    };
    ASSERT_EQ(std::size(positions), 48u);
    for (size_t i = 0; i < std::size(positions); ++i)
        EXPECT_EQ(positions[i], static_cast<long>(i) + 2) << "operation " << i;
}

}  // namespace
