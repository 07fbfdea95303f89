#pragma once

#include <cstdint>

// The fixed names of the version-2 certification data that stored documents
// carry. Changing one makes earlier files unreadable as certification data:
// each value is chosen once, here.
namespace KP2::Constants {

// The version-2 certification schema, ours.
inline constexpr const char kNamespaceURI[] = "http://ns.orvanta.com/provenatepdf/kp2/1.0/";
inline constexpr const char kNamespacePrefix[] = "KP2";

// The GWG Universal Proof of Preflight schema, as its specification gives it.
inline constexpr const char kGWGNamespaceURI[] = "http://www.gwg.org/ns/gwg_preflight_v1/";
inline constexpr const char kGWGNamespacePrefix[] = "gwg_preflight";
// The reverse-domain type of the GWG ticket: the type id and the
// implementation id of every certificate made from a ticket.
inline constexpr const char kProofOfPreflightTypeId[] = "org.gwg.universalproofofpreflight";

// The type of the preflight result of the version-1 session data, seen as
// a certificate; documents and the type registry find it by this id.
inline constexpr const char kLegacyPreflightTypeId[] = "com.orvanta.provenatepdf.preflight";

// The identity every new session records as the tool that wrote it.
inline constexpr const char kToolkitId[] = "com.orvanta.provenatepdf2xmp";
inline constexpr const char kToolkitVersion[] = "1";
inline constexpr const char kToolkitDescription[] = "Orvanta ProvenatePDF2XMP Toolkit v1";

// The four one-byte masks of the check bytes of a document stamp, bytes 16
// to 19 in order.
inline constexpr uint8_t kDocumentStampMasks[4] = {0x5A, 0xA5, 0x3C, 0xC3};

}  // namespace KP2::Constants
