#include "pdf/paths/GAPDFPathExpression.h"

#include <memory>
#include <utility>

namespace {

// A deep copy of the group, owned; empty for none.
GMaybeOwned<GAPDFPathExpression> CopyOf(const GAPDFPathExpression* group) {
    if (!group) return GMaybeOwned<GAPDFPathExpression>();
    return GMaybeOwned<GAPDFPathExpression>(std::make_unique<GAPDFPathExpression>(*group));
}

}  // namespace

GAPDFPathComponent::GAPDFPathComponent() : kind(None), value() {}

GAPDFPathComponent::GAPDFPathComponent(Kind k) : kind(k), value() {}

GAPDFPathComponent::GAPDFPathComponent(const char* key)
    : kind(Key), value(std::in_place_index<0>, GName(key)) {}

GAPDFPathComponent::GAPDFPathComponent(const GName& key) : kind(Key), value(std::in_place_index<0>, key) {}

GAPDFPathComponent::GAPDFPathComponent(int32_t index) : kind(Index), value(std::in_place_index<1>, index) {}

GAPDFPathComponent::GAPDFPathComponent(Types types)
    : kind(TypeTest), value(std::in_place_index<2>, types.mask) {}

GAPDFPathComponent::GAPDFPathComponent(const GAPDFPathExpression& g)
    : kind(Group), value(), group(CopyOf(&g)) {}

GAPDFPathComponent::GAPDFPathComponent(GMaybeOwned<GAPDFPathExpression> g)
    : kind(Group), value(), group(std::move(g)) {}

GAPDFPathComponent::GAPDFPathComponent(const GAPDFPathComponent& other)
    : kind(other.kind), value(other.value), group(CopyOf(other.group.Get())) {}

GAPDFPathComponent::GAPDFPathComponent(GAPDFPathComponent&& other) noexcept
    : kind(other.kind), value(std::move(other.value)), group(std::move(other.group)) {}

GAPDFPathComponent& GAPDFPathComponent::operator=(const GAPDFPathComponent& other) {
    if (this == &other) return *this;
    GMaybeOwned<GAPDFPathExpression> copy = CopyOf(other.group.Get());
    kind = other.kind;
    value = other.value;
    group = std::move(copy);
    return *this;
}

GAPDFPathComponent::~GAPDFPathComponent() = default;

bool GAPDFPathComponent::operator==(const GAPDFPathComponent& other) const {
    if (kind != other.kind || value != other.value) return false;
    if (!group || !other.group) return group.Get() == other.group.Get();
    return *group == *other.group;
}

GAPDFPathExpression::GAPDFPathExpression(std::initializer_list<GAPDFPathComponent> list) {
    components.Reserve(static_cast<int32_t>(list.size()));
    for (const GAPDFPathComponent& c : list) components.Append(c);
}

GAPDFPathExpression::GAPDFPathExpression(const GAPDFPathExpression& other) : components(other.components) {}

GAPDFPathExpression& GAPDFPathExpression::operator=(const GAPDFPathExpression& other) {
    if (this != &other) {
        Changed();
        GArray<GAPDFPathComponent> copy(other.components);
        while (!components.IsEmpty()) components.RemoveLast();
        components = std::move(copy);
    }
    return *this;
}

GAPDFPathExpression::~GAPDFPathExpression() {
    DropPattern();
    while (!components.IsEmpty()) components.RemoveLast();
}

bool GAPDFPathExpression::operator==(const GAPDFPathExpression& other) const {
    if (this == &other) return true;
    if (components.GetCount() != other.components.GetCount()) return false;
    for (int32_t i = 0; i < components.GetCount(); ++i) {
        if (components[i] != other.components[i]) return false;
    }
    return true;
}

bool GAPDFPathExpression::HasWildcards() const {
    for (const GAPDFPathComponent& c : components) {
        switch (c.GetKind()) {
            case GAPDFPathComponent::AnyKey:
            case GAPDFPathComponent::AnyIndex:
            case GAPDFPathComponent::AnyStep:
            case GAPDFPathComponent::ZeroOrMore:
            case GAPDFPathComponent::OneOrMore:
            case GAPDFPathComponent::Optional:
            case GAPDFPathComponent::Or:
                return true;
            case GAPDFPathComponent::Group:
                if (c.GetGroup() && c.GetGroup()->HasWildcards()) return true;
                break;
            default:
                break;
        }
    }
    return false;
}
