#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "presets/database/GfmFile.h"
#include "presets/database/GxfXml.h"

class GPathName;

// The base of every preset stored as an XML file. It owns the head all such
// files share: the root element with its xmlns attribute, the Version
// element (major number; a newer major makes the preset invalid, a newer
// minor leaves it valid but not fully understood) and the localised Name
// and Description elements. A kind names its root, namespace and newest
// version, and reads and writes the rest through the hooks.
//
// The written file: the XML declaration (UTF-8), then the root holding
// Version, the Name and the Description elements and the kind's elements,
// indented by two blanks.
class GxfXmlPreset : public GfmFileProperties {
public:
    GxfXmlPreset(const GString& rootName, const GString& namespaceURI, int32_t supportedVersion);
    ~GxfXmlPreset() override;

    // GfmFileProperties.
    bool IsValid() const override;
    bool IsModified() const override;
    void GetName(GString& out) const override;
    // Nothing when the text is the current name; else the names become the
    // one entry of the current language.
    void SetName(const GString& name) override;
    void GetAuthor(GString& out) const override;
    void GetCompany(GString& out) const override;
    void GetDescription(GString& out) const override;
    void SetDescription(const GString& description) override;
    void GetLastChanged(GDateValue& out) const override;
    void GetExtraInfo(GfmInfoDict& out) const override;

    virtual void SetModified(bool modified);

    // Parses the file and reads it; a missing or malformed file makes the
    // preset invalid and throws nothing.
    void LoadFromFile(const GPathName& path);
    // Writes the whole file through a new file renamed over the target, so
    // a failure leaves the old file as it was; a link is written through, a
    // device or pipe written into. Throws GCustomException 4500011 when the
    // XML writer fails, and when the file cannot be written (with the text
    // of 4500013 and the path, its full stop replaced by ": " and the cause,
    // "write: No space left on device"); a missing folder is not made.
    void SaveToFile(const GPathName& path);
    // The bytes SaveToFile writes; its failures, without a path.
    GBuffer SaveToBuffer();
    // Reads a parsed document (null: invalid).
    void ReadFromXml(xmlDocPtr document);
    // Writes the root element and everything in it.
    void WriteToXml(xmlTextWriterPtr writer);

    void SetVersion(int32_t version);
    int32_t GetVersion() const { return version; }
    int32_t GetReadVersion() const { return readVersion; }
    bool IsNewerVersion() const { return readVersion > supportedVersion; }
    void MarkInvalid() { valid = false; }
    // The preset is no longer fully understood; a non-empty text is kept.
    bool AddWarning(const GString& text);
    // out becomes the warnings; valid and fully understood.
    bool GetWarnings(GArray<GString>& out) const;
    bool IsComplete() const;

    const GxfLocalizedTextList& GetNames() const { return names; }
    const GxfLocalizedTextList& GetDescriptions() const { return descriptions; }
    const GBuffer& GetRootName() const { return rootName; }
    const GBuffer& GetNamespaceURI() const { return namespaceURI; }

protected:
    // One child node of the root that the base does not know (text nodes
    // and comments included).
    virtual void ReadElement(xmlNodePtr node) = 0;
    // The kind's elements, after the name and description.
    virtual void WriteElements(xmlTextWriterPtr writer) = 0;
    virtual void BeginRead();
    // Also called when the read ends by an exception.
    virtual void EndRead();
    virtual void BeginWrite();
    virtual void EndWrite();

    // The localised lists as a whole, as a kind that reads them elsewhere
    // takes them over.
    void SetNameList(const GxfLocalizedTextList& list) { names = list; }
    void SetDescriptionList(const GxfLocalizedTextList& list) { descriptions = list; }

    // The document being read, while ReadFromXml runs.
    xmlDocPtr GetCurrentDocument() const { return currentDocument; }

private:
    // The whole document; write errors name the path given.
    GBuffer WriteDocument(const GString& nativePath);
    void ReadChildren(xmlNodePtr root);
    void ReadVersion(xmlNodePtr node);

    GBuffer rootName;
    GBuffer namespaceURI;
    int32_t supportedVersion;
    GxfLocalizedTextList names;
    GxfLocalizedTextList descriptions;
    int32_t version;
    int32_t readVersion;
    bool valid = true;
    bool fullyUnderstood = true;
    GArray<GString> warnings;
    bool modified = false;
    xmlDocPtr currentDocument = nullptr;
};
