#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "pdf/interactive/GOAnnotation.h"

// The annotation subtypes whose entries are plain values: their Contents,
// icons, texts and switches. The drawing subtypes are in GOAnnotGeometry.h,
// links and widgets in files of their own.

// A 3D annotation.
class GOAnnot3D : public GOAnnotation {
public:
    explicit GOAnnot3D(const GADict& dict);
    GOAnnot3D(const GADoc& doc, const GRect& rect);
    ~GOAnnot3D() override;

    // Contents; false on absence or any object-layer error.
    bool GetContents(GString& text) const { return ReadContentsLenient(text); }
    void SetContents(const GString& text) { WriteContents(text); }
};

// A Caret annotation.
class GOAnnotCaret : public GOAnnotation {
public:
    explicit GOAnnotCaret(const GADict& dict);
    GOAnnotCaret(const GADoc& doc, const GRect& rect);
    ~GOAnnotCaret() override;

    // Contents; empty when absent or unreadable.
    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
};

// An annotation of a Subtype no other class takes. A new one has an empty
// Subtype until SetSubtype.
class GOAnnotCustom : public GOAnnotation {
public:
    explicit GOAnnotCustom(const GADict& dict);
    explicit GOAnnotCustom(const GADoc& doc, const GRect& rect);
    ~GOAnnotCustom() override;

    // Subtype = the name.
    void SetSubtype(const GBuffer& subtype);
};

// A FileAttachment annotation.
class GOAnnotFileAttachment : public GOAnnotation {
public:
    explicit GOAnnotFileAttachment(const GADict& dict);
    GOAnnotFileAttachment(const GADoc& doc, const GRect& rect);
    ~GOAnnotFileAttachment() override;

    // Contents; empty when absent or unreadable.
    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    // Name, the default PushPin when absent (false).
    bool GetIconName(GBuffer& name) const;
    void SetIconName(const GBuffer& name);
};

// A FreeText annotation.
class GOAnnotFreeText : public GOAnnotation {
public:
    explicit GOAnnotFreeText(const GADict& dict);
    GOAnnotFreeText(const GADoc& doc, const GRect& rect);
    ~GOAnnotFreeText() override;

    // Contents; empty when absent or unreadable.
    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    // DA as raw bytes; empty when absent or unreadable.
    void GetDefaultAppearance(GBuffer& da) const;
    void SetDefaultAppearance(const GBuffer& da);
    // Q; 0 when absent.
    int32_t GetQuadding() const;
    void SetQuadding(int32_t quadding);
};

// A Highlight, Underline, StrikeOut or Squiggly annotation; its
// QuadPoints are the base's.
class GOAnnotMarkup : public GOAnnotation {
public:
    explicit GOAnnotMarkup(const GADict& dict);
    GOAnnotMarkup(const GADoc& doc, const GRect& rect, const GBuffer& subtype);
    ~GOAnnotMarkup() override;

    // Contents; empty when absent or unreadable.
    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
};

// A Movie annotation.
class GOAnnotMovie : public GOAnnotation {
public:
    explicit GOAnnotMovie(const GADict& dict);
    GOAnnotMovie(const GADoc& doc, const GRect& rect);
    ~GOAnnotMovie() override;

