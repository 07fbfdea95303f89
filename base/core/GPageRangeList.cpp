/*
 * Keeps a set of pages as ranges in two parallel arrays, starts and ends, with the flag all
 * standing for every page. Text runs through Parse and ParseItem into Add, the one place where
 * ranges are ordered and merged and which the other adding methods use too. An end may count from
 * the last page; its number says nothing about real pages until ResolveFromEnd gets the page
 * count, so that call belongs before page queries such as Contains or NextPage. Format and
 * FormatCompact turn the ranges back into text.
 */
#include "base/core/GPageRangeList.h"

#include <cstdint>
#include <utility>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"

const GPageRangeList GPageRangeList::kEmpty;

namespace {

// Page arithmetic is done in 64 bits and brought back into int range, so that
// numbers near the limits (the open ends among them) never overflow.
int32_t Clamp(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at pos; false when they do not fit in an int.
int ReadDigits(const char* text, int length, int pos, int64_t& value) {
    int n = 0;
    value = 0;
    while (pos + n < length && IsDigit(text[pos + n])) {
        // The value stops growing once it passes INT32_MAX, so 64 bits cannot overflow, while the
        // remaining digits are still consumed and counted.
        if (value <= INT32_MAX) value = value * 10 + (text[pos + n] - '0');
        ++n;
    }
    return n;
}

// One range as Format writes it: "R" marks numbers from the end, an open
// end is left out, a single page has no second number. An open start is
// only left out where the text still reads back as one: before the open
// end ("-") or before a negative page ("--3"); elsewhere it is written as
// its number, which reads back as the open start.
void AppendRange(GString& out, const GPageRef& s, const GPageRef& e, int offset,
                 const GString& rangeSeparator) {
    bool openStart = !s.fromEnd && s.page == GPageRangeList::kUnboundedStart;
    bool openEnd = !e.fromEnd && e.page == GPageRangeList::kUnboundedEnd;
    int64_t endValue = int64_t(e.page) + offset;
    bool single = s == e;
    if (!openStart) {
        if (s.fromEnd) out += GString("R");
        out += GString(static_cast<long long>(int64_t(offset) + s.page));
    } else if (single || (!openEnd && (e.fromEnd || endValue >= 0))) {
        out += GString(static_cast<long long>(s.page));
    }
    if (!single) {
        out += rangeSeparator;
        if (!openEnd) {
            if (e.fromEnd) out += GString("R");
            out += GString(static_cast<long long>(endValue));
        }
    }
}

}  // namespace

GPageRangeList::GPageRangeList(const char* text) {
    GBuffer bytes;
    // A null text is parsed as an empty buffer and adds no range.
    if (text) bytes.AttachCString(text);
    Parse(bytes);
}

GPageRangeList::GPageRangeList(const GString& text) { Parse(text); }

// Builds the intersection by walking both lists once, so both must hold plain ranges in page
// order. For 1-10, 20-30 and 5-25 it adds 5-10, steps back to 5-25 for the second range and adds
// 20-25.
GPageRangeList::GPageRangeList(const GPageRangeList& a, const GPageRangeList& b) {
    int nb = b.GetCount();
    int j = 0;
    for (int i = 0; i < a.GetCount(); ++i) {
        int32_t aStart = a.starts[i].page;
        int32_t aEnd = a.ends[i].page;
        while (j < nb) {
            if (b.ends[j].page < aStart) {
                ++j;
                continue;
            }
            if (b.starts[j].page > aEnd) break;
            int32_t s = b.starts[j].page > aStart ? b.starts[j].page : aStart;
            int32_t e = b.ends[j].page < aEnd ? b.ends[j].page : aEnd;
            Add(GPageRef(s), GPageRef(e));
            ++j;
        }
        // The last range of b looked at may reach into the next range of a.
        if (j > 0) --j;
    }
}

// The same range storage holds character codes here instead of pages. A value other than 0, 1 or 2
// adds nothing.
GPageRangeList::GPageRangeList(int characterClass) {
    switch (characterClass) {
        case 0:
            AddRange('A', 'Z');
            break;
        case 1:
            AddRange(0x2E80, 0x2EFF);
            AddRange(0x3000, 0x30FF);
            AddRange(0x31C0, 0x4DBF);
            AddRange(0x4E00, 0x9FFF);
            AddRange(0xF900, 0xFAFF);
            AddRange(0xFE30, 0xFE4F);
            break;
        case 2:
            AddRange(0, 0xFFFF);
            break;
        default:
            break;
    }
}

// Text form.

int GPageRangeList::Parse(const GString& text) {
    GBuffer ascii;
    text.ConvertTo(ascii, GEncoding::GetASCII());
    return Parse(ascii);
}

int GPageRangeList::Parse(const GBuffer& text) {
    all = false;
    GBuffer work;
    const char* p = text.GetData();
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = p[i];
        // Blanks vanish before the items are read, so "1 2" is page 12.
        if (c == '\t' || c == ' ') continue;
        if (IsDigit(c) || c == ',' || c == '-' || c == 'R' || c == 'r') {
            work += c;
            continue;
        }
        // Leaves before the arrays are emptied, so the earlier ranges survive a bad character. A
        // syntax error further down keeps the ranges of the items before it instead.
        return kBadCharacter;
    }
    starts.SetSize(0);
    ends.SetSize(0);
    int length = work.GetLength();
    if (length == 0) return kSyntaxError;

