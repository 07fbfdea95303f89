/*
 * Connects the engine's streams to OpenSSL through two custom BIO methods, made by the first start
 * and freed by the last stop. The factories build BIOs from them, and OpenSSL's reads and writes
 * then arrive in callbacks that call the stream. What a stream throws during a read is kept in the
 * BIO's data, so the caller must run CheckInStreamBIO after the OpenSSL call and before freeing
 * the BIO. BIOs must be freed before the last stop, because freeing one still calls through its
 * method.
 */
#include "base/pki/GEncryptionLayer.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>

#include <atomic>
#include <cstring>
#include <exception>

#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/crypto/GCryptoContext.h"
#include "base/io/GInStream.h"
#include "base/io/GOutStream.h"
#include "base/io/GStringFileManager.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/pki/GCryptException.h"
#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"

namespace {

// The order of the rows matters: a row with -1 takes the code after the row before it. The eighth
// text is thus 10007, and the row at 10050 opens a second run that ends at 10057.
const GStringFileManager::StringRow kMessages[] = {
    {GCryptErrorCode::kCryptFailure, "An error occurred while encrypting/decrypting"},
    {-1, "Unsupported PKCS#7 object"},
    {-1, "Unsupported private key"},
    {-1, "Unsupported algorithm"},
    {-1, "Decoding error"},
    {-1, "Data contains unknown ASN.1 Object ID"},
    {-1, "Invalid argument"},
    {-1, "Encoding error"},
    {GCryptErrorCode::kWithLibraryText, "%1 : %2"},
    {-1, "could not open %1"},
    {-1, "%1 did not contain a valid pkcs12 structure"},
    {-1, "error while parsing %1"},
    {-1, "error while parsing private key from %1"},
    {-1, "%1 did not contain a private key"},
    {-1, "error while parsing public key certificate from %1"},
    {-1, "%1 did not contain a public key certificate"},
};

constexpr int32_t kMessageCount = static_cast<int32_t>(sizeof kMessages / sizeof kMessages[0]);

// A replaced text stays alive until the string tables go, so the table is
// registered again only when the base library was stopped in between.
void RegisterMessages() {
    GString last;
    // The last row stands for the whole table, which is registered in one call. Its text is
    // compared too, so a different text under that code leads to a new registration.
    if (GStringFileManager::FindString(GString("enUS"), GCryptErrorCode::kKeyFileNoCertificate, last) &&
        last == GString(kMessages[kMessageCount - 1].text))
        return;
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kMessages, kMessageCount, false);
}

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

std::atomic<BIO_METHOD*> inMethod{nullptr};
std::atomic<BIO_METHOD*> outMethod{nullptr};

// A stream BIO's data: the stream and, for reads the stream cannot lend,
// a buffer kept from call to call.
struct InGlue {
    GInStream* stream;
    GBuffer scratch;
    // The first exception the stream threw; null as long as no read has failed.
    std::exception_ptr failure;
};

// Used by both methods. The data stays null until a factory sets it, and the read and write
// callbacks answer 0 until then. Without the init mark OpenSSL refuses to read or write the BIO.
int InCreate(BIO* bio) {
    BIO_set_data(bio, nullptr);
    BIO_set_init(bio, 1);
    return 1;
}

int InDestroy(BIO* bio) {
    delete static_cast<InGlue*>(BIO_get_data(bio));
    BIO_set_data(bio, nullptr);
    return 1;
}

// A stream that fails throws; OpenSSL is C and must not see it, so a failed
// read reports an error (-1) instead.
int InRead(BIO* bio, char* out, int size) {
    auto* glue = static_cast<InGlue*>(BIO_get_data(bio));
    if (!glue || size <= 0) return 0;
    try {
        const char* view = nullptr;
        // A lent view saves the copy into scratch. When the stream lends nothing, Read gets its
        // turn, and only when that also yields nothing is 0 reported as the end.
        int32_t n = glue->stream->ReadView(view, size);
        if (n > 0) {
            std::memcpy(out, view, static_cast<size_t>(n));
            return n;
        }
        n = glue->stream->Read(glue->scratch, size);
        if (n < 1) return 0;
        std::memcpy(out, glue->scratch.GetData(), static_cast<size_t>(n));
        return n;
    } catch (...) {
        // Only the first failure is kept: OpenSSL may read again after -1, and a later exception
        // would hide the cause.
        if (!glue->failure) glue->failure = std::current_exception();
        return -1;
    }
}

int OutWrite(BIO* bio, const char* in, int size) {
    auto* stream = static_cast<GOutStream*>(BIO_get_data(bio));
    if (!stream || size <= 0) return 0;
    try {
        GBuffer bytes;
        bytes.Attach(in, size);
        return stream->Write(bytes);
    } catch (...) {
        return -1;
    }
}

