/*
 * Opens the data of a PDF stream and deciphers the strings of loaded objects. GAOpenStreamData
 * takes the bytes either from an external file, through ExternalName and OpenExternal, or from a
 * range of the document, deciphers only the latter, and puts the filter chain on last.
 * GADecryptObject walks an object with the path of dictionary keys in hand, because that path
 * decides which strings are left as they are. Refusals and failed opens leave as exceptions.
 */
#include "pdf/file/GANativeStreamData.h"

#include <memory>
#include <string>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GPartialInStream.h"
#include "base/io/GPathName.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GAStdSecurityHandler.h"
#include "pdf/file/GAStreamDecoding.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADictInlineImp.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GAObjectID.h"
#include "pdf/objects/GAObjectInlineImp.h"
#include "pdf/objects/GAString.h"

namespace {

struct Keys {
    GName contents{"Contents"}, ur3{"UR3"}, perms{"Perms"}, filter{"Filter"}, decodeParms{"DecodeParms"},
        name{"Name"}, length{"Length"}, f{"F"}, ef{"EF"}, fs{"FS"}, uf{"UF"}, unix{"Unix"};
};

const Keys& K() {
    // Made on the first call, so the names do not depend on the order in which static objects of
    // other files are set up.
    static const Keys keys;
    return keys;
}

// Deeper containers are left as they are: the parser never makes them.
constexpr int kMaxDepth = 512;

GAObject Decrypt(const GAObject& object, const GAStdSecurityHandler& handler, int32_t number,
                 int32_t generation, GArray<GName>& path, int depth) {
    // The object handed in has depth 0, so levels 0 to 512 are worked on and a container at 513
    // comes back with its strings unchanged.
    if (!object.IsValid() || depth > kMaxDepth) return object;
    switch (object.GetType()) {
        case kGAStringType: {
            GAString s(object);
            const bool hex = s.IsHex();
            if (GAIsExemptString(path, hex)) return object;
            GBuffer bytes = s.GetBytes();
            handler.DecryptString(bytes, number, generation);
            auto* imp = new GAStringInlineImp(nullptr, bytes);
            imp->SetHex(hex);
            return GAObject(imp);
        }
        case kGAArrayType: {
            GAArray array(object);
            for (int32_t i = 0; i < array.GetCount(); ++i) {
                GAObject element = array.Get(i);
                // No index goes on the path: an element is judged by the key its array stands
                // under, so a hex string in an array under Contents is exempt too. Number and
                // generation stay those of the indirect object at every level.
                GAObject done = Decrypt(element, handler, number, generation, path, depth + 1);
                // Containers come back with the same implementation, changed inside; only a
                // replaced string has a new one and needs storing.
                if (done.GetImp() != element.GetImp()) array.Put(i, done);
            }
            return object;
        }
        case kGADictType: {
            GADict dict(object);
            GArray<GName> keys;
            {
                // The loader's dictionaries are in memory, without a document.
                GADictIteratorInlineImp it(*static_cast<GADictInlineImp*>(dict.GetImp()->AsDict()));
                GName key;
                while (it.NextKey(key)) keys.Append(key);
            }
            for (const GName& key : keys) {
                GAObject value = dict.Get(key);
                // Pushed for this one value and taken off again, so that its siblings are judged
                // by their own keys.
                path.Append(key);
                GAObject done = Decrypt(value, handler, number, generation, path, depth + 1);
                path.RemoveLast();
                if (done.GetImp() != value.GetImp()) dict.Put(key, done);
            }
            return object;
        }
        default:
            return object;
    }
}

// Refusal by policy, an unusable name and a failed read all end in this one code.
[[noreturn]] void External() { throw GASimpleException(GAExceptionCode::kExternalFileOpen); }

// The UTF-8 path a string of a file specification names.
std::string PathText(const GAObject& value) {
    // An empty result means no usable name; OpenExternal turns it away.
    if (!value.IsValid() || value.GetType() != kGAStringType) return std::string();
    GString text;
    GADecodeTextString(GAString(value).GetBytes(), text);
    GBuffer utf8;
    text.ConvertTo(utf8, GEncoding::GetUTF8());
    return std::string(utf8.GetData(), static_cast<size_t>(utf8.GetLength()));
}

// The file name of F: a string, or a file specification's; 1000117 for a
// URL, 1000118 for an embedded file.
std::string ExternalName(const GAObject& f) {
    if (f.GetType() == kGAStringType) return PathText(f);
    if (f.GetType() != kGADictType) return std::string();
    GADict spec(f);
    // EF is looked at first: a specification with both EF and a file name counts as embedded and
    // is not opened by that name.
    if (spec.Has(K().ef)) throw GASimpleException(GAExceptionCode::kEmbeddedFileSpec);
    GAObject fs = spec.Get(K().fs);
    if (fs.GetType() == kGANameType) {
        if (GAName(fs) == "URL") throw GASimpleException(GAExceptionCode::kURLFileSpec);
        return std::string();
    }
    // Presence alone decides among UF, F and Unix: a UF that is not a string gives an empty name,
    // without falling back to F.
    if (spec.Has(K().uf)) return PathText(spec.Get(K().uf));
    if (spec.Has(K().f)) return PathText(spec.Get(K().f));
    return PathText(spec.Get(K().unix));
}

// A regular file below the document's folder, read whole within the cap.
std::unique_ptr<GInStream> OpenExternal(const GPathName& documentPath, const std::string& name,
                                        const GAExternalStreamPolicy& policy) {
    // System calls end a path at a zero byte, so such a name could open a different file from the
    // one it spells.
    if (name.empty() || name.find('\0') != std::string::npos) External();
    std::unique_ptr<GBuffer> bytes(new GBuffer);
    if (!GFileSystem::ReadRegularFileBeneath(documentPath.GetParent(),
                                             GBuffer(name.data(), static_cast<int32_t>(name.size())),
                                             policy.maxBytes, *bytes))
        External();
    return std::make_unique<GMemoryInStream>(bytes.release());
}

}  // namespace

