// The stream operations of the file-backed object factory. A loaded stream
// is, for now, its dictionary: where its data starts in the file is kept
// beside it and read through the file reader's stream data.
#include "base/io/GInStream.h"
#include "pdf/document/GADocNativeImp.h"
#include "pdf/document/GANativeObjectFactory.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GANativeStreamData.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectNativeImp.h"

GRef<GAObjectImp> GANativeObjectFactory::MakeLoadedStream(GAObjectNativeImp* dict, const GAObjectID& id,
                                                          int64_t dataStart, bool fromFile) {
    // Data of an object read back from the temporary store stays where the
    // file had it.
    if (fromFile) streamData.Set(GAObjectID(id.GetNumber(), id.generation), dataStart);
    return GRef<GAObjectImp>(dict);
}

GInStream* GANativeObjectFactory::OpenStreamObjectData(GAObjectImp* stream, const GAObjectID& id,
                                                       bool decoded) {
    const int64_t* data = streamData.Find(GAObjectID(id.GetNumber(), id.generation));
    if (!stream || stream->GetType() != kGADictType || !data) GAThrowFileError(GAExceptionCode::kParserError);
    GAXRefOriginal& original = table->GetOriginal();
    const GAStdSecurityHandler* handler = NeedsDecryption(stream, id) ? security.get() : nullptr;
    return GAOpenStreamData(*original.GetFile(), GADict(GAObject(stream)), *data, id, handler, decoded,
                            policy);
}

GInStream* GANativeObjectFactory::OpenStream(const GAObjectID& id) {
    return OpenStreamObjectData(Load(id), id, true);
}

int64_t GANativeObjectFactory::GetStreamDataOffset(const GAObjectID& id) const {
    const int64_t* data = streamData.Find(GAObjectID(id.GetNumber(), id.generation));
    return data ? *data : -1;
}

GAStreamImp* GANativeObjectFactory::CreateStream(const GAObject&, GInStream&, bool, const GArray<GAFilter>&) {
    CheckWritable();
    throw GAExLowLevelNative(GAExceptionCode::kReadOnlyCreate);
}

GAStreamImp* GANativeObjectFactory::CreateExternalStream(const GAObject&, const GPathName&,
                                                         const GArray<GAFilter>&) {
    throw GAExLowLevelNative(GAExceptionCode::kExternalFileOpen);
}

void GANativeObjectFactory::ReplaceStreamData(GAObjectImp*, GInStream&, bool, const GArray<GAFilter>&) {
    CheckWritable();
    throw GAExLowLevelNative(GAExceptionCode::kReadOnlyCreate);
}

GRef<GAObjectImp> GANativeObjectFactory::CloneStream(GAObjectImp*, GACloneStrategy&) {
    CheckWritable();
    throw GAExLowLevelNative(GAExceptionCode::kReadOnlyCreate);
}

void GANativeObjectFactory::SwapOutStream(GAObjectImp* stream) { memoryStreams.Remove(stream); }

void GANativeObjectFactory::Receive(int32_t, const GADoc&) {}
