/*
 * Reads a preset from an XML document and writes it back. The version and the localised names and
 * descriptions are handled here, while ReadElement and WriteElements deal with the rest of the
 * root's content. A read first resets the state and then lets its findings lower it: valid falls
 * for a wrong root or version, fullyUnderstood for a warning or a minor version above 0. BeginRead
 * and EndRead, and BeginWrite and EndWrite, bracket the work on failure too. A save builds the
 * whole document in memory before it touches the file.
 */
#include "presets/database/GxfXmlPreset.h"

#include <libxml/xmlstring.h>

#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "base/io/GSafeSave.h"
#include "base/io/GStringFileManager.h"
#include "presets/database/GfmMessages.h"

namespace {

// The registered text of a message, or its built-in English text.
GString MessageText(int32_t id) {
    GString text;
    if (GStringFileManager::TryGetString(id, text)) return text;
    int32_t count = 0;
    const GfmMessages::Row* rows = GfmMessages::GetXmlPresetTable(count);
    for (int32_t i = 0; i < count; ++i) {
        if (rows[i].id == id) return GString(rows[i].text);
    }
    return GString();
}

// The message with the cause of the failure after it, in place of its final
// full stop, so that it starts as it always did: "... at path '/x/y.xml':
// write: No space left on device".
[[noreturn]] void ThrowWriteError(int32_t textID, const GString& argument, const GString& cause = GString()) {
    GString text = MessageText(textID);
    text.Format(argument);
    if (!cause.IsEmpty()) {
        text.ToUnicode();
        const int units = text.GetBuffer().GetLength() / 2;
        // Only a full stop in last place goes, so one inside the path stays: "a.b." has 4 units
        // and its last dot at 3, "a.b" has 3 with its dot at 1. On an empty text units - 1 is -1,
        // which a search that finds nothing could match, hence the test for units > 0.
        if (units > 0 && text.ReverseFindChar('.', units - 1) == units - 1) text.Remove(units - 1, 1);
        text += GString(": ");
        text += cause;
    }
    throw GCustomException(GfmMessageCode::kXmlWriteError, text);
}

GString Utf8Text(const GBuffer& bytes) { return GString(bytes, GEncoding::GetUTF8(), true); }

struct WriterFree {
    void operator()(xmlTextWriterPtr writer) const { xmlFreeTextWriter(writer); }
};
struct BufferFree {
    void operator()(xmlBufferPtr buffer) const { xmlBufferFree(buffer); }
};

}  // namespace

GxfXmlPreset::GxfXmlPreset(const GString& root, const GString& ns, int32_t supported)
    : rootName(root.ToBuffer(GEncoding::GetUTF8())),
      namespaceURI(ns.ToBuffer(GEncoding::GetUTF8())),
      supportedVersion(supported),
      version(supported),
      readVersion(supported) {}

GxfXmlPreset::~GxfXmlPreset() = default;

bool GxfXmlPreset::IsValid() const { return valid; }
bool GxfXmlPreset::IsModified() const { return modified; }

void GxfXmlPreset::GetName(GString& out) const { out = GxfXml::GetLocalizedText(names); }

// The name is compared with the text shown for the current language. Setting that same text keeps
// the other languages; another text replaces the whole list with one entry, so translations are
// dropped.
void GxfXmlPreset::SetName(const GString& name) {
    if (name == GxfXml::GetLocalizedText(names)) return;
    GxfXml::SetLocalizedText(names, name);
    SetModified(true);
}

void GxfXmlPreset::GetAuthor(GString& out) const { out.Clear(); }
void GxfXmlPreset::GetCompany(GString& out) const { out.Clear(); }

void GxfXmlPreset::GetDescription(GString& out) const { out = GxfXml::GetLocalizedText(descriptions); }

void GxfXmlPreset::SetDescription(const GString& description) {
    if (description == GxfXml::GetLocalizedText(descriptions)) return;
    GxfXml::SetLocalizedText(descriptions, description);
    SetModified(true);
}

void GxfXmlPreset::GetLastChanged(GDateValue&) const {}
void GxfXmlPreset::GetExtraInfo(GfmInfoDict&) const {}

