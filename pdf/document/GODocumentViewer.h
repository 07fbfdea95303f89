#pragma once

#include <cstdint>

#include "base/core/GString.h"
#include "pdf/document/GOPageLabel.h"

class GADoc;
class GANumberTree;
class GAObject;
class GODocument;

// The navigation pane a viewer opens; full screen is a flag of its own.
enum GOPageMode : int32_t {
    kPageModeUseNone = 0,
    kPageModeUseOutlines = 1,
    kPageModeUseThumbs = 2,
    kPageModeUseAttachments = 3,
    kPageModeUseOC = 4,
};

enum GOPageLayout : int32_t {
    kPageLayoutNone = 0,
    kPageLayoutSinglePage = 1,
    kPageLayoutOneColumn = 2,
    kPageLayoutTwoPageLeft = 3,
    kPageLayoutTwoColumnLeft = 4,
    kPageLayoutTwoPageRight = 5,
    kPageLayoutTwoColumnRight = 6,
};

// The boolean keys of ViewerPreferences.
enum GOViewerPreference : int32_t {
    kHideToolbar = 0,
    kHideMenubar = 1,
    kHideWindowUI = 2,
    kFitWindow = 3,
    kCenterWindow = 4,
    kDisplayDocTitle = 5,
};

enum GOReadingDirection : int32_t {
    kDirectionL2R = 1,
    kDirectionR2L = 2,
};

// Indexes of the requirement names, "OCInteract" (0) to "Encryption" (24).
enum GORequirementType : int32_t {
    kRequirementOCInteract = 0,
    kRequirementEncryption = 24,
};

// The destination of an open action after its page; the unchanged
// coordinates are written as -32768.
enum GOOpenActionKind : int32_t {
    kOpenXYZ = 0,
    kOpenXYZZoom = 1,
    kOpenFit = 2,
    kOpenFitH = 3,
    kOpenFitV = 4,
    kOpenFitR = 5,
    kOpenFitB = 6,
    kOpenFitBH = 7,
    kOpenFitBV = 8,
};

constexpr double kZoomUnchanged = -32768;

// The viewer settings of the catalog and its ViewerPreferences, the open
// action, the page labels of the PageLabels number tree and the outlines
// (through the document's implementation). Nothing is
// cached: every read looks at the catalog, every write changes it. The
// setters ask the modify or owner right (1122100 before anything changes);
// a value of another type where a name or a boolean is read raises the
// object layer's wrong-type error.
class GODocumentViewer {
public:
    GODocumentViewer(GODocument& document, GADoc& doc) : document(document), doc(doc) {}
    GODocumentViewer(const GODocumentViewer&) = delete;
    GODocumentViewer& operator=(const GODocumentViewer&) = delete;

    bool IsFullScreen() const;
    void SetFullScreen(bool on);
    GOPageMode GetPageMode() const;
    // 0 removes the key (and a ViewerPreferences left empty); values
    // outside 0 to 4 change nothing.
    void SetPageMode(GOPageMode mode);
    GOPageLayout GetPageLayout() const;
    void SetPageLayout(GOPageLayout layout);
    bool GetViewerPreference(GOViewerPreference flag) const;
    // False removes the key; a flag outside 0 to 5 changes nothing.
    void SetViewerPreference(GOViewerPreference flag, bool on);
    GOReadingDirection GetReadingDirection() const;
    // True when the direction changed; a value other than 1 or 2 changes
    // nothing.
    bool SetReadingDirection(GOReadingDirection direction);
    bool HasRequirement(GORequirementType type) const;
    void SetRequirement(GORequirementType type, bool on);

    // The page label text, kind and zoom (a percentage) of an open action
    // that is a GoTo with an explicit destination; false (the defaults:
    // page 0's label, kind 0, zoom 100) for any other.
    bool GetOpenAction(GString& label, GOOpenActionKind& kind, double& zoom) const;
    // The page is found by its label text, else by its number; a text that
    // names no page gives the first page and false. Kind 0 on the first
    // page removes the open action (true when there was one). A document
    // without pages gets no open action: false.
    bool SetOpenAction(const GString& label, GOOpenActionKind kind, double zoom);

    bool HasPageLabels() const;
    // label is the default; it becomes the page's label when the tree has a
    // range for the page. Without page labels: decimal, index + 1.
    void GetPageLabel(int32_t index, GOPageLabel& label) const;
    // The range of PageLabels holding index: the key that starts it and the
    // next key - 1 (INT32_MAX after the last key); false before the first
    // key and in an empty tree.
    static bool FindPageLabelRange(const GANumberTree& tree, int32_t index, int32_t& start, int32_t& end);
    void SetPageLabel(int32_t index, const GOPageLabel& label);
    void RemovePageLabels();

    // The catalog's outline dictionary (see GODocumentImp::GetOutlinesDict;
    // its item is GOBookmark::OutlinesOf's); creating it and removing the
    // outlines ask the modify or owner right.
    GAObject GetOutlinesDict(bool create);
    void RemoveOutlines();

private:
    // The formatted label of a page index.
    GString LabelText(int32_t index) const;
    bool SetOpenActionOnce(const GString& label, GOOpenActionKind kind, double zoom, bool fallback);

    GODocument& document;
    GADoc& doc;
};