bool GAIsExemptString(const GArray<GName>& path, bool hex) {
    const int32_t n = path.GetCount();
    // A string that is an indirect object by itself has an empty path and is not exempt.
    if (n == 0 || path[n - 1] != K().contents) return false;
    if (hex) return true;
    // Paths start at the indirect object, so Perms is missing when its dictionary is one itself.
    // {UR3, Contents} and {Perms, UR3, Contents} qualify, {Other, UR3, Contents} does not. The
    // test n == 2 must stand before path[n - 3], which would reach in front of the array.
    return n >= 2 && path[n - 2] == K().ur3 && (n == 2 || path[n - 3] == K().perms);
}

bool GAHasIdentityCryptFilter(const GADict& dict) {
    GAObject filter = dict.Get(K().filter);
    GAObject parms = dict.Get(K().decodeParms);
    GAObject params;
    if (filter.GetType() == kGANameType) {
        if (GAName(filter) != "Crypt") return false;
        // A single filter may still have its parameters in an array; the first element then
        // counts.
        params = parms.GetType() == kGAArrayType ? GAArray(parms).Get(0) : parms;
    } else if (filter.GetType() == kGAArrayType) {
        GAArray list(filter);
        int32_t at = -1;
        for (int32_t i = 0; i < list.GetCount() && at < 0; ++i) {
            GAObject element = list.Get(i);
            if (element.GetType() == kGANameType && GAName(element) == "Crypt") at = i;
        }
        if (at < 0) return false;
        // Parameters run parallel to the filters: for [FlateDecode Crypt] at is 1, so the second
        // element of DecodeParms is taken. Parameters outside an array are used only for the first
        // filter; for a later Crypt params stays unset.
        if (parms.GetType() == kGAArrayType)
            params = GAArray(parms).Get(at);
        else if (at == 0)
            params = parms;
    } else {
        return false;
    }
    // Identity is the default of a Crypt filter, so missing parameters and a missing Name both
    // count as Identity.
    if (!params.IsValid() || params.GetType() == kGANullType) return true;
    if (params.GetType() != kGADictType) return false;
    GAObject name = GADict(params).Get(K().name);
    if (!name.IsValid() || name.GetType() == kGANullType) return true;
    return name.GetType() == kGANameType && GAName(name) == "Identity";
}

GAObject GADecryptObject(const GAObject& object, const GAStdSecurityHandler& handler, int32_t number,
                         int32_t generation) {
    GArray<GName> path;
    return Decrypt(object, handler, number, generation, path, 0);
}

bool GAHasExternalData(const GADict& dict) {
    GAObject f = dict.Get(K().f);
    // An explicit null counts as no F.
    return f.IsValid() && f.GetType() != kGANullType;
}

std::unique_ptr<GInStream> GAOpenExternalStreamData(const GPathName& documentPath, const GADict& dict,
                                                    const GAExternalStreamPolicy& policy) {
    // Worked out before the policy is asked, so a URL or an embedded file is reported by its own
    // code even when external data is not allowed.
    const std::string name = ExternalName(dict.Get(K().f));
    if (!policy.allow) External();
    return OpenExternal(documentPath, name, policy);
}

std::unique_ptr<GInStream> GAOpenStreamData(GAPDFFile& file, const GADict& dict, int64_t dataOffset,
                                            const GAObjectID& id, const GAStdSecurityHandler* handler,
                                            bool decoded, const GAExternalStreamPolicy& policy) {
    std::unique_ptr<GInStream> raw;
    if (GAHasExternalData(dict)) {
        raw = GAOpenExternalStreamData(file.GetPathName(), dict, policy);
    } else {
        const int64_t length = GANumberOr(dict, K().length, 0);
        // dataOffset is used as a position in the file, with no header offset added here. A
        // negative Length gives an empty stream, as a missing one does.
        raw = std::make_unique<GPartialInStream>(file.OpenInStream(dataOffset), 0, length > 0 ? length : 0);
        // Deciphering comes before the filters, since PDF encrypts stream data after encoding it.
        if (handler && !GAHasIdentityCryptFilter(dict)) {
            raw = handler->DecryptStream(std::move(raw), static_cast<int32_t>(id.GetNumber()), id.generation);
            // No deciphering for the method: the data cannot be read.
            if (!raw) throw GAExLowLevel(GAExceptionCode::kUnknownEncryptionVersion);
        }
    }
    if (!decoded) return raw;
    GArray<GAFilter> filters;
    GADocFactory::GetInstance().ReadFilters(dict, filters, GADocFactory::DictKind::kStream);
    return GADocFactory::ChainDecodeFilters(std::move(raw), filters);
}
