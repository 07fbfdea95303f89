#include "presets/actionlists/GmLock.h"

#include "base/core/GBuffer.h"
#include "base/core/GErrorCodes.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/crypto/GMd5.h"
#include "base/crypto/GRC4.h"
#include "base/crypto/GRC4EnDeCrypt.h"
#include "base/io/GFileInStream.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "base/io/GStreamUtils.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmActionListKeys.h"
#include "presets/actionlists/GmLib.h"
#include "presets/actionlists/GmLimits.h"
#include "presets/actionlists/GmLockState.h"

namespace {

using namespace GmActionListKeys;

bool StreamData(const GADict& root, const GName& key, GBuffer& out) {
    const GAObject value = root.Get(key);
    if (value.GetType() != kGAStreamType) return false;
    GAStream(value).GetData(out, GmLimits::kMaxDecodedStream);
    return true;
}

}  // namespace

void GmRC4Transform(const GBuffer& data, const GBuffer& key, GBuffer& out) {
    if (key.GetLength() == 0) throw GSimpleException(GExceptionCode::kInvalidParameter);
    GBuffer result(data);
    GRC4 cipher(reinterpret_cast<const uint8_t*>(key.GetData()), static_cast<size_t>(key.GetLength()));
    if (result.GetLength() > 0)
        cipher.Process(reinterpret_cast<uint8_t*>(result.GetWritableData()),
                       static_cast<size_t>(result.GetLength()));
    out.Swap(result);
}

std::unique_ptr<GInStream> GmMakeRC4Stream(std::unique_ptr<GInStream> source, const GBuffer& key) {
    return std::make_unique<GRC4EnDeCrypt>(std::move(source), key);
}

void ComputeLockDigest(int32_t mode, const GBuffer& check, const GBuffer& enciphered, GBuffer& out) {
    Md5Context context;
    Md5Init(context);
    const GBuffer text(mode);
    Md5Update(context, text.GetData(), static_cast<uint32_t>(text.GetLength()));
    Md5Update(context, check.GetData(), static_cast<uint32_t>(check.GetLength()));
    Md5Update(context, enciphered.GetData(), static_cast<uint32_t>(enciphered.GetLength()));
    uint8_t digest[16];
    Md5Final(digest, context);
    out.Assign(digest, 16);
}

bool GmLock::HasLockData(const GADict& root) {
    return root.Get(kElm).GetType() == kGANumberType && root.Get(kEpw).GetType() == kGAStreamType &&
           root.Get(kEal).GetType() == kGAStreamType && root.Get(kEmd5).GetType() == kGAStreamType;
}

void GmLock::RemoveLockData(GADict& root) {
    for (const GName& key : {kElm, kEpw, kEal, kEmd5}) root.Remove(key);
}

bool GmLock::WriteLockedForm(GADict& root, int32_t mode, const GBuffer& check, const GBuffer& plainFile,
                             bool wrap) {
    const GADoc doc = root.GetDoc();
    GBuffer enciphered;
    GmRC4Transform(plainFile, check, enciphered);
    GBuffer digest;
    ComputeLockDigest(mode, check, enciphered, digest);
    root.Put(kElm, GANumber(doc, kGADirect, GmLockState::StoredMode(mode)));
    root.Put(kEpw, GANewStream(check, doc));
    root.Put(kEal, GANewStream(enciphered, doc));
    root.Put(kEmd5, GANewStream(digest, doc));
    root.Remove(kErl);
    const GBuffer& key = GmLib::GetLockKey();
    if (!wrap || key.GetLength() == 0 || mode == 0) return false;
    GBuffer wrapped;
    GmRC4Transform(check, key, wrapped);
    root.Put(kErl, GABool(doc, true, kGADirect));
    root.Put(kEpw, GANewStream(wrapped, doc));
    return true;
}

bool GmLock::ReadLockedForm(GADict& root, int32_t mode, GBuffer& check, GBuffer& plainFile, bool& wrapped) {
    check.Assign(nullptr, 0);
    const GBuffer& key = GmLib::GetLockKey();
    const GAObject erl = root.Get(kErl);
    if (key.GetLength() > 0 && mode != 0 && erl.GetType() == kGABoolType) {
        wrapped = GABool(erl).GetValue();
        GBuffer stored;
        if (wrapped && StreamData(root, kEpw, stored)) {
            GBuffer plain;
            GmRC4Transform(stored, key, plain);
            root.Put(kErl, GABool(root.GetDoc(), false, kGADirect));
            root.Put(kEpw, GANewStream(plain, root.GetDoc()));
        }
    }
    GBuffer enciphered;
    GBuffer digest;
    if (!StreamData(root, kEpw, check) || mode == 0) return false;
    if (!StreamData(root, kEal, enciphered) || !StreamData(root, kEmd5, digest)) return false;
    // An empty check value is no key.
    if (check.GetLength() == 0) return false;
    GBuffer expected;
    ComputeLockDigest(mode, check, enciphered, expected);
    if (expected != digest) return false;
    GmRC4Transform(enciphered, check, plainFile);
    return true;
}

GTempFileGuard GmLock::MakePlainCopyFile() {
    GPathName name = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
    name.AppendString(GString("tmpDecryptedMutator_XXXXXXX.tmp"));
    return GTempFileGuard::CreateUnique(name);
}

void GmLock::ReadFile(const GTempFileGuard& file, GBuffer& out) {
    GFileInStream in(file.GetPath());
    out.Assign(nullptr, 0);
    GStreamUtils::ReadAll(in, out);
}

void GmLock::WriteFile(const GTempFileGuard& file, const GBuffer& bytes) {
    GFileOutStream out(file.GetPath(), true);
    out.Write(bytes);
    out.Flush();
}
