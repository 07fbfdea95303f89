// The value validators' states for URLs, e-mail lists, times and file
// patterns.
#include <gtest/gtest.h>

#include "core/fields/PropertyValidators.h"

namespace {

using namespace MarloxSupportCommon;
using State = IPropertyValidator::State;

struct Case {
    const char* value;
    State state;
};

void ExpectStates(const IPropertyValidator& validator, std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(validator.Validate(QString::fromUtf8(c.value)), c.state) << c.value;
}

TEST(PropertyValidatorsTest, StatesAreNumberedAsQtValidators) {
    EXPECT_EQ(IPropertyValidator::Invalid, 0);
    EXPECT_EQ(IPropertyValidator::Intermediate, 1);
    EXPECT_EQ(IPropertyValidator::Acceptable, 2);
}

TEST(PropertyValidatorsTest, URL) {
    ExpectStates(URLValidator(), {
                                     {"", State::Acceptable},
                                     {"https://example.com/a?b=c", State::Acceptable},
                                     {"example.com", State::Acceptable},
                                     {"http://example.com/a b", State::Acceptable},  // tolerant mode
                                     {"http://[::1", State::Intermediate},
                                     {"http://a:99999999/", State::Intermediate},
                                 });
}

TEST(PropertyValidatorsTest, EmailsWithSeparator) {
    ExpectStates(EmailsValidator(";"), {
                                           {"", State::Acceptable},
                                           {";;", State::Acceptable},
                                           {"a@b.cc", State::Acceptable},
                                           {"a@b.cc;c.d@e.f.org", State::Acceptable},
                                           {"a@b.cc; c@d.ee", State::Intermediate},
                                           {"o'brien+x@mail.example.com", State::Acceptable},
                                           {"a@b.c", State::Intermediate},
                                           {"a@b", State::Intermediate},
                                           {"a b@c.de", State::Intermediate},
                                           {"a@b.cc;x", State::Intermediate},
                                       });
    ExpectStates(EmailsValidator("AND"),
                 {{"a@b.ccANDc@d.ee", State::Acceptable}, {"a@b.ccandc@d.ee", State::Intermediate}});
}

TEST(PropertyValidatorsTest, EmailsWithoutSeparator) {
    ExpectStates(EmailsValidator(QString()), {
                                                 {"", State::Intermediate},
                                                 {"a@b.cc", State::Acceptable},
                                                 {"a@b.cc;c@d.ee", State::Intermediate},
                                             });
}

// The hours 00 to 23 and the minutes 00 to 59, two digits each; the empty
// value is acceptable, while the colon alone, blanks and doubled colons are
// not.
TEST(PropertyValidatorsTest, Time) {
    ExpectStates(TimeValidator(), {
                                      {"", State::Acceptable},
                                      {"00:00", State::Acceptable},
                                      {"23:59", State::Acceptable},
                                      {"09:05", State::Acceptable},
                                      {"24:00", State::Intermediate},
                                      {"12:60", State::Intermediate},
                                      {"7:30", State::Intermediate},
                                      {"12::34", State::Intermediate},
                                      {":", State::Intermediate},
                                      {"  :  ", State::Intermediate},
                                      {"1234:56", State::Intermediate},
                                      {"12:34\n", State::Intermediate},
                                      {"12:34:56", State::Intermediate},
                                      {"\xd9\xa1\xd9\xa2:00", State::Intermediate},  // Arabic-Indic digits
                                  });
}

TEST(PropertyValidatorsTest, FilePatterns) {
    ExpectStates(FilePatternsValidator(), {
                                              {"", State::Acceptable},
                                              {"\n\n", State::Acceptable},
                                              {"*.pdf\n*.ps", State::Acceptable},
                                              {"file?.txt", State::Acceptable},
                                              {"report.pdf", State::Invalid},
                                              {"*.pdf\nreport.pdf", State::Invalid},
                                              {"*/x", State::Invalid},
                                              {"*\\x", State::Invalid},
                                              {"*:x", State::Invalid},
                                              {"*<", State::Invalid},
                                              {"*>", State::Invalid},
                                              {"*|", State::Invalid},
                                              {"*\"", State::Invalid},
                                          });
}

}  // namespace
