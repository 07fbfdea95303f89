#pragma once

#include "base/core/GArray.h"
#include "base/core/GString.h"

// The account and the machine the process runs on, as certification
// sessions record them: the login name of the real user, the host name and
// the address of the first built-in Ethernet interface
// ("xx:xx:xx:xx:xx:xx"). Asked of the system on the first Get after start
// or Release, never before, and written nowhere by this class. A value that
// cannot be had is empty. Initialize, Get and Release come from one thread
// at a time; the record is only read afterwards.
class GpwHostIdentity {
public:
    GString logonName;
    GString networkName;
    GString macAddress;

    // Where the three values come from; tests give their own.
    struct Source {
        bool (*loginName)(GString& name);
        bool (*hostName)(GString& name);
        bool (*macAddresses)(GArray<GString>& addresses);
    };

    // The start step: nothing, the record is built on demand.
    static void Initialize();
    // The record, built on the first call; never null, valid until Release.
    static const GpwHostIdentity* Get();
    // Forgets the record; the next Get asks the system again.
    static void Release();
    // The source of the next record built; null for the platform's.
    static void SetSource(const Source* source);
};
