#include "certification/kp2/KP2User.h"

namespace KP2 {

User::User(const User& other)
    : name(other.name),
      company(other.company),
      street(other.street),
      postalCode(other.postalCode),
      city(other.city),
      state(other.state),
      country(other.country),
      email(other.email),
      phone(other.phone),
      fax(other.fax),
      message(other.message) {}

User& User::operator=(const User& other) {
    if (this == &other) return *this;
    userId.clear();
    name = other.name;
    company = other.company;
    street = other.street;
    postalCode = other.postalCode;
    city = other.city;
    state = other.state;
    country = other.country;
    email = other.email;
    phone = other.phone;
    fax = other.fax;
    message = other.message;
    return *this;
}

bool User::operator==(const User& other) const { return IsSameUser(other) && message == other.message; }

bool User::IsSameUser(const User& other) const {
    return name == other.name && company == other.company && street == other.street &&
           postalCode == other.postalCode && city == other.city && state == other.state &&
           country == other.country && email == other.email && phone == other.phone && fax == other.fax;
}

}  // namespace KP2