    // Contents; false, text untouched, when absent; another type raises the
    // wrong-type error.
    bool GetContents(GString& text) const { return ReadContentsIfPresent(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    // A as a switch: true unless A is the boolean false.
    bool GetActivation() const;
    void SetActivation(bool activation);
};

// A Popup annotation.
class GOAnnotPopup : public GOAnnotation {
public:
    explicit GOAnnotPopup(const GADict& dict);
    GOAnnotPopup(const GADoc& doc, const GRect& rect);
    ~GOAnnotPopup() override;

    // Contents; false, text untouched, when absent; another type raises the
    // wrong-type error.
    bool GetContents(GString& text) const { return ReadContentsIfPresent(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    // Open; false when absent.
    bool IsOpen() const;
    void SetOpen(bool open);
    // The annotation of Parent, a new object; null without Parent.
    std::unique_ptr<GOAnnotation> GetParent() const;
    // Parent = the parent's dictionary, when that is indirect and its
    // subtype is one a popup may hang from (GOAnnotFlag::kPopupParents).
    void SetParent(GOAnnotation* parent);
};

// A PrinterMark annotation.
class GOAnnotPrinterMark : public GOAnnotation {
public:
    explicit GOAnnotPrinterMark(const GADict& dict);
    GOAnnotPrinterMark(const GADoc& doc, const GRect& rect);
    ~GOAnnotPrinterMark() override;
};

// A Projection annotation.
class GOAnnotProjection : public GOAnnotation {
public:
    explicit GOAnnotProjection(const GADict& dict);
    GOAnnotProjection(const GADoc& doc, const GRect& rect);
    ~GOAnnotProjection() override;

    // Contents; false on absence or any object-layer error.
    bool GetContents(GString& text) const { return ReadContentsLenient(text); }
    void SetContents(const GString& text) { WriteContents(text); }
};

// A Redact annotation.
class GOAnnotRedact : public GOAnnotation {
public:
    explicit GOAnnotRedact(const GADict& dict);
    GOAnnotRedact(const GADoc& doc, const GRect& rect);
    ~GOAnnotRedact() override;

    // Contents; false on absence or any object-layer error.
    bool GetContents(GString& text) const { return ReadContentsLenient(text); }
    void SetContents(const GString& text) { WriteContents(text); }
};

// A RichMedia annotation.
class GOAnnotRichMedia : public GOAnnotation {
public:
    explicit GOAnnotRichMedia(const GADict& dict);
    GOAnnotRichMedia(const GADoc& doc, const GRect& rect);
    ~GOAnnotRichMedia() override;

    // Contents; false on absence or any object-layer error.
    bool GetContents(GString& text) const { return ReadContentsLenient(text); }
    void SetContents(const GString& text) { WriteContents(text); }
};

// A Screen annotation.
class GOAnnotScreen : public GOAnnotation {
public:
    explicit GOAnnotScreen(const GADict& dict);
    GOAnnotScreen(const GADoc& doc, const GRect& rect);
    ~GOAnnotScreen() override;

    // Contents; false on absence or any object-layer error.
    bool GetContents(GString& text) const { return ReadContentsLenient(text); }
    void SetContents(const GString& text) { WriteContents(text); }
};

// A Sound annotation.
class GOAnnotSound : public GOAnnotation {
public:
    explicit GOAnnotSound(const GADict& dict);
    GOAnnotSound(const GADoc& doc, const GRect& rect);
    ~GOAnnotSound() override;

    // Contents; empty when absent or unreadable.
    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    // Contents; false, text untouched, when absent.
    bool GetContentsIfPresent(GString& text) const { return ReadContentsIfPresent(text); }
    // Name, the default Speaker when absent (false).
    bool GetIconName(GBuffer& name) const;
    void SetIconName(const GBuffer& name);
};

// A Stamp annotation.
class GOAnnotStamp : public GOAnnotation {
public:
    explicit GOAnnotStamp(const GADict& dict);
    GOAnnotStamp(const GADoc& doc, const GRect& rect);
    ~GOAnnotStamp() override;

    // Contents; empty when absent or unreadable.
    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    // Name, the default Draft when absent (false).
    bool GetIconName(GBuffer& name) const;
    void SetIconName(const GBuffer& name);
};

// A Text annotation. A wrapped one gets NoRotate and NoZoom added to its
// flags at its first edit, inside that edit's messages; reading it writes
// nothing.
class GOAnnotText : public GOAnnotation {
public:
    explicit GOAnnotText(const GADict& dict);
    GOAnnotText(const GADoc& doc, const GRect& rect);
    ~GOAnnotText() override;

    // Contents; empty when absent or unreadable.
    void GetContents(GString& text) const { ReadContentsOrEmpty(text); }
    void SetContents(const GString& text) { WriteContents(text); }
    // Name, the default Note when absent (false).
    bool GetIconName(GBuffer& name) const;
    void SetIconName(const GBuffer& name);
    // Open; false when absent.
    bool IsOpen() const;
    void SetOpen(bool open);
};

// A TrapNet annotation.
class GOAnnotTrapNet : public GOAnnotation {
public:
    explicit GOAnnotTrapNet(const GADict& dict);
    GOAnnotTrapNet(const GADoc& doc, const GRect& rect);
    ~GOAnnotTrapNet() override;
};

// A Watermark annotation.
class GOAnnotWatermark : public GOAnnotation {
public:
    explicit GOAnnotWatermark(const GADict& dict);
    GOAnnotWatermark(const GADoc& doc, const GRect& rect);
    ~GOAnnotWatermark() override;

    // Contents; false on absence or any object-layer error.
    bool GetContents(GString& text) const { return ReadContentsLenient(text); }
    void SetContents(const GString& text) { WriteContents(text); }
};
