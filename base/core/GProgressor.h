#pragma once

#include <cstdint>

#include "base/core/GString.h"

// A display of progress. The progress center sets its value as steps end;
// a display outside the library derives from it and overrides the On*
// operations, which run on the thread that changed the value.
class GProgressor {
public:
    GProgressor() = default;
    GProgressor(const GProgressor&) = delete;
    GProgressor& operator=(const GProgressor&) = delete;
    virtual ~GProgressor();

    virtual void OnValueChanged();
    virtual void OnMaximumChanged();
    virtual void OnTextChanged();

    void SetValue(int64_t newValue);
    // Only a greater value is taken.
    void RaiseValue(int64_t newValue);
    // Back to -1.
    void Reset();
    // Up to the maximum when below it.
    void Complete();
    void SetMaximum(int64_t newMaximum);
    void SetText(const GString& newText);

    int64_t GetValue() const { return value; }
    int64_t GetMaximum() const { return maximum; }
    const GString& GetText() const { return text; }

private:
    int64_t value = -1;
    int64_t maximum = -1;
    GString text;
};
