#include "pdf/paths/GAPDFPathExpression.h"

#include <utility>

GAPDFPathComponent::GAPDFPathComponent() : kind(None), value(), ownsGroup(false), group(nullptr) {}

GAPDFPathComponent::GAPDFPathComponent(Kind k) : kind(k), value(), ownsGroup(false), group(nullptr) {}

GAPDFPathComponent::GAPDFPathComponent(const char* key)
    : kind(Key), value(std::in_place_index<0>, GName(key)), ownsGroup(false), group(nullptr) {}

GAPDFPathComponent::GAPDFPathComponent(const GName& key)
    : kind(Key), value(std::in_place_index<0>, key), ownsGroup(false), group(nullptr) {}

GAPDFPathComponent::GAPDFPathComponent(int32_t index)
    : kind(Index), value(std::in_place_index<1>, index), ownsGroup(false), group(nullptr) {}

GAPDFPathComponent::GAPDFPathComponent(Types types)
    : kind(TypeTest), value(std::in_place_index<2>, types.mask), ownsGroup(false), group(nullptr) {}

GAPDFPathComponent::GAPDFPathComponent(const GAPDFPathExpression& g)
    : kind(Group), value(), ownsGroup(true), group(new GAPDFPathExpression(g)) {}

GAPDFPathComponent::GAPDFPathComponent(GroupPointer& g)
    : kind(Group), value(), ownsGroup(g.owned), group(g.expression) {
    g.owned = false;
}

GAPDFPathComponent::GAPDFPathComponent(const GAPDFPathComponent& other)
    : kind(other.kind),
      value(other.value),
      ownsGroup(other.group != nullptr),
      group(other.group ? new GAPDFPathExpression(*other.group) : nullptr) {}

GAPDFPathComponent::GAPDFPathComponent(GAPDFPathComponent&& other) noexcept
    : kind(other.kind),
      value(std::move(other.value)),
      ownsGroup(std::exchange(other.ownsGroup, false)),
      group(std::exchange(other.group, nullptr)) {}

GAPDFPathComponent& GAPDFPathComponent::operator=(const GAPDFPathComponent& other) {
    if (this == &other) return *this;
    GAPDFPathExpression* copy = other.group ? new GAPDFPathExpression(*other.group) : nullptr;
    if (ownsGroup) delete group;
    kind = other.kind;
    value = other.value;
    group = copy;
    ownsGroup = true;
    return *this;
}

GAPDFPathComponent::~GAPDFPathComponent() {
    if (ownsGroup) delete group;
}

bool GAPDFPathComponent::operator==(const GAPDFPathComponent& other) const {
    if (kind != other.kind || value != other.value) return false;
    if (!group || !other.group) return group == other.group;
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