int OutPuts(BIO* bio, const char* text) { return OutWrite(bio, text, static_cast<int>(std::strlen(text))); }

// The data here is the caller's stream, not an InGlue, so it is only forgotten; InDestroy would
// delete it.
int OutDestroy(BIO* bio) {
    BIO_set_data(bio, nullptr);
    return 1;
}

// Nothing is buffered here, so a flush succeeds at once; other commands answer 0.
long Control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

BIO_METHOD* MakeInMethod() {
    BIO_METHOD* method = BIO_meth_new(BIO_TYPE_SOURCE_SINK, "GInStream glue");
    if (!method) return nullptr;
    BIO_meth_set_create(method, InCreate);
    BIO_meth_set_destroy(method, InDestroy);
    BIO_meth_set_read(method, InRead);
    BIO_meth_set_ctrl(method, Control);
    return method;
}

BIO_METHOD* MakeOutMethod() {
    BIO_METHOD* method = BIO_meth_new(BIO_TYPE_SOURCE_SINK, "GOutStream glue");
    if (!method) return nullptr;
    BIO_meth_set_create(method, InCreate);
    BIO_meth_set_destroy(method, OutDestroy);
    BIO_meth_set_write(method, OutWrite);
    BIO_meth_set_puts(method, OutPuts);
    BIO_meth_set_ctrl(method, Control);
    return method;
}

// Each pointer is taken out before it is freed, so a later load finds null. BIO_meth_free accepts
// null, which lets Start call this with only one method made, or none.
void FreeMethods() {
    BIO_meth_free(inMethod.exchange(nullptr));
    BIO_meth_free(outMethod.exchange(nullptr));
}

// The library's own context, made at the first start anywhere; the host's
// default one is left as it is.
bool HasContext() {
    try {
        return GCryptoContext::Get() != nullptr;
    } catch (const GException&) {
        return false;
    }
}

// The base library comes first and is given back on each later failure, so a failed start leaves
// no count behind. Messages are registered last, once nothing can make the start fail.
bool Start() {
    if (!GBaseLib::Initialize()) return false;
    ERR_clear_error();
    const bool ok = HasContext();
    if (ok) {
        inMethod.store(MakeInMethod());
        outMethod.store(MakeOutMethod());
    }
    if (!ok || !inMethod.load() || !outMethod.load()) {
        FreeMethods();
        ERR_clear_error();
        GBaseLib::Terminate();
        return false;
    }
    RegisterMessages();
    return true;
}

void Stop() {
    FreeMethods();
    GBaseLib::Terminate();
}

BIO* NewBIO(BIO_METHOD* method, void* data) {
    if (!method)
        throw GCryptException(GCryptErrorCode::kInvalidArgument,
                              GBuffer("the public-key layer is not started"));
    BIO* bio = BIO_new(method);
    if (!bio) GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    // Set after BIO_new, because InCreate clears the data.
    BIO_set_data(bio, data);
    return bio;
}

}  // namespace

bool GEncryptionLayer::Initialize() { return Starts().Start(Start); }

void GEncryptionLayer::Terminate() { Starts().Stop(Stop); }

int32_t GEncryptionLayer::GetStartCount() { return Starts().Count(); }

bool GEncryptionLayer::HasBIOMethods() { return inMethod.load() != nullptr && outMethod.load() != nullptr; }

BIO* GEncryptionLayer::NewInStreamBIO(GInStream& stream) {
    BIO_METHOD* method = inMethod.load();
    // NewBIO throws on a null method, so no glue is allocated outside a start.
    if (!method) return NewBIO(nullptr, nullptr);
    auto* glue = new InGlue{&stream, GBuffer(), nullptr};
    BIO* bio = BIO_new(method);
    if (!bio) {
        delete glue;
        GCryptException::ThrowLibraryError(GCryptErrorCode::kCryptFailure);
    }
    BIO_set_data(bio, glue);
    return bio;
}

BIO* GEncryptionLayer::NewOutStreamBIO(GOutStream& stream) { return NewBIO(outMethod.load(), &stream); }

void GEncryptionLayer::CheckInStreamBIO(BIO* bio) {
    auto* glue = bio ? static_cast<InGlue*>(BIO_get_data(bio)) : nullptr;
    // A null BIO is accepted. The cast is unchecked: only a BIO of NewInStreamBIO may be passed,
    // as an output BIO holds a GOutStream. The failure stays stored, so a second call throws
    // again.
    if (glue && glue->failure) std::rethrow_exception(glue->failure);
}
