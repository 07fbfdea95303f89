#include "fonts/encodings/GFParsedStream.h"

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GInStream.h"
#include "fonts/encodings/GFStreamKind.h"
#include "fonts/objects/GFException.h"
#include "fonts/objects/GFMessages.h"
#include "fonts/objects/GFParsedStreamFactory.h"

namespace {

const GPathName& EmptyPath() {
    static const GPathName empty;
    return empty;
}

GRef<GFParsedStreamImp> Unknown() { return GRef<GFParsedStreamImp>(new GFParsedStreamImp()); }

// What the factory makes of a source, or "Unknown": detection never fails
// with an exception of the library (memory exhaustion and the like pass).
template <class Source>
GRef<GFParsedStreamImp> ParseOrUnknown(Source&& source) {
    GRef<GFParsedStreamImp> parsed;
    try {
        parsed = GFParsedStreamFactory::Parse(std::forward<Source>(source));
    } catch (const GMemoryException&) {
        throw;
    } catch (const GException&) {
        parsed = nullptr;
    }
    return parsed ? parsed : Unknown();
}

}  // namespace

GFParsedStreamImp::GFParsedStreamImp() = default;

GFParsedStreamImp::~GFParsedStreamImp() = default;

bool GFParsedStreamImp::Equals(const GFParsedStreamImp& other) const {
    if (sources.IsEmpty() || other.sources.IsEmpty() || sources.GetCount() != other.sources.GetCount())
        return false;
    for (int32_t i = 0; i < sources.GetCount(); ++i) {
        if (!sources[i].IsEqual(other.sources[i])) return false;
    }
    return true;
}

const GName& GFParsedStreamImp::GetType() const { return GFStreamKind::Unknown(); }

bool GFParsedStreamImp::IsKindOf(const GName& kind) const { return kind == GFStreamKind::Unknown(); }

void GFParsedStreamImp::SetFilePath(const GPathName& path) {
    sources.SetSize(0);
    sources.Append(path);
}

void GFParsedStreamImp::SetFilePaths(const GArray<GPathName>& paths) { sources = paths; }

const GPathName& GFParsedStreamImp::GetFilePath() const {
    return sources.IsEmpty() ? EmptyPath() : sources[0];
}

GFParsedStream::GFParsedStream() = default;

GFParsedStream::GFParsedStream(const GPathName& path) {
    if (!path.IsEmpty() && GFileSystem::FileExistsNoThrow(path)) {
        imp = ParseOrUnknown(path);
    } else {
        imp = Unknown();
    }
    imp->SetFilePath(path);
}

GFParsedStream::GFParsedStream(const GArray<GPathName>& paths) {
    if (paths.GetCount() == 1) {
        *this = GFParsedStream(paths[0]);
        return;
    }
    bool present = !paths.IsEmpty();
    for (const GPathName& path : paths) {
        if (path.IsEmpty() || !GFileSystem::FileExistsNoThrow(path)) present = false;
    }
    imp = present ? ParseOrUnknown(paths) : Unknown();
    imp->SetFilePaths(paths);
}

GFParsedStream::GFParsedStream(const GInStream& stream) : imp(ParseOrUnknown(stream)) {}

GFParsedStream::GFParsedStream(std::unique_ptr<GBuffer> bytes)
    : imp(bytes ? ParseOrUnknown(std::move(bytes)) : Unknown()) {}

GFParsedStream::GFParsedStream(GRef<GFParsedStreamImp> i) : imp(std::move(i)) {}

GFParsedStream::GFParsedStream(const GFParsedStream& other) : imp(other.imp) {}

GFParsedStream& GFParsedStream::operator=(const GFParsedStream& other) {
    Assign(other);
    return *this;
}

GFParsedStream::~GFParsedStream() = default;

void GFParsedStream::Assign(const GFParsedStream& other) { imp = other.imp; }

void GFParsedStream::SetImplementation(GRef<GFParsedStreamImp> i) { imp = std::move(i); }

bool GFParsedStream::IsSameSource(const GFParsedStream& other) const {
    if (imp == other.imp) return true;
    if (!imp || !other.imp) return false;
    return imp->Equals(*other.imp);
}

GFParsedStreamImp& GFParsedStream::CheckedImp() const {
    if (!imp) throw GFException(GFMessage::kNoData);
    return *imp;
}

const GName& GFParsedStream::GetType() const { return CheckedImp().GetType(); }

const GPathName& GFParsedStream::GetFilePath() const { return CheckedImp().GetFilePath(); }

const GArray<GPathName>& GFParsedStream::GetFilePaths() const { return CheckedImp().GetFilePaths(); }

int32_t GFParsedStream::GetUseCount() const { return imp ? imp->GetRefCount() : 0; }

const GName& GFParsedStream::GetKindName() { return GFStreamKind::Unknown(); }

void GFParsedStream::NormalizeFontName(GString& name) {
    name.ToLower();
    GString nothing("");
    for (const char* drop : {" ", "-", "_", ","}) {
        GString find(drop);
        name.ReplaceAll(0, find, nothing);
    }
}

void GFParsedStream::NormalizeFontName(GBuffer& name) {
    GString text(name, GEncoding::GetASCII(), false);
    NormalizeFontName(text);
    GBuffer normal;
    text.ConvertTo(normal, GEncoding::GetASCII());
    name = normal;
}
