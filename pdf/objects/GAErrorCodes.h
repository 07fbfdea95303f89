#pragma once

#include <cstdint>

// The message codes of the PDF object layer, one name per code. Each code's
// English text is in GAExceptionMessages.cpp; no file declares a code again.
namespace GAExceptionCode {
// The object layer's own exception classes.
constexpr int32_t kWrongObjectType = 1000000;
constexpr int32_t kGeneral = 1000001;
constexpr int32_t kLowLevel = 1000002;

// File-backed objects and documents.
constexpr int32_t kDirectObjectHasNoID = 1000101;
constexpr int32_t kNoDocument = 1000102;
constexpr int32_t kAlreadyHasParent = 1000103;
constexpr int32_t kReadOnlyCreate = 1000104;
constexpr int32_t kReadOnlyDelete = 1000105;
constexpr int32_t kNoOffsetForDirect = 1000106;
constexpr int32_t kNoOffsetForNew = 1000107;

// Reading and saving files.
constexpr int32_t kNoXRefKeyword = 1000108;
constexpr int32_t kNoXRefCount = 1000109;
constexpr int32_t kParserError = 1000110;
constexpr int32_t kIncrementalReadOnly = 1000111;
constexpr int32_t kSaveReadOnly = 1000112;
constexpr int32_t kNoTrailer = 1000113;
constexpr int32_t kCorruptXRef = 1000114;
constexpr int32_t kNoHeaderVersion = 1000115;
constexpr int32_t kExternalFileOpen = 1000116;
constexpr int32_t kURLFileSpec = 1000117;
constexpr int32_t kEmbeddedFileSpec = 1000118;
constexpr int32_t kNoHeader = 1000120;
constexpr int32_t kCannotOpenDocument = 1000127;
constexpr int32_t kHeaderVersionUpdate = 1000200;
constexpr int32_t kInvalidObjectAt = 1000300;
constexpr int32_t kInvalidTrailerAt = 1000301;
constexpr int32_t kNoCatalog = 1000302;

// Security handler.
constexpr int32_t kUnknownSecurityHandler = 1000119;
constexpr int32_t kUnknownEncryptionVersion = 1000121;
constexpr int32_t kUnknownEncryptionRevision = 1000122;
constexpr int32_t kUnknownPassword = 1000123;
constexpr int32_t kEncryptionTrailer = 1000124;
constexpr int32_t kEncryptionChange = 1000125;
constexpr int32_t kNoPasswordRights = 1000126;
constexpr int32_t kOwnerWithoutUser = 1000128;
constexpr int32_t kPasswordSASLPrep = 1000129;

// Stream filters.
constexpr int32_t kUnknownFilter = 1000130;

// Path expressions.
constexpr int32_t kPathKeyEscape = 1000400;
constexpr int32_t kPathUnfinishedEscape = 1000401;
constexpr int32_t kPathHashEscape = 1000402;
constexpr int32_t kPathSecondNumber = 1000403;
constexpr int32_t kPathWildcardIndex = 1000404;
constexpr int32_t kPathEmptyIndex = 1000405;
constexpr int32_t kPathIndexSyntax = 1000406;
constexpr int32_t kPathUnterminatedIndex = 1000407;
constexpr int32_t kPathTooManyClosing = 1000408;
constexpr int32_t kPathOrWithoutComponent = 1000409;
constexpr int32_t kPathSyntax = 1000410;
constexpr int32_t kPathMissingClosing = 1000411;
constexpr int32_t kPathWildcard = 1000412;

// Display names of the filter kinds: kFilterNameBase + kind (0 to 9).
constexpr int32_t kFilterNameBase = 1000501;
constexpr int32_t kFilterNameUnknown = 1000510;

// Syntax diagnostics of the object parser.
constexpr int32_t kSyntaxUnexpectedEnd = 1001000;
constexpr int32_t kSyntaxWhitespaceBeforeNumber = 1001001;
constexpr int32_t kSyntaxNoObjectNumber = 1001002;
constexpr int32_t kSyntaxAfterObjectNumber = 1001003;
constexpr int32_t kSyntaxNonSpaceBeforeGeneration = 1001004;
constexpr int32_t kSyntaxExtraSpaceBeforeGeneration = 1001005;
constexpr int32_t kSyntaxNoGeneration = 1001006;
constexpr int32_t kSyntaxAfterGeneration = 1001007;
constexpr int32_t kSyntaxNonSpaceBeforeObj = 1001008;
constexpr int32_t kSyntaxExtraSpaceBeforeObj = 1001009;
constexpr int32_t kSyntaxNoObj = 1001010;
constexpr int32_t kSyntaxNoEOLAfterObj = 1001011;
constexpr int32_t kSyntaxReference = 1001012;
constexpr int32_t kSyntaxOddHex = 1001013;
constexpr int32_t kSyntaxIllegalHex = 1001014;
constexpr int32_t kSyntaxCRWithoutLF = 1001015;
constexpr int32_t kSyntaxNoEOLAfterStream = 1001016;
constexpr int32_t kSyntaxNoEOLBeforeEndstream = 1001017;
constexpr int32_t kSyntaxIllegalEOL = 1001018;
constexpr int32_t kSyntaxNoEndstream = 1001019;
constexpr int32_t kSyntaxBeforeEndobj = 1001020;
constexpr int32_t kSyntaxNoEOLBeforeEndobj = 1001021;
constexpr int32_t kSyntaxNoEndobj = 1001022;
constexpr int32_t kSyntaxNoEOLAfterEndobj = 1001023;
constexpr int32_t kSyntaxNoStream = 1001024;
constexpr int32_t kSyntaxLengthMismatch = 1001025;
constexpr int32_t kSyntaxIntegerTooSmall = 1001026;
constexpr int32_t kSyntaxIntegerTooLarge = 1001027;
constexpr int32_t kSyntaxArrayTooLong = 1001028;
constexpr int32_t kSyntaxNameTooLong = 1001029;
constexpr int32_t kSyntaxDictTooLong = 1001030;
constexpr int32_t kSyntaxStringTooLong = 1001031;
}  // namespace GAExceptionCode
