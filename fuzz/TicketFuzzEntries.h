#pragma once

// The body of the job ticket fuzz target, shared with the test that replays
// its seeds. Answers false when an invariant breaks.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "SmallStack.h"
#include "core/jobs/IJT.h"
#include "core/runtime/logging/ProblemJobInfo.h"
#include "core/xml/JobTicketData.h"
#include "core/xml/SDocument.h"

namespace vandrelfuzz {

struct TicketRun {
    QString path;
    bool ok = true;
};

// Upgrades an old ticket: the result is the record's flag, a move always
// changes the document, an upgraded ticket's own version attribute is "4"
// and, when that is the attribute the ticket reads (not one of another
// namespace under the same name), a second pass finds nothing.
inline void UpgradeTicket(MXCore::IJT& ticket, TicketRun& run) {
    SElement root = ticket.document().documentElement();
    const QString name = QStringLiteral("IJTVersion");
    const QString before = root.attribute(name);
    JobTicketData data;
    bool changed = false;
    const bool moved = ticket.removeObsoleteData(data, changed);
    if (moved != data.modified || (moved && !changed)) run.ok = false;
    if (!changed) {
        if (root.attribute(name) != before) run.ok = false;
        return;
    }
    if (ticket.document().evalToString(QStringLiteral("string(/*/@IJTVersion)")) != QStringLiteral("4"))
        run.ok = false;
    if (root.attribute(name) != QStringLiteral("4")) return;
    JobTicketData again;
    bool changedAgain = false;
    if (ticket.removeObsoleteData(again, changedAgain) || changedAgain || again.modified) run.ok = false;
}

// Loads the file as a ticket and uses what a host reads of it.
inline void* UseTicketFile(void* argument) {
    auto* run = static_cast<TicketRun*>(argument);
    MXCore::IJT ticket;
    if (!ticket.load(run->path, false)) return nullptr;
    ticket.getState();
    const QString active = ticket.getActiveFileName();
    const QString id = ticket.getJobId();
    if (!id.isEmpty() && id.size() != 5) run->ok = false;
    ticket.getActiveFileNameTime();
    ticket.getFamilyID();
    ticket.getFileName();
    MXCore::ProblemJobDetails details;
    ticket.getProblemJobDetails(details);
    std::unique_ptr<MXCore::IJT> copy(ticket.duplicate());
    // The copy holds the root element and everything below it.
    const QString all = QStringLiteral("count(/*/descendant-or-self::node() | /*/descendant-or-self::*/@*)");
    if (copy->document().evalToNumber(all) != ticket.document().evalToNumber(all)) run->ok = false;
    // The copy, still as loaded, is upgraded as a host does after opening.
    UpgradeTicket(*copy, *run);
    if (!active.isEmpty()) ticket.updatePath(active, QStringLiteral("/moved"));
    ticket.setProblemJobDetails(details);
    // Master data, actions and occurrences as a host reads them.
    ticket.getPriority();
    ticket.getArrivalStamp();
    ticket.getOutputFileCount();
    QString name;
    ticket.getTimeStamp(name);
    ticket.getElementTime(ticket.getActiveElementId());
    ticket.failedOnce();
    ticket.getActiveActionThreadPriority();
    for (MXCore::IJTAction& action : ticket.getActionList()) action.checkTimeOut(30);
    ticket.getLastActionStatus();
    ticket.removeLastActionIfInvalid();
    const QList<MXCore::OccurrenceFullInfo> occurrences = ticket.getOccurrenceList(QString());
    ticket.getMostRecentOccurrence(QString());
    // The 16-value form carries every record unchanged.
    for (const MXCore::OccurrenceFullInfo& occurrence : occurrences) {
        QVariantList values = occurrence.serialize();
        MXCore::OccurrenceFullInfo back;
        if (!back.deserialize(values) || !values.isEmpty() || back.serialize() != occurrence.serialize())
            run->ok = false;
    }
    if (ticket.takeLastOccurrence().type != (occurrences.isEmpty() ? QString() : occurrences.last().type))
        run->ok = false;
    ticket.document().getContent();
    return nullptr;
}

inline bool FuzzTicketOpen(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    if (!dir.isValid()) return false;
    // Lookups never leave the tickets folder, whatever the name.
    MXCore::IJT::setDir(dir.filePath("tickets"));
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size < 16 ? size : 16));
    const QString resolved = MXCore::IJT::getIJTPath(name);
    if (!resolved.isEmpty() && !resolved.startsWith(dir.filePath("tickets") + "/")) return false;

    TicketRun run{dir.filePath("fuzz.ijt")};
    {
        QFile file(run.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    if (!RunOnSmallStack(UseTicketFile, &run)) return false;
    return run.ok;
}

}  // namespace vandrelfuzz
