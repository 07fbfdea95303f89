#include "core/jobs/TempFlow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/flow/Flow.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/runtime/services/BaseFileHandler.h"

namespace MXCore {

namespace {

GMaybeOwned<const Flow> Held(const Flow* flow, bool owns) {
    if (owns) return GMaybeOwned<const Flow>(std::unique_ptr<const Flow>(flow));
    return flow ? GMaybeOwned<const Flow>(*flow) : GMaybeOwned<const Flow>();
}

// The name must stay one entry of the temporary folder.
bool IsPlainName(const QString& name) { return !name.contains(u'/') && !name.contains(QChar(0)); }

}  // namespace

TempFlow::TempFlow(const Flow* flow, bool ownsFlow) : mFlow(Held(flow, ownsFlow)) {}

TempFlow::~TempFlow() = default;

const Flow* TempFlow::getFlow() const { return mFlow.Get(); }

SavedTempFlow::SavedTempFlow(const Flow* flow) : TempFlow(flow, false) {}

SavedTempFlow::SavedTempFlow(const QString& flowXml) : TempFlow(Flow::openFromString(flowXml), true) {}

SavedTempFlow::~SavedTempFlow() {
    if (mXmlFilePath.isEmpty() || !QFileInfo::exists(mXmlFilePath)) return;
    if (BaseFileHandler* handler = BaseFileHandler::GetInstance()) {
        handler->remove(mXmlFilePath);
    } else {
        // The handler is gone at process exit; the file must go all the same.
        QFile::remove(mXmlFilePath);
    }
}

QString SavedTempFlow::getXmlFilePath() const {
    const Flow* flow = getFlow();
    if (!flow) return QString();
    std::lock_guard<std::mutex> hold(mMutex);
    if (mXmlFilePath.isEmpty()) {
        // One pass over both, so that a "%" in the id stays as it is.
        const QString base = QStringLiteral("Temp%2Flow_%1").arg(flow->getId(), getOwnerName());
        if (!IsPlainName(base)) {
            _log_assert(QStringLiteral("The flow id cannot be part of a file name: ") + flow->getId(),
                        QStringLiteral("getXmlFilePath"));
            return QString();
        }
        // Qt names no folder when TMPDIR does not lead to one; the current
        // folder is no place for the file.
        const QString folder = QDir::tempPath();
        BaseFileHandler* handler = BaseFileHandler::GetInstance();
        if (handler && !folder.isEmpty()) mXmlFilePath = handler->makeUniquePath(base, folder);
        // saveCopy creates the file exclusively: a name taken since it was
        // drawn fails here, and the next call draws another.
        if (!mXmlFilePath.isEmpty() && !flow->saveCopy(mXmlFilePath)) mXmlFilePath.clear();
    }
    return mXmlFilePath;
}

QString SavedTempFlow::getOwnerName() const { return QStringLiteral("Server"); }

}  // namespace MXCore
