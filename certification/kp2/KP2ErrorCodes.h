#pragma once

#include <cstdint>

// The codes the certification layer throws and the string ids it sets, one
// name per number. The version-2 data reports its own family (KP2::Exception)
// with codes 0 to 15.
namespace KP2::Code {
// KP2::SimpleException.
constexpr int32_t kToolkitNotInitialized = 0;
constexpr int32_t kBadCertificateState = 1;
constexpr int32_t kTicketPropertyMissing = 2;
constexpr int32_t kTicketPropertyInvalid = 3;
constexpr int32_t kNoActiveSession = 4;
constexpr int32_t kSessionAlreadyActive = 5;
constexpr int32_t kNoPrivateData = 6;
constexpr int32_t kNoCertificateClass = 7;
constexpr int32_t kSortNeedsAll = 8;
// KP2::PropertyException.
constexpr int32_t kPropertyMissing = 9;
constexpr int32_t kPropertyWrongType = 10;
constexpr int32_t kDuplicateUserId = 11;
constexpr int32_t kBadUserIdRef = 12;
constexpr int32_t kBadSessionId = 13;
constexpr int32_t kBadSessionIdRef = 14;
// KP2::XMPException.
constexpr int32_t kXMP = 15;
}  // namespace KP2::Code

namespace GpwText {
// The operator's name and department, in the language-neutral table.
constexpr int32_t kOperatorName = 2000007;
constexpr int32_t kOperatorCompany = 2000008;
}  // namespace GpwText
