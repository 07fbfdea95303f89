#pragma once

#include <cstdint>

class GString;
class GPathName;

// What the support information asks the platform about the machine. The
// platform start installs the process-wide instance.
class GSystemInfo {
public:
    // Appends lines about the kernel version and the processors.
    virtual void AppendHardwareInfo(GString& text) const = 0;
    // Appends "SystemVersion: " and the operating-system version.
    virtual void AppendSystemVersion(GString& text) const = 0;
    // Appends platform-specific lines, if any.
    virtual void AppendExtraInfo(GString& text) const = 0;
    // The named library inside the folder when it exists, else an empty path.
    virtual GPathName FindLibrary(const GPathName& folder, const GString& name) const = 0;
    virtual GString GetFileVersion(const GPathName& file) const = 0;
    // Installed memory in bytes.
    virtual uint64_t GetPhysicalMemory() const = 0;
    // Number of physical processors.
    virtual int32_t GetProcessorCount() const = 0;
    virtual ~GSystemInfo();

    // Installs the process-wide instance and deletes the one installed
    // before; installing the installed one again changes nothing.
    static void SetInstance(GSystemInfo* info);
    static GSystemInfo* GetInstance();
};
