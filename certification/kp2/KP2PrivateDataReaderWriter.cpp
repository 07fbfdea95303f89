#include "certification/kp2/KP2PrivateDataReaderWriter.h"

#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"

namespace KP2 {

PrivateDataReaderWriter::~PrivateDataReaderWriter() = default;

void DefaultDataReaderWriter::Read(const std::string&, std::string&) {
    throw SimpleException(Code::kNoPrivateData);
}

void DefaultDataReaderWriter::Write(const std::string&, const std::string&) {
    throw SimpleException(Code::kNoPrivateData);
}

void DefaultDataReaderWriter::Write(const std::string&, std::istream&) {
    throw SimpleException(Code::kNoPrivateData);
}

void DefaultDataReaderWriter::Remove(const std::string&) { throw SimpleException(Code::kNoPrivateData); }

std::set<std::string> DefaultDataReaderWriter::GetKeys() { throw SimpleException(Code::kNoPrivateData); }

}  // namespace KP2
