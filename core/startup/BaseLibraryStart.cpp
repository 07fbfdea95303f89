#include "core/startup/BaseLibraryStart.h"

#include "base/core/GException.h"
#include "base/filehandler/GQt.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "base/platform/PMacFileSystemImp.h"
#include "base/startup/GBaseLib.h"

namespace {

const QString kSuffix = QStringLiteral("Vandrel");

}  // namespace

QString PrivateTempFolderName(const QString& name) { return name.isEmpty() ? QString() : name + kSuffix; }

bool StartBaseLibraryWithTempFolder(const QString& name) {
    if (!GBaseLib::Initialize()) return false;
    if (name.isEmpty()) return true;
    try {
        GPathName folder = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
        // Throws for an absolute name, which cannot be appended.
        folder.Append(GQt::ToGPathName(name, true));
        // The name is predictable: an existing item there is taken only when
        // it is this user's private folder, else this throws.
        PMacFileSystemImp::CreatePrivateFolder(folder);
        if (GFileSystem::FolderExists(folder))
            GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, folder);
        return true;
    } catch (const GException&) {
        return false;
    }
}
