#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GMatrix.h"
#include "base/core/GName.h"
#include "base/core/GPoint.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAObject.h"

class GDateValue;
class GPageRangeList;

// Two numbers stored together.
struct GNumberPair {
    double first = 0;
    double second = 0;
};

// Typed values in one PDF dictionary, under interned names or integer keys.
// Values are stored as native PDF objects of their type, or, with
// textValues, uniformly as PDF strings holding their text form. Every getter
// answers whether the entry held a value of the type; a missing or
// ill-typed entry is never an error, and what the out value then holds is
// said per type below.
//
// The accessor shares the dictionary with its other holders: writes show
// through every handle. It belongs to the thread of the dictionary's
// document.
//
// Numbers in the text form: reals as "%.15g" would write them, whatever
// the locale, with "NegInf" and "PosInf" for the infinities; a NaN is
// refused (GSimpleException 40017, nothing stored), in both modes, and so is
// an infinity in the native mode, which a PDF file cannot hold.
class TypedDictAccessors {
public:
    // Attach must follow before any other operation.
    TypedDictAccessors(bool compactIntKeys, bool textValues);
    TypedDictAccessors(const GADict& dict, bool compactIntKeys, bool textValues);

    // Replaces dictionary and document; the flags stay.
    void Attach(const GADict& dict);
    const GADict& GetDict() const { return dict; }
    const GADoc& GetDoc() const { return doc; }
    bool HasCompactIntKeys() const { return compactIntKeys; }
    bool HasTextValues() const { return textValues; }

    // Integer keys: the decimal text ("%d"), or with compactIntKeys base-62
    // digits, least significant first (0-9, A-Z, a-z: 62 is "01"). A negative
    // compact key throws GSimpleException 40017.
    GName KeyFromInt(int32_t key) const;
    static GName CompactKey(int32_t key);
    // The compact form read back; false for a key with a character outside
    // the 62 digits or a value beyond 32 bits. An empty key reads as 0.
    static bool IntFromKey(const GName& key, int32_t& out);

    bool Has(const GName& key) const;
    void Remove(const GName& key);
    void RemoveAll();
    // out becomes the stored object (the null object when absent); true
    // unless it is the null object.
    bool GetObject(const GName& key, GAObject& out) const;
    // Stores that very object; the null object (or an empty handle) removes
    // the key.
    void PutObject(const GName& key, const GAObject& value);

    // Getters. On failure: bool, int and double become false or 0 in the
    // native mode and stay in the text mode; bytes, dates, integer lists and
    // page ranges stay; a text is emptied; rectangles, points and pairs
    // become zeros and a matrix the identity.
    bool Get(const GName& key, bool& out) const;
    bool Get(const GName& key, int32_t& out) const;
    bool Get(const GName& key, double& out) const;
    bool Get(const GName& key, GBuffer& out) const;
    bool Get(const GName& key, GDateValue& out) const;
    bool Get(const GName& key, GArray<int32_t>& out) const;
    bool Get(const GName& key, GString& out) const;
    bool Get(const GName& key, GRect& out) const;
    bool Get(const GName& key, GPoint& out) const;
    bool Get(const GName& key, GMatrix& out) const;
    bool Get(const GName& key, GNumberPair& out) const;
    bool Get(const GName& key, GPageRangeList& out) const;

    // Setters replace any previous value. An integer list in the text mode
    // removes the key.
    void Set(const GName& key, bool value);
    void Set(const GName& key, int32_t value);
    void Set(const GName& key, double value);
    void Set(const GName& key, const GDateValue& value);
    void Set(const GName& key, const GArray<int32_t>& value);
    void Set(const GName& key, const GString& value);
    void Set(const GName& key, const GRect& value);
    void Set(const GName& key, const GPoint& value);
    void Set(const GName& key, const GMatrix& value);
    void Set(const GName& key, const GNumberPair& value);
    void Set(const GName& key, const GPageRangeList& value);
    // A literal would otherwise be stored as a boolean.
    void Set(const GName& key, const char* value) = delete;

    // Byte kinds of the native mode: 0 string, 1 name, 2 stream (Flate
    // encoded); another kind removes the key. The text mode always stores a
    // string.
    enum : int32_t { kBytesString = 0, kBytesName = 1, kBytesStream = 2 };
    void SetBytes(const GName& key, const GBuffer& bytes, bool asString);
    void SetBytesOfKind(const GName& key, const GBuffer& bytes, int32_t kind);

