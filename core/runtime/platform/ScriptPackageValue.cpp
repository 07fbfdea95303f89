#include "core/runtime/platform/ScriptPackageValue.h"

#include <QMutex>

namespace {

struct Slot {
    QMutex lock;
    QString value;
};

Slot& TheSlot() {
    static Slot slot;
    return slot;
}

}  // namespace

void PrepareScriptPackageValue() {
    // Makes the slot before other threads may read it; a value the host set
    // earlier stays.
    TheSlot();
}

void SetScriptPackageValue(const QString& value) {
    Slot& slot = TheSlot();
    QMutexLocker hold(&slot.lock);
    slot.value = value;
}

QString ScriptPackageValue() {
    Slot& slot = TheSlot();
    QMutexLocker hold(&slot.lock);
    return slot.value;
}
