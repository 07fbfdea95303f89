#pragma once

#include <cstdint>

#include "base/core/GString.h"
#include "base/platform/PMachOPathNameImp.h"

class GBuffer;

// The path value of the base library: one path text in POSIX form ('/'
// separators, absolute paths begin with '/'), normalised whenever it is set
// through SetPath, with conversions to and from the colon-separated (HFS),
// Windows, PDF file-specification and "file://" URL forms.
//
// The text keeps the encoding it was given in; a text rewritten by
// normalisation or an edit is stored as UTF-8. The bytes of a name are never
// re-normalised (composed or decomposed) on their way through: Linux file
// systems tell such forms apart. Indices and lengths count UTF-16 units.
//
// Comparison and hashing ignore letter case, so paths can key hash tables.
// That is not a test of identity on a case-sensitive file system: whether two
// paths name the same file is a question for the file system.
//
// A value type; a path belongs to one thread at a time.
class GPathName : public PMachOPathNameImp {
public:
    // The process-wide empty path, the default for optional path arguments.
    static const GPathName kEmpty;

    // Selects the constructor that makes a relative path from a base folder.
    enum RelativeToBase { kRelativeTo };

    constexpr GPathName() = default;
    // The text, normalised.
    explicit GPathName(const GString& text);
    // A C string: ASCII text when every byte is below 128, else its bytes as
    // UTF-8 (Linux names are bytes); then normalised.
    explicit GPathName(const char* text);
    // folder + "/" + relative, as AppendString; throws GSimpleException 40066
    // when relative is absolute (the empty path counts as relative).
    GPathName(const GPathName& folder, const GPathName& relative);
    // The relative path that leads from the folder base to target. Both must
    // be absolute (else 40067); components compare without regard to case.
    GPathName(const GPathName& target, const GPathName& base, RelativeToBase);
    GPathName(const GPathName& other) = default;
    GPathName(GPathName&& other) noexcept = default;
    GPathName& operator=(const GPathName& other) = default;
    GPathName& operator=(GPathName&& other) noexcept = default;
    ~GPathName() override;

    // The stored text.
    const GString& GetPathString() const override { return text; }
    GString& GetPathString() { return text; }
    // Stores the text as given, without normalising.
    void SetPathStringRaw(const GString& newText) override;
    // SetPathStringRaw, then normalisation: "." components and pairs of a
    // name followed by ".." go, and a trailing '/' except for the root "/".
    // Doubled separators stay ('a//b').
    void SetPath(const GString& newText) override;

    // The system-call form equals the POSIX form here.
    void ToNative(const GString& in, GString& out) const override { PosixToNative(in, out); }
    void FromNative(const GString& in, GString& out) const override { NativeToPosix(in, out); }
    void PosixToNative(const GString& in, GString& out) const override;
    void NativeToPosix(const GString& in, GString& out) const override;
    // Each conversion replaces the whole output text.
    virtual void PosixToWindows(const GString& in, GString& out) const;
    virtual void WindowsToPosix(const GString& in, GString& out) const;
    virtual void PosixToHFS(const GString& in, GString& out) const;
    virtual void HFSToPosix(const GString& in, GString& out) const;
    // The text of a path made from text, that is text normalised.
    virtual GString NormalizeString(const GString& text) const;

    bool IsEmpty() const { return text.IsEmpty(); }
    void Clear() { text.Clear(); }

    // True unless the text is empty or ends with '/'.
    bool HasName() const;
    // True when the last component starts after index 0, or, without a last
    // component, when the path is absolute.
    bool HasParent() const;
    // The number of components; "/Volumes" paths count the volume folder as
    // their root (the count less 2, 0 below 3).
    int32_t GetDepth() const;

    // The last component; empty when there is none.
    GString GetName() const;
    // The name cut before its last '.', unless that '.' is its first unit.
    GString GetNameWithoutExtension() const;
    // The text after the name's last '.', when that '.' is neither the
    // first nor the last unit ('a.b.pdf' gives 'pdf').
    GString GetExtension() const;
    // The name holds a '.' after its first unit ('name.' has one).
    bool HasExtension() const;
    // Replaces the last component (or adds one to a path without); the
    // result is normalised unless it is the bare name.
    void SetName(const GString& name);
    // Replaces the extension, adds one, or fills one after a trailing '.'.
    // Nothing for a path without a name; an empty ext leaves a trailing '.'.
    void SetExtension(const GString& ext);
    // SetName, keeping the old extension.
    void SetNameKeepExtension(const GString& name);
    // The containing folder: "/" for '/a' and for '/', the empty path for 'a'.
    GPathName GetParent() const;
    void GetParent(GPathName& parent) const { parent = GetParent(); }
    // "/" for an absolute path, the empty path for a relative one.
    GPathName GetRoot() const;
    // The text after the root, normalised.
    GPathName StripRoot() const;

    // Nothing for an empty text; the text itself on an empty path; else path
    // + "/" + text (no second '/' after one that ends the path), normalised.
    void AppendString(const GString& relative);
    // AppendString of the path's text; throws 40066 (path unchanged) when it
    // is absolute.
    void Append(const GPathName& relative);

    // The text handed to the system.
    GString GetNativePath() const;
    void SetNativePath(const GString& native);
    // The native text as UTF-8 bytes, exactly as the path holds them: the
    // form for system calls.
    GBuffer GetNativeBytes() const;
    // A native path from UTF-8 bytes as the system gave them (kept as they
    // are, even when they are not well-formed UTF-8); then normalised.
    void SetNativeBytes(const GBuffer& bytes);
    GString GetPosixPath() const { return text; }
    void SetPosixPath(const GString& posix) { SetPath(posix); }
    // "Root:home:x" for '/home/x', "Disk:a" for '/Volumes/Disk/a', ":a:b"
    // for 'a/b'.
    GString GetHFSPath() const;
    void SetHFSPath(const GString& hfs);
    GString GetWindowsPath() const;
    void SetWindowsPath(const GString& windows);
    // The PDF file-specification form ('/Root/home/x', '/Disk/a\/b').
    GString GetFileSpecString() const;
    // Throws GSimpleException 40090 (path unchanged) for a text that begins
    // with "http://" or "ftp://".
    void SetFileSpecString(const GString& fileSpec);
    // "file://" and the absolute path (a relative one taken against the
    // current folder) with ' ' as "%20" and '&' as "&amp;".
    GString GetURL() const;

    // Replaces in place every character of one set by replacement: with bit
    // 4 of mask the nine : / \ * ? " < > |; else with bit 1 ':' alone, or
    // '/' and ':' when bit 2 or 8 is set too; else '/' alone.
    static void ReplaceIllegalChars(GString& name, int32_t mask, uint16_t replacement);

    // Case-insensitive equality of the texts.
    bool IsEqual(const GPathName& other) const { return PMacPathNameImpBase::IsEqual(other); }
    bool IsNotEqual(const GPathName& other) const { return !IsEqual(other); }
    bool operator==(const GPathName& other) const { return IsEqual(other); }
    bool operator!=(const GPathName& other) const { return !IsEqual(other); }
    // This path equals folder or lies below it (case-insensitive).
    bool IsInside(const GPathName& folder) const;

private:
    GString text;
};
