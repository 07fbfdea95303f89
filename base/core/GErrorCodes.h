#pragma once

#include <cstdint>

// The message codes the base library throws, one name per code. Each code's
// English text is in the message table (GExceptionMessages.cpp). New codes go
// at the end of their group, one line each; no file keeps a copy of its own.
namespace GExceptionCode {
// Streams, memory and general failures.
constexpr int32_t kGeneral = 2450;
constexpr int32_t kOutOfMemory = 2451;
constexpr int32_t kInvalidDecodeData = 2452;
constexpr int32_t kUnexpectedEnd = 2453;
constexpr int32_t kReadFailed = 2454;
constexpr int32_t kZLib = 2455;
constexpr int32_t kAborted = 2459;
constexpr int32_t kInvalidEncodeData = 2462;
constexpr int32_t kWriteFailed = 2464;
constexpr int32_t kJPEGLibrary = 2456;
constexpr int32_t kFaxCodec = 2458;

// Files, folders and path names.
constexpr int32_t kBadName = 40004;
constexpr int32_t kFileNotFound = 40010;
constexpr int32_t kDuplicateName = 40015;
constexpr int32_t kInvalidParameter = 40017;
constexpr int32_t kNotAFile = 40032;
constexpr int32_t kFilesOnDifferentVolumes = 40033;
constexpr int32_t kTooLarge = 40037;
constexpr int32_t kNotAFolder = 40044;
constexpr int32_t kPackageRootNotFound = 40061;
constexpr int32_t kFrameworkRootNotFound = 40062;
constexpr int32_t kUniqueFailed = 40063;
constexpr int32_t kNoFileAccess = 40064;
constexpr int32_t kDestinationExists = 40065;
constexpr int32_t kPathNotRelative = 40066;
constexpr int32_t kPathNotAbsolute = 40067;
constexpr int32_t kInvalidPath = 40068;
constexpr int32_t kUNIXSystemError = 40074;
constexpr int32_t kURLsNotSupported = 40090;

// Context messages of the file-system operations (two path arguments).
constexpr int32_t kMovingContext = 40075;
constexpr int32_t kCopyingContext = 40076;
constexpr int32_t kCopyingPermissionsContext = 40077;
constexpr int32_t kCreatingAliasContext = 40078;

// Locks.
constexpr int32_t kMutexLock = 40202;
constexpr int32_t kMutexUnlock = 40203;
constexpr int32_t kMutexCreate = 40204;

// The platform file-system layer.
constexpr int32_t kPlatformError = 40275;
constexpr int32_t kBadDomain = 40276;
constexpr int32_t kBadKind = 40277;
constexpr int32_t kNoDate = 40278;
constexpr int32_t kFileNotSeen = 40281;

// Buffers.
constexpr int32_t kBufferTooLong = 40290;
constexpr int32_t kCouldNotLock = 40092;
constexpr int32_t kLockFileInUse = 40093;
constexpr int32_t kPNGFilterTag = 2457;
constexpr int32_t kAESKeyLength = 2463;
}  // namespace GExceptionCode