    const char* w = work.GetData();
    int itemStart = 0;
    for (;;) {
        int itemEnd = itemStart;
        while (itemEnd < length && w[itemEnd] != ',') ++itemEnd;
        // An empty item is an error, so "1,,5" and "1," both fail with page 1 already added.
        if (ParseItem(w + itemStart, itemEnd - itemStart) != kParsed) return kSyntaxError;
        if (itemEnd == length) return kParsed;
        itemStart = itemEnd + 1;
    }
}

// One comma-free item; adds its range when it is well formed.
int GPageRangeList::ParseItem(const char* item, int length) {
    int pos = 0;
    int64_t value = 0;

    // A number, "R" and a number (at least 1), or "-" and a number (negated).
    auto readEnd = [&](GPageRef& ref) -> bool {
        bool fromEnd = false;
        bool negative = false;
        if (pos < length && (item[pos] == 'R' || item[pos] == 'r')) {
            fromEnd = true;
            ++pos;
        } else if (pos < length && item[pos] == '-') {
            negative = true;
            ++pos;
        }
        int n = ReadDigits(item, length, pos, value);
        // Fails when no digit follows or the number does not fit in an int.
        if (n == 0 || value > INT32_MAX) return false;
        if (fromEnd && value == 0) return false;
        pos += n;
        ref = GPageRef(static_cast<int32_t>(negative ? -value : value), fromEnd);
        return true;
    };

    if (length == 0) return kSyntaxError;
    GPageRef start;
    GPageRef end;
    // A single minus before a digit is a sign: "-5" is the page minus five, not a range up to 5.
    if (item[0] == '-' && (length == 1 || item[1] == '-')) {
        // "-" and "--M": from the open start.
        start = GPageRef(kUnboundedStart);
        if (length == 1) {
            end = GPageRef(kUnboundedEnd);
        } else {
            // Stays on the second minus, so that readEnd takes it as the sign: "--3" ends at page
            // minus three.
            pos = 1;
            if (!readEnd(end) || end.fromEnd || pos != length) return kSyntaxError;
        }
    } else {
        if (!readEnd(start)) return kSyntaxError;
        if (pos == length) {
            end = start;
        } else {
            if (item[pos] != '-') return kSyntaxError;
            ++pos;
            if (pos == length) {
                end = GPageRef(kUnboundedEnd);
            } else if (!readEnd(end) || pos != length) {
                return kSyntaxError;
            }
        }
    }
    // Add puts the ends in order, so "7-3" and "3-7" store the same range.
    Add(start, end);
    return kParsed;
}

void GPageRangeList::Format(GString& out, int offset, const GString& separator,
                            const GString& rangeSeparator) const {
    out.Clear();
    for (int i = 0; i < GetCount(); ++i) {
        if (i > 0) out += separator;
        AppendRange(out, starts[i], ends[i], offset, rangeSeparator);
    }
}

