#pragma once

#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

class ILogInterface;

// Makes the fonts that travel with a job available while it is processed:
// copies every font file of the job into the sub-folder "Orvanta" of a fonts
// folder, and removes that folder again. Holds at most one such folder. All
// file work goes through the process-wide file handler.
class VANDREL_EXPORT FontsActivator {
public:
    static constexpr const char* kFolderName = "Orvanta";

    // With cleanUp set, destruction removes the active folder.
    explicit FontsActivator(bool cleanUp = true);
    ~FontsActivator();
    FontsActivator(const FontsActivator&) = delete;
    FontsActivator& operator=(const FontsActivator&) = delete;

    // Removes the folder active before, then copies the job's fonts; a job
    // without fonts leaves none active. Failures are reported to the logger
    // (when given); a font that cannot be copied is left out. The flag has no
    // effect.
    void activateFonts(const QString& jobPath, const QString& fontsFolder, bool flag, ILogInterface* logger);
    // Forgets the active folder; removes it from the disk when remove is set.
    void deactivateFonts(bool remove);

    // The absolute path of the active folder; empty when none is.
    const QString& activeFolder() const { return active; }

private:
    QString active;
    bool cleanUp;
};

}  // namespace MXCore
