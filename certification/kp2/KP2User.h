#pragma once

#include <string>

#include "certification/kp2/KP2AltText.h"

namespace KP2 {

// Who worked in a session. A copy is a new user: it takes every field but
// the id, which it gets when it is next written. Equality leaves the id out.
class User {
public:
    User() = default;
    User(const User& other);
    User& operator=(const User& other);

    bool operator==(const User& other) const;
    bool operator!=(const User& other) const { return !(*this == other); }
    // The same contact: equality without the message.
    bool IsSameUser(const User& other) const;

    const std::string& GetUserId() const { return userId; }
    void SetUserId(const std::string& value) { userId = value; }
    const std::string& GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }
    const std::string& GetCompany() const { return company; }
    void SetCompany(const std::string& value) { company = value; }
    const std::string& GetStreet() const { return street; }
    void SetStreet(const std::string& value) { street = value; }
    const std::string& GetPostalCode() const { return postalCode; }
    void SetPostalCode(const std::string& value) { postalCode = value; }
    const std::string& GetCity() const { return city; }
    void SetCity(const std::string& value) { city = value; }
    const std::string& GetState() const { return state; }
    void SetState(const std::string& value) { state = value; }
    const std::string& GetCountry() const { return country; }
    void SetCountry(const std::string& value) { country = value; }
    const std::string& GetEmail() const { return email; }
    void SetEmail(const std::string& value) { email = value; }
    const std::string& GetPhone() const { return phone; }
    void SetPhone(const std::string& value) { phone = value; }
    const std::string& GetFax() const { return fax; }
    void SetFax(const std::string& value) { fax = value; }
    const AltText& GetMessage() const { return message; }
    AltText& GetMessage() { return message; }

private:
    std::string userId;
    std::string name;
    std::string company;
    std::string street;
    std::string postalCode;
    std::string city;
    std::string state;
    std::string country;
    std::string email;
    std::string phone;
    std::string fax;
    AltText message;
};

}  // namespace KP2