void GPageRangeList::FormatCompact(GString& out, int maxRanges, const GString& collapsedSeparator, int offset,
                                   const GString& separator, const GString& rangeSeparator) const {
    int count = GetCount();
    if (count == 0 || count <= maxRanges) {  // an empty list has no range to collapse
        Format(out, offset, separator, rangeSeparator);
        return;
    }
    out.Clear();
    // Only the outer ends remain: 1-2, 5, 9-12 with maxRanges 2 and the separator "..." becomes
    // "1...12".
    AppendRange(out, starts[0], ends[count - 1], offset, collapsedSeparator);
}

// Returns the number of digits read. With none, or with pos outside the text, value keeps what it
// had; a number too large becomes INT32_MAX.
int GPageRangeList::ReadNumber(const GBuffer& text, int pos, int& value) {
    if (pos < 0 || pos >= text.GetLength()) return 0;
    int64_t v = 0;
    int n = ReadDigits(text.GetData(), text.GetLength(), pos, v);
    if (n > 0) value = v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
    return n;
}

// Adding.

bool GPageRangeList::FindRange(int page, bool fromEnd, int& index) const {
    // On success index is the range holding the page, otherwise the place where a new range would
    // go. In 1-3, 7-9, page 8 gives true and 1, page 5 false and 1, page 12 false and 2.
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (starts[i].fromEnd == fromEnd && starts[i].page > page) {
            index = i;
            return false;
        }
        if (ends[i].fromEnd == fromEnd && ends[i].page >= page) {
            index = i;
            return true;
        }
    }
    index = count;
    return false;
}

// Within a block of one kind, ranges stay sorted and neither overlap nor touch; the other methods
// build on that. While all is set nothing is stored.
int GPageRangeList::Add(const GPageRef& startRef, const GPageRef& endRef) {
    if (all) return kUnchanged;
    GPageRef s = startRef;
    GPageRef e = endRef;
    // Mixed ends are swapped by bare number too, so "5-R1" is stored as R1-5. ResolveFromEnd adds
    // the range again and orders it by real pages.
    if (s.page > e.page) std::swap(s, e);
    int group = Group(s, e);
    if (s.fromEnd != e.fromEnd) {
        // One end of each kind says nothing about the pages between its ends
        // until the list is resolved, so such a range neither merges nor
        // swallows another; only the same range again is a repeat.
        int position = GetCount();
        for (int i = 0; i < GetCount(); ++i) {
            if (starts[i] == s && ends[i] == e) return kUnchanged;
            // The scan goes on after the position is found, since an identical range may still
            // follow.
            if (position == GetCount() && Precedes(group, s, e, i)) position = i;
        }
        InsertRange(position, s, e);
        return kInserted;
    }

    // The ranges of one kind form a block of their own, in the order of the
    // kinds, and merge only with each other.
    int begin = 0;
    while (begin < GetCount() && Group(starts[begin], ends[begin]) < group) ++begin;
    int limit = begin;
    while (limit < GetCount() && Group(starts[limit], ends[limit]) == group) ++limit;
    // Searches as FindRange does, but only between begin and limit, so index never leaves the
    // block of this kind.
    auto find = [&](int32_t page, int& index) {
        for (int i = begin; i < limit; ++i) {
            if (starts[i].page > page) {
                index = i;
                return false;
            }
            if (ends[i].page >= page) {
                index = i;
                return true;
            }
        }
        index = limit;
        return false;
    };
    int p = 0;
    int q = 0;
    // p and q are where the new start and end fall; the four cases below follow from whether each
    // lies inside an existing range. The examples there use the list 1-3, 6-8, 11-13.
    bool startInside = find(s.page, p);
    bool endInside = find(e.page, q);
    if (endInside && startInside) {
        if (q == p) return kUnchanged;
        // Adding 2-7 has p = 0 and q = 1: the first range takes the end 8, the second is removed,
        // and 1-8, 11-13 remain.
        ends[p] = ends[q];
        RemoveRanges(p + 1, q - p);
        return kMerged;
    }
    if (endInside) {
        // Adding 4-7 has p = q = 1: the range 6-8 starts at 4 instead, then touches 1-3 and joins
        // it to 1-8.
        RemoveRanges(p, q - p);
        starts[p] = s;
        Join(p - 1, p);
        return kMerged;
    }
    if (startInside) {
        // Adding 2-9 has p = 0 and q = 2: 6-8 is swallowed and the first range now ends at 9,
        // which does not touch 11.
        RemoveRanges(p + 1, q - p - 1);
        ends[p] = e;
        Join(p, p + 1);
        return kMerged;
    }
    // Adding 5-9 swallows 6-8 and takes its place. The join with the following range comes first,
    // because joining with the previous one removes index p and shifts what follows.
    RemoveRanges(p, q - p);
    InsertRange(p, s, e);
    Join(p, p + 1);
    Join(p - 1, p);
    // Counts as merged only if a range was swallowed; joining touching neighbours still answers
    // kInserted.
    return q == p ? kInserted : kMerged;
}

