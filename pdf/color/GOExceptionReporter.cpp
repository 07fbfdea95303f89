#include "pdf/color/GOExceptionReporter.h"

#include <atomic>

namespace {

// Left to the process's end: nothing deletes the last reporter.
std::atomic<GOExceptionReporter*> slot{nullptr};

}  // namespace

GOExceptionReporter::~GOExceptionReporter() = default;

GOExceptionReporter* GOExceptionReporter::Get() { return slot.load(std::memory_order_acquire); }

void GOExceptionReporter::Set(std::unique_ptr<GOExceptionReporter> reporter) {
    if (reporter && reporter.get() == Get()) {
        // Already the slot's own.
        (void)reporter.release();
        return;
    }
    std::unique_ptr<GOExceptionReporter> before(slot.exchange(reporter.release(), std::memory_order_acq_rel));
}
