/*
 * Keeps objects in pages of a temporary file, each as a chain of page numbers. In links, links[p]
 * is the page after p, 0 ends a chain and links[0] heads the free pages. An output stream fills a
 * new chain and commits it in its destructor, so an object being rewritten keeps its old chain
 * until then. Input streams follow the committed chain, and patch streams overwrite bytes in place
 * without adding pages.
 */
#include "pdf/file/GANativeTempStore.h"

#include <algorithm>

#include "pdf/file/GANativePDFTempFile.h"

GANativeTempIndex::GANativeTempIndex(GANativePDFTempFile& pageFile) : file(pageFile) {
    links.Append(1);
    links.Append(0);
}

uint32_t GANativeTempIndex::AllocatePage(uint32_t after) {
    const uint32_t page = links[0];
    // Taking the frontier makes a new one: the first call answers page 1, adds a slot and leaves
    // page 2 at the head.
    if (page == GetFrontier()) {
        links.Append(0);
        links[0] = GetFrontier();
    } else {
        links[0] = links[page];
    }
    // Cleared only after the head has moved on, as links[page] was the way to the next free page.
    links[page] = 0;
    if (after != 0) links[after] = page;
    return page;
}

uint32_t GANativeTempIndex::StartChain(const GAObjectID& id) {
    const uint32_t page = AllocatePage(0);
    // A first chain goes straight into committed; only a rewrite waits in pending.
    if (committed.Find(id)) {
        // A pending chain never committed goes back to the free pages.
        if (const uint32_t* old = pending.Find(id)) {
            // Copied out because the entry behind the pointer ends with Remove; Commit and Remove
            // do the same.
            const uint32_t first = *old;
            pending.Remove(id);
            FreeChain(first);
        }
        pending.Set(id, page);
    } else {
        committed.Set(id, page);
    }
    return page;
}

uint32_t GANativeTempIndex::GetFirstPage(const GAObjectID& id) const {
    const uint32_t* first = committed.Find(id);
    return first ? *first : 0;
}

uint32_t GANativeTempIndex::GetNextPage(uint32_t page) const {
    return page < static_cast<uint32_t>(links.GetCount()) ? links[page] : 0;
}

int64_t GANativeTempIndex::GetLength(const GAObjectID& id) const {
    const int64_t* length = lengths.Find(id);
    return length ? *length : 0;
}

void GANativeTempIndex::SetLength(const GAObjectID& id, int64_t length) { lengths.Set(id, length); }

void GANativeTempIndex::Commit(const GAObjectID& id) {
    const uint32_t* found = pending.Find(id);
    // Nothing is pending after a first write, whose chain StartChain has already committed.
    if (!found) return;
    const uint32_t first = *found;
    pending.Remove(id);
    Remove(id);
    committed.Set(id, first);
}

void GANativeTempIndex::Remove(const GAObjectID& id) {
    const uint32_t* found = committed.Find(id);
    if (!found) return;
    const uint32_t chain = *found;
    committed.Remove(id);
    FreeChain(chain);
}

void GANativeTempIndex::FreeChain(uint32_t chain) {
    // Walked first, while links still holds the chain that the merge rewrites.
    for (uint32_t p = chain; p != 0; p = links[p]) file.DropPage(p);
    // Merge the (ascending) chain into the free chain, keeping it ascending.
    uint32_t before = 0;
    uint32_t free = links[0];
    while (chain != 0) {
        // With free pages 1, 3, 6 and a chain 2, 4, page 2 goes in behind 1 and 4 behind 3. Both
        // positions only move forward, so the single pass relies on ascending chains.
        while (free != 0 && free < chain) {
            before = free;
            free = links[free];
        }
        const uint32_t next = links[chain];
        links[before] = chain;
        links[chain] = free;
        before = chain;
        chain = next;
    }
}

void GANativeTempIndex::GetFreeChain(GArray<uint32_t>& out) const {
    out.SetSize(0);
    for (uint32_t p = links[0]; p != 0; p = links[p]) {
        out.Append(p);
        if (p == GetFrontier()) break;
    }
}

GANativeTempOutStream::GANativeTempOutStream(const GAObjectID& object, GANativePDFTempFile& pageFile)
    : file(pageFile), id(object), page(pageFile.GetIndex().StartChain(object)) {}

GANativeTempOutStream::~GANativeTempOutStream() {
    file.GetIndex().SetLength(id, length);
    file.GetIndex().Commit(id);
}

