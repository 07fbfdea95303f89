#pragma once

#include <cstdint>

#include "base/core/GArray.h"

class GBuffer;
class GString;

// One end of a page range: a page number, and whether it counts from the end
// of the document (1 is the last page).
struct GPageRef {
    constexpr GPageRef() : page(0), fromEnd(false) {}
    constexpr GPageRef(int32_t page, bool fromEnd = false) : page(page), fromEnd(fromEnd) {}

    bool operator==(const GPageRef& other) const { return page == other.page && fromEnd == other.fromEnd; }
    bool operator!=(const GPageRef& other) const { return !(*this == other); }

    int32_t page;
    bool fromEnd;
};

// A set of page numbers held as sorted, merged ranges, read from and written
// to the text users type ("1-3, 8", "R3-", "--3"). Numbers that count from the
// end keep their mark until ResolveFromEnd learns the page count.
//
// Among ends of the same kind (plain or from the end) the ranges ascend and
// neither overlap nor touch; Add keeps that. Comparisons of numbers ignore the
// from-end marks. Page numbers may be zero or negative.
//
// An all-pages list means every page and holds no ranges; it ignores every
// addition. Nothing here throws on bad input.
class GPageRangeList {
public:
    // Open ends; never marked as counting from the end.
    static constexpr int32_t kUnboundedStart = -2147483647;
    static constexpr int32_t kUnboundedEnd = 2147483646;

    static const GPageRangeList kEmpty;

    GPageRangeList() = default;
    GPageRangeList(const GPageRangeList& other) = default;
    GPageRangeList& operator=(const GPageRangeList& other) = default;
    // The text is parsed; the parse result is not reported.
    explicit GPageRangeList(const char* text);
    explicit GPageRangeList(const GString& text);
    // The pages that both lists hold, as plain ranges; marks are not looked at.
    GPageRangeList(const GPageRangeList& a, const GPageRangeList& b);
    // A set of 16-bit code points of a character class: 0 the letters A to Z,
    // 1 the CJK blocks, 2 every code point; anything else is empty.
    explicit GPageRangeList(int characterClass);

    // Parse results.
    static constexpr int kParsed = 0;
    static constexpr int kBadCharacter = 1;
    static constexpr int kSyntaxError = 2;

    // Reads the text form. A byte outside the grammar gives 1 and leaves the
    // ranges alone; a syntax error or an empty text gives 2 and keeps the
    // items read before the error. Clears the all-pages flag in every case.
    int Parse(const GBuffer& text);
    // The text converted to ASCII first.
    int Parse(const GString& text);

    // out is emptied, then every range written with offset added to its
    // numbers: "R" marks numbers from the end, an open end is left out.
    void Format(GString& out, int offset, const GString& separator, const GString& rangeSeparator) const;
    // As Format up to maxRanges ranges; a longer list is written as one range
    // from its first start to its last end, joined by collapsedSeparator.
    void FormatCompact(GString& out, int maxRanges, const GString& collapsedSeparator, int offset,
                       const GString& separator, const GString& rangeSeparator) const;
    // The number of decimal digits at pos; when there are any, value becomes
    // their value (saturated at 2147483647). 0 at or past the end.
    static int ReadNumber(const GBuffer& text, int pos, int& value);

    // Add results, or-ed by the operations that add several ranges.
    static constexpr int kUnchanged = 0;
    static constexpr int kInserted = 1;
    static constexpr int kMerged = 3;

    // Adds start to end (swapped when reversed): 0 already held, 1 a new
    // range went in, 3 ranges were extended, joined or removed. The ranges
    // are kept in blocks by kind (plain, plain to from-the-end, from-the-end
    // to plain, from the end), so the list does not depend on the order of
    // the additions. Ranges merge and join only within the blocks of both
    // ends of one kind; a range with one end of each kind is kept as it is.
    int Add(const GPageRef& start, const GPageRef& end);
    int AddPage(int page);
    int AddRange(int first, int last);
    int AddPageFromEnd(int page);
    // count > 0: page to page + count - 1; count < 0: page + count + 1 to
    // page; 0 adds nothing.
    int AddCount(int page, int count);
    int AddPages(const GArray<int>& pages);
    int AddList(const GPageRangeList& other);

    void Clear();
    void SetAll();
    // Removes count ranges at index; the part outside the list is ignored.
    void RemoveAt(int index, int count);
    // Joins range i into range j when j starts one behind i's end with the
    // same mark. Nothing when i < 0 or j is past the end.
    void MergeWithNext(int i, int j);
    // Adds delta to every plain number that is not an open end.
    void Offset(int delta);
    // Every number from the end becomes pageCount - n + 1 (not clamped to the
    // document), and the ranges are added again so that they sort and join.
    void ResolveFromEnd(int pageCount);

    bool IsAll() const { return all; }
    int GetCount() const { return starts.GetCount(); }
    // Nothing happens when the index is out of range.
    void GetRange(int index, GPageRef& start, GPageRef& end) const;
    void GetRange(int index, int& first, int& pageCount) const;
    // 2147483647 for an all-pages list, else the pages of all ranges
    // (meaningful only without open ends and numbers from the end).
    int GetPageCount() const;
    bool Contains(int page) const;
    // 0 enclosed (or all pages), 1 a range is exactly first to last, 2 neither.
    int ContainsRange(int first, int last) const;
    int NextPage(int page) const;
    int PreviousPage(int page) const;
    // The smallest start and the largest end; -1 and -1 without ranges.
    void GetBounds(int& first, int& last) const;
    // True with the index of the range that holds the page, or false with the
    // index of the first range after it (the count when there is none).
    bool FindRange(int page, bool fromEnd, int& index) const;
    bool HasFromEnd() const;
    bool IsValid() const;
    bool operator==(const GPageRangeList& other) const;
    bool operator!=(const GPageRangeList& other) const { return !(*this == other); }
    // 1 both hold the same ranges, 0 this list lies within other, 2 neither
    // (also whenever a number counts from the end).
    int Compare(const GPageRangeList& other) const;

private:
    void Join(int i, int j);
    bool IsOfKind(int index, bool fromEnd) const;
    // 0 both ends plain, 1 a plain start and an end from the end, 2 the
    // reverse, 3 both from the end: the order of the blocks of kinds.
    static int Group(const GPageRef& start, const GPageRef& end);
    bool Precedes(int group, const GPageRef& s, const GPageRef& e, int index) const;
    void RemoveRanges(int index, int count);
    void InsertRange(int index, const GPageRef& start, const GPageRef& end);
    int ParseItem(const char* item, int length);

    bool all = false;
    GArray<GPageRef> starts;
    GArray<GPageRef> ends;
};