void GxfXmlPreset::SetModified(bool value) { modified = value; }

void GxfXmlPreset::SetVersion(int32_t value) {
    version = value;
    SetModified(true);
}

// An empty text still marks the preset as not fully understood; it just adds no line to the
// warnings.
bool GxfXmlPreset::AddWarning(const GString& text) {
    fullyUnderstood = false;
    if (!text.IsEmpty()) warnings.Append(text);
    return true;
}

bool GxfXmlPreset::GetWarnings(GArray<GString>& out) const {
    out = warnings;
    return IsValid() && fullyUnderstood;
}

bool GxfXmlPreset::IsComplete() const {
    GArray<GString> scratch;
    return GetWarnings(scratch);
}

void GxfXmlPreset::BeginRead() {}
void GxfXmlPreset::EndRead() {}
void GxfXmlPreset::BeginWrite() {}
void GxfXmlPreset::EndWrite() {}

void GxfXmlPreset::LoadFromFile(const GPathName& path) {
    GxfXmlDocument document = GxfXmlReadFile(path);
    ReadFromXml(document.get());
}

void GxfXmlPreset::ReadFromXml(xmlDocPtr document) {
    BeginRead();
    // Restoring the earlier pointer rather than null lets a read run inside another, and keeps
    // currentDocument from pointing at a document that LoadFromFile has freed.
    xmlDocPtr saved = currentDocument;
    currentDocument = document;
    // Put back on every way out; a kind whose EndRead fails has not read
    // the file through, and such a preset must not be saved over it.
    auto finish = [this, saved] {
        currentDocument = saved;
        // finish also runs while another exception is being handled; one escaping from EndRead
        // would take its place.
        try {
            EndRead();
        } catch (...) {
            valid = false;
        }
    };
    try {
        SetModified(false);
        valid = true;
        fullyUnderstood = true;
        warnings.SetSize(0);
        names.SetSize(0);
        descriptions.SetSize(0);
        // 0 stands for no version found: a document without a Version element, or whose major
        // number reads as 0, is turned down after the children are read.
        readVersion = 0;
        version = supportedVersion;
        xmlNodePtr root = document ? xmlDocGetRootElement(document) : nullptr;
        if (!root) {
            valid = false;
        } else if (GxfXmlNodeName(root).ToBuffer(GEncoding::GetUTF8()) != rootName) {
            valid = false;
        } else {
            ReadChildren(root);
        }
        if (readVersion == 0) valid = false;
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void GxfXmlPreset::ReadChildren(xmlNodePtr root) {
    bool nameFromID = false;
    bool descriptionFromID = false;
    GxfLocalizedTextIndex nameIndex(names);
    GxfLocalizedTextIndex descriptionIndex(descriptions);
    for (xmlNodePtr child = root->children; child; child = child->next) {
        const GBuffer name = GxfXmlNodeName(child).ToBuffer(GEncoding::GetUTF8());
        if (name == GBuffer("Version")) {
            ReadVersion(child);
        } else if (name == GBuffer("Name")) {
            // A NameID wins over Name elements on either side of it: the earlier ones are replaced
            // by its text and the later ones skipped.
            if (!nameFromID) nameIndex.Read(child);
        } else if (name == GBuffer("Description")) {
            if (!descriptionFromID) descriptionIndex.Read(child);
        } else if (name == GBuffer("NameID") || name == GBuffer("DescriptionID")) {
            const int32_t id = GfmInfoRecord::LeadingInteger(GxfXmlNodeText(child, true));
            if (id < 2) continue;
            const bool isName = name == GBuffer("NameID");
            // This changes the list behind the index, whose positions may now lie past the single
            // entry left, so the Rebuild must follow before the next Put.
            GxfXml::SetLocalizedText(isName ? names : descriptions, GStringFileManager::GetString(id));
            (isName ? nameIndex : descriptionIndex).Rebuild();
            (isName ? nameFromID : descriptionFromID) = true;
        } else {
            // The blank text nodes between elements land here too, under libxml2's name "text", so
            // ReadElement has to put up with nodes that are no elements.
            ReadElement(child);
        }
    }
}

// With version 2 supported, "2.0" reads in full, "2.1" stays valid but not fully understood, and
// "3.0" is invalid, though the remaining children are still read.
void GxfXmlPreset::ReadVersion(xmlNodePtr node) {
    GArray<GString> parts;
    GString::Split(GxfXmlNodeText(node, true), GString("."), parts, true);
    readVersion = parts.IsEmpty() ? 0 : GfmInfoRecord::LeadingInteger(parts[0]);
    const int32_t minor = parts.GetCount() > 1 ? GfmInfoRecord::LeadingInteger(parts[1]) : 0;
    if (readVersion > supportedVersion) valid = false;
    if (minor > 0) fullyUnderstood = false;
}

void GxfXmlPreset::WriteToXml(xmlTextWriterPtr writer) {
    BeginWrite();
    bool rootOpen = false;
    try {
        const GString rootText = Utf8Text(rootName);
        if (xmlTextWriterStartElement(writer, BAD_CAST rootName.GetCString()) < 0)
            ThrowWriteError(GfmMessageCode::kXmlReadErrorOfType, rootText);
        rootOpen = true;
        if (xmlTextWriterWriteAttribute(writer, BAD_CAST "xmlns", BAD_CAST namespaceURI.GetCString()) < 0)
            ThrowWriteError(GfmMessageCode::kXmlReadErrorOfType, rootText);
        if (xmlTextWriterWriteElement(writer, BAD_CAST "Version", BAD_CAST GBuffer(version).GetCString()) < 0)
            ThrowWriteError(GfmMessageCode::kXmlReadErrorOfType, rootText);
        GxfXml::WriteLocalizedText(names, writer, "Name");
        GxfXml::WriteLocalizedText(descriptions, writer, "Description");
        WriteElements(writer);
    } catch (...) {
        // The root is closed only if it was opened, and the first exception goes on to the caller
        // whatever EndWrite does.
        if (rootOpen) xmlTextWriterEndElement(writer);
        try {
            EndWrite();
        } catch (...) {
        }
        throw;
    }
    xmlTextWriterEndElement(writer);
    try {
        EndWrite();
    } catch (...) {
    }
}

GBuffer GxfXmlPreset::WriteDocument(const GString& nativePath) {
    // The buffer is declared before the writer so that it is destroyed after it: freeing the
    // writer flushes into the buffer, also when WriteToXml throws.
    std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    if (!buffer) ThrowWriteError(GfmMessageCode::kXmlWriteErrorAtPath, nativePath);
    std::unique_ptr<xmlTextWriter, WriterFree> writer(xmlNewTextWriterMemory(buffer.get(), 0));
    if (!writer || xmlTextWriterSetIndent(writer.get(), 1) < 0 ||
        xmlTextWriterSetIndentString(writer.get(), BAD_CAST "  ") < 0 ||
        xmlTextWriterStartDocument(writer.get(), nullptr, "UTF-8", nullptr) < 0)
        ThrowWriteError(GfmMessageCode::kXmlWriteErrorAtPath, nativePath);
    WriteToXml(writer.get());
    xmlTextWriterEndDocument(writer.get());
    // Freeing the writer flushes what it holds into the buffer.
    writer.reset();
    GBuffer bytes;
    bytes.Append(xmlBufferContent(buffer.get()), xmlBufferLength(buffer.get()));
    return bytes;
}

GBuffer GxfXmlPreset::SaveToBuffer() { return WriteDocument(GString()); }

void GxfXmlPreset::SaveToFile(const GPathName& path) {
    // The document is complete in memory before the path is opened for writing, so a failure to
    // build it leaves an existing file as it was.
    const GBuffer bytes = WriteDocument(path.GetNativePath());
    // A file that cannot be written is the writer's failure at that path,
    // with the system's cause; a missing folder is not made.
    try {
        GSafeSave::WriteFile(path, bytes);
    } catch (const GException& e) {
        ThrowWriteError(GfmMessageCode::kXmlWriteErrorAtPath, path.GetNativePath(), e.GetMessageText());
    }
}
