/*
 * Turns the caller's security levels into the numbers of an Encrypt dictionary and into a
 * permission word. The three getters switch on the encryption level, and for level 2 the version
 * and revision also follow the metadata choice, so their tables must be changed together.
 * ApplyPermissions works on the word and revision passed in and stores nothing.
 */
#include "pdf/file/GASecuritySettings.h"

namespace {

constexpr uint32_t Bit(int n) { return 1u << (n - 1); }

}  // namespace

int32_t GASecuritySettings::GetVersion() const {
    switch (encryptionLevel) {
        case 1:
            return 1;
        case 2:
            return metadata == 2 ? 4 : 2;
        case 3:
            return 4;
        case 4:
            return 5;
        default:
            return 0;
    }
}

int32_t GASecuritySettings::GetRevision() const {
    switch (encryptionLevel) {
        case 1:
            return 2;
        case 2:
            return metadata == 2 ? 4 : 3;
        case 3:
            return 4;
        case 4:
            return 6;
        default:
            return 0;
    }
}

int32_t GASecuritySettings::GetKeyLength() const {
    switch (encryptionLevel) {
        case 1:
            return 5;
        case 2:
        case 3:
            return 16;
        case 4:
            return 32;
        default:
            return 0;
    }
}

// With printing 2 at revision 3, bits 3 and 12 (0x804) are cleared and 0x4 is set again, so
// 0xFFFFFFFC becomes 0xFFFFF7FC. At revision 2 a non-zero field leaves the bits from 9 up that it
// governs cleared.
uint32_t GASecuritySettings::ApplyPermissions(uint32_t p, int32_t revision) const {
    const bool r3 = revision >= 3;
    if (printing != 0) {
        p &= ~(Bit(3) | Bit(12));
        if (printing == 2) p |= Bit(3);
        if (printing == 3) p |= Bit(3) | (r3 ? Bit(12) : 0);
    }
    if (changes != 0) {
        p &= ~(Bit(4) | Bit(6) | Bit(9) | Bit(11));
        switch (changes) {
            case 2:
                if (r3) p |= Bit(11);
                break;
            case 3:
                if (r3) p |= Bit(9);
                break;
            case 4:
                if (!r3) p |= Bit(4);
                break;
            case 5:
                p |= Bit(6) | (r3 ? Bit(9) : 0);
                break;
            case 6:
                p |= Bit(4) | Bit(6) | (r3 ? Bit(9) : 0);
                break;
            default:
                break;
        }
    }
    if (copying != 0) {
        p &= ~(Bit(5) | Bit(10));
        if (copying == 2) p |= Bit(5) | (r3 ? Bit(10) : 0);
        if (copying == 3 && r3) p |= Bit(10);
    }
    return p;
}