// Gives the block order: 0 for plain ranges, 1 and 2 for mixed ones, 3 for both ends counted from
// the last page.
int GPageRangeList::Group(const GPageRef& start, const GPageRef& end) {
    return (start.fromEnd ? 2 : 0) + (end.fromEnd ? 1 : 0);
}

// Orders by block, then start, then end; an equal range does not precede.
bool GPageRangeList::Precedes(int group, const GPageRef& s, const GPageRef& e, int index) const {
    int other = Group(starts[index], ends[index]);
    if (group != other) return group < other;
    if (s.page != starts[index].page) return s.page < starts[index].page;
    return e.page < ends[index].page;
}

bool GPageRangeList::IsOfKind(int index, bool fromEnd) const {
    return starts[index].fromEnd == fromEnd && ends[index].fromEnd == fromEnd;
}

int GPageRangeList::AddPage(int page) { return Add(GPageRef(page), GPageRef(page)); }

int GPageRangeList::AddRange(int first, int last) { return Add(GPageRef(first), GPageRef(last)); }

int GPageRangeList::AddPageFromEnd(int page) { return Add(GPageRef(page, true), GPageRef(page, true)); }

// A negative count runs backwards and includes the page itself: page 10 with 3 adds 10-12, with -3
// it adds 8-10.
int GPageRangeList::AddCount(int page, int count) {
    if (all || count == 0) return kUnchanged;
    if (count > 0) return AddRange(page, Clamp(int64_t(page) + count - 1));
    return AddRange(Clamp(int64_t(page) + count + 1), page);
}

int GPageRangeList::AddPages(const GArray<int>& pages) {
    if (all) return kUnchanged;
    int result = kUnchanged;
    for (int i = 0; i < pages.GetCount(); ++i) result |= AddPage(pages[i]);
    return result;
}

int GPageRangeList::AddList(const GPageRangeList& other) {
    if (all) return kUnchanged;
    // Copied first: other may be this list.
    GPageRangeList source(other);
    int result = kUnchanged;
    for (int i = 0; i < source.GetCount(); ++i) result |= Add(source.starts[i], source.ends[i]);
    return result;
}

// Other changes.

void GPageRangeList::Clear() {
    all = false;
    starts.SetSize(0);
    ends.SetSize(0);
}

// Clear must come first, as it resets the flag. Afterwards the adding methods change nothing until
// Clear or Parse drops it.
void GPageRangeList::SetAll() {
    Clear();
    all = true;
}

void GPageRangeList::RemoveAt(int index, int count) { RemoveRanges(index, count); }

void GPageRangeList::RemoveRanges(int index, int count) {
    int total = GetCount();
    // A negative index uses up part of the count: index -1 with count 3 removes the first two
    // ranges.
    if (index < 0) {
        count += index;
        index = 0;
    }
    if (count <= 0 || index >= total) return;
    if (count > total - index) count = total - index;
    // Going backwards keeps the indices still to be removed valid, and both arrays lose the same
    // entries.
    for (int k = index + count; k-- > index;) {
        starts.RemoveAt(k);
        ends.RemoveAt(k);
    }
}