    // The same under integer keys.
    bool Has(int32_t key) const { return Has(KeyFromInt(key)); }
    void Remove(int32_t key) { Remove(KeyFromInt(key)); }
    bool GetObject(int32_t key, GAObject& out) const { return GetObject(KeyFromInt(key), out); }
    void PutObject(int32_t key, const GAObject& value) { PutObject(KeyFromInt(key), value); }
    template <class T>
    bool Get(int32_t key, T& out) const {
        return Get(KeyFromInt(key), out);
    }
    template <class T>
    void Set(int32_t key, const T& value) {
        Set(KeyFromInt(key), value);
    }
    void Set(int32_t key, const char* value) = delete;
    void SetBytes(int32_t key, const GBuffer& bytes, bool asString) {
        SetBytes(KeyFromInt(key), bytes, asString);
    }
    void SetBytesOfKind(int32_t key, const GBuffer& bytes, int32_t kind) {
        SetBytesOfKind(KeyFromInt(key), bytes, kind);
    }

    // The conversions alone. ToObject makes the object in the accessor's
    // document and replaces out (out stays where nothing is written);
    // FromObject reads as Get does after the lookup.
    void ToObject(bool value, GAObject& out) const;
    void ToObject(int32_t value, GAObject& out) const;
    void ToObject(double value, GAObject& out) const;
    void ToObject(const GDateValue& value, GAObject& out) const;
    void ToObject(const GArray<int32_t>& value, GAObject& out) const;
    void ToObject(const GString& value, GAObject& out) const;
    void ToObject(const GRect& value, GAObject& out) const;
    void ToObject(const GPoint& value, GAObject& out) const;
    void ToObject(const GMatrix& value, GAObject& out) const;
    void ToObject(const GNumberPair& value, GAObject& out) const;
    void ToObject(const GPageRangeList& value, GAObject& out) const;
    void BytesToObject(const GBuffer& bytes, int32_t kind, GAObject& out) const;
    // Always a string, in both modes: a PDF text string, or the raw bytes.
    void ToStringObject(const GString& text, GAObject& out) const;
    void ToStringObject(const GBuffer& bytes, GAObject& out) const;

    bool FromObject(const GAObject& object, bool& out) const;
    bool FromObject(const GAObject& object, int32_t& out) const;
    bool FromObject(const GAObject& object, double& out) const;
    bool FromObject(const GAObject& object, GBuffer& out) const;
    bool FromObject(const GAObject& object, GDateValue& out) const;
    bool FromObject(const GAObject& object, GArray<int32_t>& out) const;
    bool FromObject(const GAObject& object, GString& out) const;
    bool FromObject(const GAObject& object, GRect& out) const;
    bool FromObject(const GAObject& object, GPoint& out) const;
    bool FromObject(const GAObject& object, GMatrix& out) const;
    bool FromObject(const GAObject& object, GNumberPair& out) const;
    bool FromObject(const GAObject& object, GPageRangeList& out) const;

    // Text forms. A rectangle is "left bottom right top"; fewer or more than
    // four parts read as zeros. A point or pair reads its two numbers from
    // the start ("%lf %lf"): a number missing there is 0; a matrix its six,
    // a missing one keeping the identity's value. Page ranges are written
    // "1-3,8".
    static GString FormatRect(const GRect& rect);
    static GRect ParseRect(const GString& text);
    static GString FormatPoint(const GPoint& point);
    static GPoint ParsePoint(const GString& text);
    static GString FormatMatrix(const GMatrix& matrix);
    static GMatrix ParseMatrix(const GString& text);
    static GString FormatPair(const GNumberPair& pair);
    static GNumberPair ParsePair(const GString& text);
    static GString FormatPageRange(const GPageRangeList& ranges);

    // One real in the text form; a NaN throws 40017.
    static void FormatReal(double value, GBuffer& out);
    // Reads up to count reals from the start of text as a "%lf" run reads
    // them: blanks skipped before each, the run ending at the first text
    // that is no number. The count read.
    static int32_t ScanReals(const GBuffer& text, double* values, int32_t count);

private:
    template <class T>
    void GeometryToObject(const T& value, GAObject& out) const;
    template <class T>
    bool GeometryFromObject(const GAObject& object, T& out) const;
    // A string entry's bytes read as ASCII text.
    static bool StringText(const GAObject& object, GString& out);

    GADict dict;
    GADoc doc;
    bool compactIntKeys;
    bool textValues;
};