int32_t GANativeTempOutStream::Write(const GBuffer& data) {
    const int32_t total = data.GetLength();
    const int32_t pageSize = file.GetPageSize();
    int32_t done = 0;
    GBuffer piece;
    while (done < total) {
        const int32_t n = std::min(pageSize - offset, total - done);
        data.MidInto(done, n, piece);
        file.WritePage(page, piece, offset);
        done += n;
        length += n;
        offset += n;
        // A full page gets a successor at once, so offset stays below the page size; data that
        // exactly fills its pages leaves an empty one at the end.
        if (offset == pageSize) {
            offset = 0;
            page = file.GetIndex().AllocatePage(page);
        }
    }
    return total;
}

GANativeTempInStream::GANativeTempInStream(const GAObjectID& object, GANativePDFTempFile& pageFile)
    : file(pageFile),
      id(object),
      page(pageFile.GetIndex().GetFirstPage(object)),
      length(pageFile.GetIndex().GetLength(object)) {}

std::unique_ptr<GInStream> GANativeTempInStream::Clone() const {
    return std::make_unique<GANativeTempInStream>(*this);
}

int64_t GANativeTempInStream::Walk(int64_t wanted, GBuffer* out) {
    // Bounded by the recorded length, since the chain may run on behind the data.
    int64_t n = std::min(wanted, length - position);
    int64_t done = 0;
    const int32_t pageSize = file.GetPageSize();
    GBuffer piece;
    while (n > 0 && page != 0) {
        // With pages of 4096 and offset 4000, 200 bytes are taken as 96 here and 104 from the next
        // page.
        const int32_t k = static_cast<int32_t>(std::min<int64_t>(pageSize - offset, n));
        if (out) {
            if (!file.ReadPage(page, piece, offset, k)) break;
            out->Append(piece.GetData(), piece.GetLength());
        }
        position += k;
        offset += k;
        done += k;
        n -= k;
        if (offset == pageSize) {
            offset = 0;
            page = file.GetIndex().GetNextPage(page);
        }
    }
    return done;
}

int32_t GANativeTempInStream::Read(GBuffer& out, int32_t max) {
    out.SetLength(0);
    Walk(max, &out);
    // A max of 0 also answers -1, not just the end of the data.
    return out.GetLength() > 0 ? out.GetLength() : -1;
}

int64_t GANativeTempInStream::Skip(int64_t n) { return Walk(n, nullptr); }

void GANativeTempInStream::Reset() {
    page = file.GetIndex().GetFirstPage(id);
    offset = 0;
    position = 0;
}

GANativeTempPatchStream::GANativeTempPatchStream(const GAObjectID& object, int64_t byteOffset,
                                                 GANativePDFTempFile& pageFile)
    : file(pageFile), id(object) {
    const int32_t pageSize = file.GetPageSize();
    page = file.GetIndex().GetFirstPage(id);
    int64_t left = byteOffset;
    // An offset of 9000 with pages of 4096 passes two pages and leaves 808 in the third.
    while (page != 0 && left >= pageSize) {
        left -= pageSize;
        page = file.GetIndex().GetNextPage(page);
    }
    offset = static_cast<int32_t>(left);
    // The order keeps LoadPage from running without a page or at a negative offset.
    stopped = page == 0 || byteOffset < 0 || !LoadPage();
}

bool GANativeTempPatchStream::LoadPage() { return file.ReadPage(page, copy, 0, file.GetPageSize()); }

GANativeTempPatchStream::~GANativeTempPatchStream() {
    // Small writes change only copy, so the last page reaches the file here. Once stopped, the
    // bytes accepted are already written.
    if (!stopped) file.WritePage(page, copy, 0);
}

int32_t GANativeTempPatchStream::Write(const GBuffer& data) {
    if (stopped) return 0;
    const int32_t pageSize = file.GetPageSize();
    const int32_t total = data.GetLength();
    // Strictly less: a write ending exactly at the page's end must go on below, where the page is
    // stored and the next one taken.
    if (offset + total < pageSize) {
        copy.Replace(offset, total, data);
        offset += total;
        return total;
    }
    int32_t done = pageSize - offset;
    copy.Replace(offset, done, data.GetData(), done);
    file.WritePage(page, copy, 0);
    page = file.GetIndex().GetNextPage(page);
    offset = 0;
    GBuffer piece;
    // Whole pages bypass copy. With pages of 4096, 5000 bytes from offset 4000 go as 96, 4096 and
    // 808, the last part into copy.
    while (total - done >= pageSize) {
        if (page == 0) {
            stopped = true;
            return done;
        }
        data.MidInto(done, pageSize, piece);
        file.WritePage(page, piece, 0);
        done += pageSize;
        page = file.GetIndex().GetNextPage(page);
    }
    if (page == 0) {
        stopped = true;
        return done;
    }
    // Loaded even when no bytes are left, because the next write or the destructor needs copy to
    // hold this page.
    if (!LoadPage()) {
        stopped = true;
        return done;
    }
    if (done < total) {
        copy.Replace(0, total - done, data.GetData() + done, total - done);
        offset = total - done;
    }
    return total;
}