void GPageRangeList::InsertRange(int index, const GPageRef& start, const GPageRef& end) {
    starts.InsertAt(index, start);
    try {
        ends.InsertAt(index, end);
    } catch (...) {
        // Takes the start out again if storing the end fails, so the arrays keep equal lengths.
        starts.RemoveAt(index);
        throw;
    }
}

void GPageRangeList::MergeWithNext(int i, int j) {
    if (i < 0 || j >= GetCount()) return;
    Join(i, j);
}

void GPageRangeList::Join(int i, int j) {
    int count = GetCount();
    if (i < 0 || j < 0 || i >= count || j >= count || i == j) return;
    // Only ranges of one kind join: a range with one end of each kind does
    // not say which pages lie between its ends until it is resolved.
    bool kind = ends[i].fromEnd;
    if (!IsOfKind(i, kind) || !IsOfKind(j, kind)) return;
    // Joins ranges that touch exactly, such as 1-3 and 4-6. The sum is done in 64 bits because the
    // end may be the largest int.
    if (int64_t(ends[i].page) + 1 != starts[j].page) return;
    ends[i] = ends[j];
    RemoveRanges(j, 1);
}

void GPageRangeList::Offset(int delta) {
    auto shift = [delta](GPageRef& ref) {
        // Open ends stay open, and ends counted from the last page do not depend on the shift.
        if (ref.fromEnd || ref.page == kUnboundedStart || ref.page == kUnboundedEnd) return;
        ref.page = Clamp(int64_t(ref.page) + delta);
    };
    for (int i = 0; i < GetCount(); ++i) {
        shift(starts[i]);
        shift(ends[i]);
    }
}

void GPageRangeList::ResolveFromEnd(int pageCount) {
    if (!HasFromEnd()) return;
    auto resolve = [pageCount](const GPageRef& ref) {
        // R1 is the last page: with 10 pages R3 becomes 8. A number beyond the count is not cut
        // off, so R12 becomes -1.
        return ref.fromEnd ? GPageRef(Clamp(int64_t(pageCount) - ref.page + 1)) : ref;
    };
    // Resolving reverses the order of ranges from the end and may make them meet plain ones, so
    // each goes through Add again. R1-R3 of 10 pages arrives as 10 and 8 and is stored as 8-10.
    GPageRangeList resolved;
    for (int i = 0; i < GetCount(); ++i) resolved.Add(resolve(starts[i]), resolve(ends[i]));
    starts = std::move(resolved.starts);
    ends = std::move(resolved.ends);
}

// Queries.

void GPageRangeList::GetRange(int index, GPageRef& start, GPageRef& end) const {
    // An index outside the list leaves the output arguments untouched.
    if (index < 0 || index >= GetCount()) return;
    start = starts[index];
    end = ends[index];
}

void GPageRangeList::GetRange(int index, int& first, int& pageCount) const {
    if (index < 0 || index >= GetCount()) return;
    first = starts[index].page;
    pageCount = Clamp(int64_t(ends[index].page) - starts[index].page + 1);
}

int GPageRangeList::GetPageCount() const {
    if (all) return INT32_MAX;
    int64_t total = 0;
    // Summed in 64 bits, since a range with an open end can be longer than an int holds.
    for (int i = 0; i < GetCount(); ++i) total += int64_t(ends[i].page) - starts[i].page + 1;
    return Clamp(total);
}

bool GPageRangeList::Contains(int page) const {
    if (all) return true;
    for (int i = 0; i < GetCount(); ++i) {
        if (starts[i].page <= page && page <= ends[i].page) return true;
    }
    return false;
}

// Answers 1 for exactly one stored range, 0 for a part of one, 2 otherwise. With 1-3, 5-9, asking
// for 2-6 gives 2.
int GPageRangeList::ContainsRange(int first, int last) const {
    if (all) return 0;
    for (int i = 0; i < GetCount(); ++i) {
        if (starts[i].page == first && ends[i].page == last) return 1;
        if (starts[i].page <= first && last <= ends[i].page) return 0;
    }
    return 2;
}

