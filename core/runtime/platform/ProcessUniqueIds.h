#pragma once

#include <QList>
#include <QString>
#include <vector>

struct PProcessRecord;

// The unique id of a process record, "<start seconds>_<id>"; empty for a
// record without a start time.
QString ProcessUniqueId(const PProcessRecord& record);
// The ids of the records in their order; records without a start time are
// left out, the others still count.
QList<QString> ProcessUniqueIds(const std::vector<PProcessRecord>& records);
