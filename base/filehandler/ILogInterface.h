#pragma once

#include <QString>

#include "base/core/VandrelExport.h"

namespace Orvanta {

// The logger of the Qt-side framework. One object may be installed as the
// process-wide logger; objects made with listening set also receive every
// message while they live.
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
    ILogInterface(const ILogInterface&) = delete;
    ILogInterface& operator=(const ILogInterface&) = delete;

    virtual void log(Severity severity, const QString& message, const QString& source) = 0;

    static ILogInterface* globalLogger();
    // Deletes the installed logger unless it is the given one; the framework
    // owns the new one.
    static void setGlobalLogger(ILogInterface* logger);
    static void resetGlobalLogger();

protected:
    // A listening object joins the set in this base constructor, before its
    // own constructor has run, and leaves it in this base destructor, after
    // its own destructor has run; a message from another thread in between
    // would reach a half-made object. Listeners made while other threads log
    // therefore pass false and call startListening last in the constructor of
    // the most derived class, and every listener calls stopListening first in
    // the destructor of its most derived class (the base destructor calls it
    // too).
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