// Steps through the listed pages: with 1-3, 7-9, page 2 leads to 3, 3 to 7, and 0 to the first
// page, 1. The last page returns itself, which is how a caller can notice the end.
int GPageRangeList::NextPage(int page) const {
    if (all) return Clamp(int64_t(page) + 1);
    int count = GetCount();
    int found = -1;
    for (int i = 0; i < count; ++i) {
        if (starts[i].page <= page) found = i;
    }
    if (found < 0) return count > 0 ? starts[0].page : page;
    if (page < ends[found].page) return page + 1;
    if (found + 1 < count) return starts[found + 1].page;
    return page;
}

// The mirror of NextPage: with 1-3, 7-9, page 8 leads to 7, 7 and 5 both to 3, and 12 to 9. The
// first page returns itself.
int GPageRangeList::PreviousPage(int page) const {
    if (all) return Clamp(int64_t(page) - 1);
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (ends[i].page >= page) {
            if (starts[i].page < page) return page - 1;
            if (i > 0) return ends[i - 1].page;
            return page;
        }
    }
    return count > 0 ? ends[count - 1].page : page;
}

void GPageRangeList::GetBounds(int& first, int& last) const {
    int count = GetCount();
    if (count == 0) {
        first = -1;
        last = -1;
        return;
    }
    first = starts[0].page;
    last = ends[0].page;
    // Every range is looked at, because blocks of different kinds are not in a common page order.
    for (int i = 1; i < count; ++i) {
        if (starts[i].page < first) first = starts[i].page;
        if (ends[i].page > last) last = ends[i].page;
    }
}

bool GPageRangeList::HasFromEnd() const {
    for (int i = 0; i < GetCount(); ++i) {
        if (starts[i].fromEnd || ends[i].fromEnd) return true;
    }
    return false;
}

bool GPageRangeList::IsValid() const {
    if (all) return true;
    if (starts.GetCount() != ends.GetCount()) return false;
    // The order holds among ranges whose ends are of one kind: plain ranges
    // among plain ones, ranges from the end among their own. A range with
    // one end of each kind is ordered against nothing.
    bool seen[2] = {false, false};
    int32_t lastEnd[2] = {0, 0};
    for (int i = 0; i < GetCount(); ++i) {
        const GPageRef& s = starts[i];
        const GPageRef& e = ends[i];
        if (s.fromEnd != e.fromEnd) continue;
        if (e.page < s.page) return false;
        int k = s.fromEnd ? 1 : 0;
        // Overlapping or unordered ranges fail; ranges that only touch, such as 1-3 and 4-5, pass.
        if (seen[k] && s.page <= lastEnd[k]) return false;
        seen[k] = true;
        lastEnd[k] = e.page;
    }
    return true;
}

// Compares the stored form, so R1 differs from the number of the last page even if both mean the
// same page.
bool GPageRangeList::operator==(const GPageRangeList& other) const {
    if (all != other.all || GetCount() != other.GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i) {
        if (starts[i] != other.starts[i] || ends[i] != other.ends[i]) return false;
    }
    return true;
}

// Answers 1 for equal lists, 0 when this list lies within the other and 2 otherwise. Ends counted
// from the last page cannot be placed without a page count and also give 2.
int GPageRangeList::Compare(const GPageRangeList& other) const {
    if (HasFromEnd() || other.HasFromEnd()) return 2;
    bool otherEmpty = !other.all && other.GetCount() == 0;
    if (GetCount() == 0) return otherEmpty ? 1 : 0;
    if (other.all) return 0;
    if (otherEmpty) return 2;
    bool allEqual = true;
    for (int i = 0; i < GetCount(); ++i) {
        bool covered = false;
        for (int j = 0; j < other.GetCount() && !covered; ++j) {
            if (starts[i] == other.starts[j] && ends[i] == other.ends[j]) {
                // Each range has to fit in a single range of the other list. That is enough
                // because Add has already merged plain ranges that touch.
                covered = true;
            } else if (other.starts[j].page <= starts[i].page && ends[i].page <= other.ends[j].page) {
                covered = true;
                allEqual = false;
            }
        }
        if (!covered) return 2;
    }
    // The count settles the case where every range has an exact match but the other list holds
    // more: 1-3 against 1-3, 7 gives 0.
    return allEqual && GetCount() >= other.GetCount() ? 1 : 0;
}
