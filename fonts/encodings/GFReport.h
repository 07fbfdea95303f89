#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/io/GLocalizedString.h"

// Collects the problems of a font operation that goes on after a problem
// (CFF reading, checking, converting and writing; subsetting): errors make
// the step fail, warnings never stop anything. A report belongs to one
// thread.
class GFReport {
public:
    GFReport();
    virtual ~GFReport();
    GFReport(const GFReport&) = delete;
    GFReport& operator=(const GFReport&) = delete;

    virtual void Clear();
    virtual void AddError(const GLocalizedString& message);
    virtual void AddWarning(const GLocalizedString& message);

    void AddErrorCode(int32_t code);
    void AddWarningCode(int32_t code);
    // Adds the other report's errors through AddError, then its warnings
    // through AddWarning, each in order; the other keeps them.
    void AddReport(const GFReport& other);

    bool HasErrors() const { return !errors.IsEmpty(); }
    bool HasWarnings() const { return !warnings.IsEmpty(); }
    const GArray<GLocalizedString>& GetErrors() const { return errors; }
    const GArray<GLocalizedString>& GetWarnings() const { return warnings; }

private:
    GArray<GLocalizedString> errors;
    GArray<GLocalizedString> warnings;
};

// Forwards everything to the report installed (not owned), and drops it
// without one; it keeps nothing itself.
class GFReportAdapter : public GFReport {
public:
    explicit GFReportAdapter(GFReport* report = nullptr);
    ~GFReportAdapter() override;

    void Clear() override;
    void AddError(const GLocalizedString& message) override;
    void AddWarning(const GLocalizedString& message) override;

    // Installs a report, or none with null.
    void SetReport(GFReport* report) { inner = report; }
    GFReport* GetReport() const { return inner; }

private:
    GFReport* inner;
};

// A report that throws its first error: the error is kept, then thrown as a
// GFException of code 2450 carrying the message (whose code the exception
// tells as its reported code).
class GFReportException : public GFReport {
public:
    GFReportException();
    ~GFReportException() override;

    void AddError(const GLocalizedString& message) override;

    // The reported code of the exception its first error was thrown as:
    // that error's code with a label (700300) taken off; 0 while it has no
    // error.
    int32_t GetReportedCode() const;
};
