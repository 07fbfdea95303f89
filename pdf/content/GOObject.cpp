#include "pdf/content/GOObject.h"

GOSelectable::~GOSelectable() = default;

void GOSelectable::Push(int32_t bit) {
    selection = static_cast<int32_t>(static_cast<uint32_t>(selection) << 1) | (bit & 1);
}

void GOSelectable::And() { ReplaceTopTwo(selection & (selection >> 1)); }

void GOSelectable::Or() { ReplaceTopTwo(selection | (selection >> 1)); }

void GOSelectable::Xor() { ReplaceTopTwo(selection ^ (selection >> 1)); }

void GOSelectable::Invert() { selection ^= 1; }

void GOSelectable::Pop() { selection >>= 1; }

void GOSelectable::Dup() { Push(selection & 1); }

void GOSelectable::Roll(int32_t n, int32_t j) {
    if (n <= 0 || n >= 32 || j < 0 || j > n) return;
    const uint32_t mask = (uint32_t(1) << n) - 1;
    const uint32_t bits = static_cast<uint32_t>(selection);
    const uint32_t low = bits & mask;
    const uint32_t rolled = ((low >> j) | (j == 0 ? 0 : (low << (n - j)))) & mask;
    selection = static_cast<int32_t>((bits & ~mask) | rolled);
}

void GOSelectable::CopySelection(const GOSelectable& other) { selection = other.selection; }

void GOSelectable::ClearSelection() { selection = 0; }

GOUserFlags::~GOUserFlags() = default;

GOObject::~GOObject() = default;

const GOObjectKindSet& GOObject::GetKindSet() const {
    static const GOObjectKindSet kinds(GOObjectKind::kObject);
    return kinds;
}
