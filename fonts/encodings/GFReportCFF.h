#pragma once

#include <cstdint>

#include "fonts/encodings/GFReport.h"

class GBuffer;
class GFCFFFontData;
class GFCFFObject;

// A report adapter that labels each message with the path of a CFF object in
// a parsed font, "TopDictIndex/0/Private/BlueValues: ...", as message 700300
// "%1: %2". An object the font does not reach (or a report without a font)
// leaves the message as it is. It owns neither the report it forwards to nor
// the font.
class GFReportCFF : public GFReportAdapter {
public:
    explicit GFReportCFF(GFReport* report = nullptr, const GFCFFFontData* font = nullptr);
    ~GFReportCFF() override;

    void SetFontData(const GFCFFFontData* font) { fontData = font; }
    const GFCFFFontData* GetFontData() const { return fontData; }
    // The position that messages given no object are labelled with.
    void SetCurrentObject(const GFCFFObject* object, int32_t index);
    void GetCurrentObject(const GFCFFObject*& object, int32_t& index) const;

    // The message of a code at the object (null: the current position), as
    // an error or a warning through this report's own AddError/AddWarning.
    void ReportObjectError(const GFCFFObject* object, int32_t code);
    void ReportObjectWarning(const GFCFFObject* object, int32_t code);
    // A message made already, at the object (null: the current position).
    void ReportErrorText(const GFCFFObject* object, const GLocalizedString& message);
    void ReportWarningText(const GFCFFObject* object, const GLocalizedString& message);
    // At an item of an INDEX or DICT INDEX, or an operator of a DICT.
    void ReportError(const GFCFFObject* object, int32_t index, const GLocalizedString& message);
    void ReportItemWarning(const GFCFFObject* object, int32_t index, const GLocalizedString& message);
    void ReportEntryWarning(const GFCFFObject* dict, uint16_t op, const GLocalizedString& message);

    // The message labelled with the position (index -1 for the object alone).
    GLocalizedString Label(const GFCFFObject* object, int32_t index, const GLocalizedString& message) const;
    // The path of the object in the font; false (path empty) when the font
    // does not reach it.
    bool FindPath(const GFCFFObject* object, GBuffer& path) const;

    // The name of a top or Private DICT operator; "Op" and the code for the
    // others.
    static void GetOperatorName(uint16_t op, GBuffer& name);

    // Messages labelled at most: the path search walks the font, and a
    // damaged font may report a message for every byte.
    static constexpr int32_t kMaxLabelled = 1000;

    // Sets a current position for a scope and puts the one before back.
    class PositionScope {
    public:
        PositionScope(GFReportCFF& report, const GFCFFObject* object, int32_t index);
        ~PositionScope();
        PositionScope(const PositionScope&) = delete;
        PositionScope& operator=(const PositionScope&) = delete;

    private:
        GFReportCFF& report;
        const GFCFFObject* savedObject;
        int32_t savedIndex;
    };

private:
    GLocalizedString At(const GFCFFObject* object, int32_t index, const GLocalizedString& message);

    const GFCFFFontData* fontData;
    const GFCFFObject* currentObject;
    int32_t currentIndex;
    int32_t labelled;
};
