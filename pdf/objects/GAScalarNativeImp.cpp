#include "pdf/objects/GAScalarNativeImp.h"

#include <cmath>
#include <limits>

#include "base/core/GArray.h"
#include "base/core/GNumericHelpers.h"
#include "base/io/GOutStream.h"
#include "pdf/objects/GACloneStrategy.h"
#include "pdf/objects/GAConversionMap.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAEquivalenceStrategy.h"
#include "pdf/objects/GAEscapeText.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAObjectWriter.h"
#include "pdf/objects/GAScalarValues.h"
#include "pdf/objects/GATraversalStep.h"

namespace {

template <class Imp>
GRef<GAObjectImp> Face(Imp* imp) {
    return GRef<GAObjectImp>(imp->GetObject());
}

// Clones a scalar: made by make with this object's storage, registered when
// indirect.
template <class Make>
GRef<GAObjectImp> CloneScalar(GAObjectNativeImp* self, GACloneStrategy& strategy, const GADoc& target,
                              Make make) {
    if (GRef<GAObjectImp> known = GAObjectNativeImp::KnownCopy(self, strategy, target)) return known;
    GRef<GAObjectImp> copy = make(target.GetObjectFactory(), self->GetStorage());
    if (self->IsIndirect()) strategy.Register(GAObject(self), GAObject(copy));
    return copy;
}

// Converts a scalar once; meeting it again in one conversion is an error.
template <class Make>
GRef<GAObjectImp> ConvertScalar(GAObjectImp* self, const GADoc& target, GAConversionMap& converted,
                                Make make) {
    if (converted.Find(self)) throw GAExWrongObjectType();
    GRef<GAObjectImp> copy = make(target.GetObjectFactory());
    converted.Set(self, copy);
    return copy;
}

}  // namespace

// Booleans.
GRef<GAObjectImp> GABoolNativeImp::Clone(GACloneStrategy& strategy, const GADoc& target) {
    return CloneScalar(this, strategy, target,
                       [&](GAObjectFactory& f, GAObjectStorage s) { return Face(f.CreateBool(value, s)); });
}
GRef<GAObjectImp> GABoolNativeImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                  GAConversionMap& converted) {
    return ConvertScalar(this, target, converted,
                         [&](GAObjectFactory& f) { return Face(f.CreateInlineBool(value)); });
}
bool GABoolNativeImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentBool(GABool(static_cast<GABoolImp*>(this)), other);
}
uint32_t GABoolNativeImp::Hash(GAObjectHasher&) { return GAScalarValues::HashBool(value); }
void GABoolNativeImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendScalarStep(steps, GATraversalCode::kBool, this);
}
void GABoolNativeImp::AccumulateHash(GAHashContext& context) {
    GAObjectHasher hasher;
    context.Combine(Hash(hasher));
}
int64_t GABoolNativeImp::WriteValue(GOutStream& out, const GANativeRenumbering*, const GANativeCipher*) {
    return GANativeTokens::Write(out, value ? GANativeTokens::kTrue : GANativeTokens::kFalse);
}

// Numbers.
int32_t GANumberNativeImp::GetInt() const { return GAScalarValues::NumberToInt(value); }
int64_t GANumberNativeImp::GetInt64() const { return GAScalarValues::NumberToInt64(value); }
bool GANumberNativeImp::IsInteger() const { return GAScalarValues::NumberIsNearInt64(value); }
GRef<GAObjectImp> GANumberNativeImp::Clone(GACloneStrategy& strategy, const GADoc& target) {
    return CloneScalar(this, strategy, target,
                       [&](GAObjectFactory& f, GAObjectStorage s) { return Face(f.CreateNumber(s, value)); });
}
GRef<GAObjectImp> GANumberNativeImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                    GAConversionMap& converted) {
    return ConvertScalar(this, target, converted,
                         [&](GAObjectFactory& f) { return Face(f.CreateInlineNumber(value)); });
}
bool GANumberNativeImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentNumber(GANumber(static_cast<GANumberImp*>(this)), other);
}
uint32_t GANumberNativeImp::Hash(GAObjectHasher&) { return GAScalarValues::HashNumber(value); }
void GANumberNativeImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendScalarStep(steps, GATraversalCode::kNumber, this);
}
void GANumberNativeImp::AccumulateHash(GAHashContext& context) {
    GAObjectHasher hasher;
    context.Combine(Hash(hasher));
}
int64_t GANumberNativeImp::WriteValue(GOutStream& out, const GANativeRenumbering*, const GANativeCipher*) {
    GBuffer text;
    GAObjectWriter::AppendNumber(text, value);
    int64_t n = GANativeTokens::Write(out, IsIndirect() ? GANativeTokens::kCR : GANativeTokens::kSpace);
    return n + GANativeTokens::Write(out, text);
}

