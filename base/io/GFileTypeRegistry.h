#pragma once

#include <cstdint>

class GBuffer;
class GFileType;
class GString;

// Names the records that lookups add on the fly. Nothing in the library
// installs one, so such records have an empty name unless a host does.
class GFileTypeDelegate {
public:
    virtual ~GFileTypeDelegate() = default;
    virtual void NameForExtension(const GString& extension, GString& name) = 0;
    virtual void NameForCodes(uint32_t creator, uint32_t type, GString& name) = 0;
};

// The process-wide table of file kinds: by kind id, by extension and by Mac
// creator and type codes. Filled with the 44 built-in kinds when the base
// library starts and emptied when it stops; lookups of unknown extensions
// or codes add records, so those lookups always answer.
//
// No lock: lookups that add records change the table, so callers serialise
// lookups of unknown extensions or codes. Records stay valid until Term.
class GFileTypeRegistry {
public:
    // Registers the English names of the kinds and of the sniffed file
    // formats ("enUS"), then the built-in kinds. A registry filled already
    // is emptied first.
    static void Init();
    // Forgets the extension map and the default, then deletes every record
    // from the last to the first.
    static void Term();

    // Build a record and Add it.
    static GFileType* Register(int32_t nameID, const GString& extension, const GBuffer& creator,
                               const GBuffer& type, int32_t kindID);
    static GFileType* Register(const GString& name, const GString& extension, const GBuffer& creator,
                               const GBuffer& type, int32_t kindID);
    // Takes the record; maps its lower-cased extension to it unless that
    // extension is mapped already (the first registration keeps it).
    static GFileType* Add(GFileType* record);

    // The default record; when none was set, the first one (PDF), null for
    // an empty registry.
    static void SetDefault(GFileType* record);
    static GFileType* GetDefault();
    // Deletes the previous delegate.
    static void SetDelegate(GFileTypeDelegate* delegate);

    // First record of the kind id, or null.
    static GFileType* FindByID(int32_t kindID);
    // First record whose name equals the text exactly, or null.
    static GFileType* FindByName(const GString& name);
    // The record of the extension, any case ("PDF" finds "pdf"); an unknown
    // extension gets a new record (kind 0, codes "????"). Never null.
    static GFileType* FindByExtension(const GString& extension);
    // First record with those 4 bytes as creator (type), or null.
    static GFileType* FindByCreator(const GBuffer& creator);
    static GFileType* FindByType(const GBuffer& type);
    // The record for codes and an optional extension: an exact match of
    // known codes first, then one where "????" stands for any code (on either
    // side, but never a record without codes at all); else a new record
    // (kind 0) with those codes and that extension. Never null.
    static GFileType* FindByCreatorAndType(const GBuffer& creator, const GBuffer& type,
                                           const GString& extension);
    static GFileType* FindByCreatorAndType(uint32_t creator, uint32_t type, const GString& extension);

    // Number of records, and the record at an index in registration order.
    static int32_t GetCount();
    static GFileType* GetAt(int32_t index);

    // The string id of the display name of a file format that the content
    // sniffer reports: kinds 0 to 18 give 7201 to 7219, 19 to 21 give 7221
    // to 7223, anything else 7100 (which has no text). And that name in the
    // current language.
    static int32_t GetSniffedKindNameID(int32_t kind);
    static GString GetSniffedKindName(int32_t kind);
};
