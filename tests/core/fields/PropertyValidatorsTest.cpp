// The value validators' states for URLs, e-mail lists, times, file patterns
// and decimal numbers.
#include <gtest/gtest.h>

#include <QDoubleValidator>
#include <QLocale>
#include <random>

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

// The decimal validator against Qt's double validator in the C locale (the
// test alone links Qt Gui): every text of up to four characters over the
// characters that matter and a few that do not, seeded random longer texts,
// and a table of edges, over ranges that exercise each bound and sign rule.
struct DecimalRange {
    double bottom;
    double top;
    int decimals;
};

const DecimalRange kDecimalRanges[] = {
    {-9999999999999.0, 9999999999999.0, 10},  // the rational property values
    {0, 100, 2},
    {-100, -1, 0},
    {1, 5, 3},
    {-1e300, 1e300, 1000},
};

const char16_t kNumberCharacters[] = u"019.,eE+-\u2212 x";

std::vector<QString> DecimalTexts() {
    std::vector<QString> texts = {
        "1,000",
        "10,000.5",
        "1,00",
        "1,0000",
        ",1",
        "1,,000",
        "1.5,0",
        "1e1,0",
        "1e3e3",
        "1e3.5",
        "1..",
        "1e",
        "1e+",
        "e3",
        ".e3",
        "-e3",
        "1.e3",
        ".5",
        "5.",
        "-.5",
        "1E-3",
        "1e-0",
        "1e003",
        "00012",
        "-0",
        "+0",
        "1e+-3",
        "1e400",
        "1e-400",
        "1.5e-9999",
        "1e1000000000000000000000",
        "inf",
        "-inf",
        "nan",
        "Infinity",
        "0x10",
        "1.5f",
        "1'000",
        "1_000",
        "\t1",
        "1\n",
        "1\u00a0",
        "\ufeff1",
        "1\u066b5",
        "\u0661",
        "\uff11",
        "\u22125",
        "1e\u22125",
        "9999999999999",
        "-9999999999999",
        "10000000000000",
        "9999999999999.5",
        "9999999999999.0000000001",
        "0.0123456789",
        "0.01234567891",
        "1.00000000000e3",
        "0.00000000001e5",
        "123456789012345678901234567890e-20",
        "4.2",
        "1e14",
        "100.00",
        "100.001",
        "-1",
        "-100",
        "-100.5",
        "+5",
        "5.000",
        "0.9999",
        "1.0001e0",
    };
    std::vector<QString> prefixes = {QString()};
    for (int length = 1; length <= 4; ++length) {
        std::vector<QString> longer;
        for (const QString& prefix : prefixes)
            for (char16_t c : std::u16string_view(kNumberCharacters)) longer.push_back(prefix + QChar(c));
        texts.insert(texts.end(), longer.begin(), longer.end());
        prefixes = std::move(longer);
    }
    std::mt19937 random(64);
    const std::u16string_view alphabet(kNumberCharacters);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        for (int length = 5 + int(random() % 16); length > 0; --length)
            text += QChar(alphabet[random() % alphabet.size()]);
        texts.push_back(text);
    }
    return texts;
}

TEST(PropertyValidatorsTest, DecimalStatesAreThoseOfQtDoubleValidator) {
    const std::vector<QString> texts = DecimalTexts();
    for (const DecimalRange& range : kDecimalRanges) {
        QDoubleValidator oracle(range.bottom, range.top, range.decimals);
        oracle.setLocale(QLocale::c());
        const DecimalValidator validator(range.bottom, range.top, range.decimals);
        int differences = 0;
        for (const QString& text : texts) {
            QString edited = text;
            int position = 0;
            const int expected = oracle.validate(edited, position);
            const int state = validator.Validate(text);
            if (state != expected && ++differences <= 20)
                ADD_FAILURE() << "\"" << text.toStdString() << "\" in [" << range.bottom << ", " << range.top
                              << "] with " << range.decimals << " decimals: " << state << ", Qt " << expected;
        }
        EXPECT_EQ(differences, 0);
    }
}

// The states the rational property values rely on, whatever the process's
// locale.
TEST(PropertyValidatorsTest, DecimalIgnoresTheDefaultLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ExpectStates(DecimalValidator(-9999999999999.0, 9999999999999.0, 10),
                 {
                     {"1.5", State::Acceptable},
                     {"1,5", State::Intermediate},
                     {"-9999999999999", State::Acceptable},
                     {"1e13", State::Intermediate},
                     {"0.01234567891", State::Invalid},
                     {"", State::Intermediate},
                 });
    QLocale::setDefault(saved);
}

}  // namespace