// Names.
GRef<GAObjectImp> GANameNativeImp::Clone(GACloneStrategy& strategy, const GADoc& target) {
    return CloneScalar(this, strategy, target,
                       [&](GAObjectFactory& f, GAObjectStorage s) { return Face(f.CreateName(bytes, s)); });
}
GRef<GAObjectImp> GANameNativeImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                  GAConversionMap& converted) {
    return ConvertScalar(this, target, converted,
                         [&](GAObjectFactory& f) { return Face(f.CreateInlineName(bytes)); });
}
bool GANameNativeImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentName(GAName(static_cast<GANameImp*>(this)), other);
}
uint32_t GANameNativeImp::Hash(GAObjectHasher&) { return GAScalarValues::HashName(bytes); }
void GANameNativeImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendScalarStep(steps, GATraversalCode::kName, this);
}
void GANameNativeImp::AccumulateHash(GAHashContext& context) {
    context.Combine(GAScalarValues::HashName(bytes));
}
int64_t GANameNativeImp::WriteValue(GOutStream& out, const GANativeRenumbering*, const GANativeCipher*) {
    GBuffer escaped;
    GAEscapeText(bytes, escaped);
    int64_t n = GANativeTokens::Write(out, GANativeTokens::kNameStart);
    n += GANativeTokens::Write(out, escaped);
    return n + GANativeTokens::Write(out, GANativeTokens::kNameEnd);
}

// Strings.
void GAStringNativeImp::SetHex(bool h) {
    hex = h;
    MarkModified();
}
GRef<GAObjectImp> GAStringNativeImp::Clone(GACloneStrategy& strategy, const GADoc& target) {
    return CloneScalar(this, strategy, target, [&](GAObjectFactory& f, GAObjectStorage s) {
        GAStringImp* copy = f.CreateString(bytes, s);
        GRef<GAObjectImp> held = Face(copy);
        copy->SetHex(hex);
        return held;
    });
}
GRef<GAObjectImp> GAStringNativeImp::ConvertStorage(GAObjectStorage, const GADoc& target,
                                                    GAConversionMap& converted) {
    return ConvertScalar(this, target, converted, [&](GAObjectFactory& f) {
        GAStringImp* copy = f.CreateInlineString(bytes);
        GRef<GAObjectImp> held = Face(copy);
        copy->SetHex(hex);
        return held;
    });
}
bool GAStringNativeImp::IsEquivalent(const GAObject& other, GAEquivalenceStrategy& strategy) {
    return strategy.IsEquivalentString(GAString(static_cast<GAStringImp*>(this)), other);
}
uint32_t GAStringNativeImp::Hash(GAObjectHasher&) { return GAScalarValues::HashString(bytes, hex); }
void GAStringNativeImp::AppendTraversalSteps(GArray<GATraversalStep>& steps) {
    GAAppendScalarStep(steps, GATraversalCode::kString, this);
}
void GAStringNativeImp::AccumulateHash(GAHashContext& context) {
    GAObjectHasher hasher;
    context.Combine(Hash(hasher));
}

bool GAStringNativeImp::IsExempt(bool hexForm) {
    static const GName kContents("Contents");
    static const GName kUR3("UR3");
    static const GName kPerms("Perms");
    const int32_t count = GANativeKeyPath::GetCount();
    if (count == 0 || GANativeKeyPath::GetFromTop(0) != kContents) return false;
    if (hexForm) return true;
    if (count < 2 || GANativeKeyPath::GetFromTop(1) != kUR3) return false;
    return count == 2 || GANativeKeyPath::GetFromTop(2) == kPerms;
}

void GAStringNativeImp::Decrypt(const GANativeCipher& cipher) {
    if (IsExempt(hex)) return;
    cipher.DecryptString(bytes, static_cast<int32_t>(GetBoundNumber()), generation);
}

void GAStringNativeImp::Format(const GBuffer& in, bool hexForm, GBuffer& out) {
    out.SetLength(0);
    out += ' ';
    GAObjectWriter::AppendString(out, in, hexForm);
}

int64_t GAStringNativeImp::WriteValue(GOutStream& out, const GANativeRenumbering* renumbering,
                                      const GANativeCipher* cipher) {
    GBuffer text;
    if (cipher && !IsExempt(hex)) {
        GAObjectID id(GetBoundNumber(), generation);
        if (renumbering) {
            if (const GAObjectID* to = renumbering->Find(id)) id = *to;
        }
        if (id.GetNumber() != 0) {
            GBuffer copy = bytes;
            cipher->EncryptString(copy, static_cast<int32_t>(id.GetNumber()), id.generation);
            Format(copy, hex, text);
            return GANativeTokens::Write(out, text);
        }
    }
    Format(bytes, hex, text);
    return GANativeTokens::Write(out, text);
}
