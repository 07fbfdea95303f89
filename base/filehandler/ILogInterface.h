#pragma once

#include <QString>
#include <cstddef>
#include <new>

#include "base/core/VandrelExport.h"

namespace Orvanta {

// The logger of the Qt-side framework. One object may be installed as the
// process-wide logger; objects made with listening set also receive every
// message while they live.
//
// A listener made with listening set never hears another thread while it is
// half made or half destroyed: it joins in its constructor but is taken in
// only when the thread that made it next calls one of the logging functions
// below (its constructors have all returned by then); what other threads log
// before that is kept (up to 1024 messages) and handed over at that call, on
// that thread. It leaves before any of its destructors runs when it is
// deleted with delete; one that is not (on the stack, a member) calls
// stopListening first in the destructor of its most derived class.
class VANDREL_EXPORT ILogInterface {
public:
    enum Severity : int {
        Assert = -2,
        Debug = -1,
        Information = 1,
        Warning = 2,
        Error = 3,
    };

    explicit ILogInterface(bool listening);
    virtual ~ILogInterface();
    // delete leaves the listener set before the destructors run. The plain
    // new and delete are its pair (the latter for a constructor that throws).
    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;
    static void operator delete(ILogInterface* listener, std::destroying_delete_t);
    ILogInterface(const ILogInterface&) = delete;
    ILogInterface& operator=(const ILogInterface&) = delete;

    virtual void log(Severity severity, const QString& message, const QString& source) = 0;

    static ILogInterface* globalLogger();
    // Deletes the installed logger unless it is the given one; the framework
    // owns the new one.
    static void setGlobalLogger(ILogInterface* logger);
    static void resetGlobalLogger();

protected:
    // For listeners made with listening false: startListening last in the
    // constructor of the most derived class takes the object in at once, and
    // stopListening first in its destructor takes it out (the base destructor
    // calls it too).
    void startListening();
    void stopListening();

private:
    bool listening;
};

void logWithSeverity(ILogInterface::Severity severity, const QString& message, const QString& source);
void logAssert(const QString& message, const QString& source);
void logDebug(const QString& message, const QString& source);
void logError(const QString& message, const QString& source);

}  // namespace Orvanta
