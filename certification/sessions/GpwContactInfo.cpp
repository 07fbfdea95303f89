#include "certification/sessions/GpwContactInfo.h"

namespace {

template <class F>
bool AllFields(const GpwContactInfo& a, const GpwContactInfo& b, F test) {
    return test(a.userName, b.userName) && test(a.department, b.department) && test(a.street, b.street) &&
           test(a.city, b.city) && test(a.state, b.state) && test(a.country, b.country) &&
           test(a.phone, b.phone) && test(a.fax, b.fax) && test(a.email, b.email) &&
           test(a.message, b.message) && test(a.postalCode, b.postalCode);
}

}  // namespace

bool GpwContactInfo::operator==(const GpwContactInfo& other) const {
    return AllFields(*this, other, [](const GString& x, const GString& y) { return x == y; });
}

bool GpwContactInfo::IsEmpty() const {
    return AllFields(*this, *this, [](const GString& x, const GString&) { return x.IsEmpty(); });
}
