// Formatting of computed variable values by their arguments and types, and
// their conversion for scripts.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../runtime/services/TestHostServices.h"
#include "VariableTestSupport.h"
#include "core/variables/VariableHelper.h"
#include "core/variables/VariableMessages.h"
#include "core/variables/VariableSetManager.h"
#include "support/EnvScope.h"

using MXCore::VariableDefinition;
using MXCore::VariableHelper;
using variabletest::Filled;
using variabletest::S;
namespace VM = MXCore::VariableMessages;
namespace VT = MXCore::VariableType;

namespace {

using Arguments = std::vector<std::pair<const char*, const char*>>;

// Builds a variable with the given arguments in the given order. The name is fixed to 'Job.Name'
// because the expected error texts of the tables quote it.
Variable Var(const Arguments& arguments) {
    Variable variable;
    variable.name = "Job.Name";
    for (const auto& [name, value] : arguments) {
        Argument argument;
        argument.name = name;
        argument.value = value;
        variable.arguments.append(argument);
    }
    return variable;
}

// Takes the type as a plain int, so that the cases can also pass numbers such as 7 that go through
// no type branch of the formatter. The name matches the one Var gives.
VariableDefinition Of(int type) {
    VariableDefinition definition;
    definition.Name = "Job.Name";
    definition.Type = type;
    return definition;
}

// The messages of the host's default logger since the last call, filled.
std::vector<std::string> Logged(MXCore::Severity severity) {
    std::vector<std::string> texts;
    for (const MXCore::LogMessage& message : testhost::TakeHostMessages()) {
        // Messages of another severity are dropped here but are taken from the store all the same.
        // After a call for warnings, a second call for errors finds just what was logged in
        // between.
        if (message.severity != severity) continue;
        QString text = message.operation;
        // QString::arg fills the lowest numbered marker left in the text, so a message with '%11'
        // and '%12' gets arguments[0] in the first and arguments[1] in the second. The markers
        // need not start at 1.
        for (int i = 0; i < message.arguments.size(); ++i) text = text.arg(message.arguments[i]);
        texts.push_back(S(text));
    }
    return texts;
}

// Runs each case with TZ set to Berlin and an empty message store. The zone member is built before
// SetUp runs, so the environment already holds the new zone when the C library is told to read it.
class VariableFormattingTest : public testing::Test {
protected:
    // Local time is fixed for the cases that read or show it.
    void SetUp() override {
        // The C library keeps the zone it has read; tzset makes it read TZ again. Without this
        // call, an earlier test's zone could still decide what local time means.
        tzset();
        // Throws away what earlier code has logged, since several cases here compare exact message
        // counts.
        testhost::TakeHostMessages();
    }
    void TearDown() override {
        // The scope has to end before tzset is called. In the other order the C library would read
        // the Berlin zone once more and keep it for the tests that follow.
        zone.reset();
        tzset();
    }

    // An optional lets TearDown end the scope at a chosen moment; a plain member would last until
    // the fixture is destroyed, which is after TearDown.
    std::optional<testsupport::EnvScope> zone{std::in_place, "TZ", "Europe/Berlin"};
};

// One call of formatTextVariable. A failing case has a null result and may leave the error null
// too; then the failure, the unchanged text and the number of errors are checked, but not the
// wording.
struct TextCase {
    const char* text;
    Arguments arguments;
    const char* result;  // null: fails
    const char* error = nullptr;
};

// Runs formatTextVariable, which edits the text in place and reports failure by its return value
// and an added error. Names of arguments match in any case ('space', 'CASE'), while their values
// must match exactly: 'trim' works and 'Trim' is an error.
TEST_F(VariableFormattingTest, TextArgumentsApplyInTheirOrder) {
    // After cuts at the last separator and Before at the first, so 'a/b/c' gives 'c' and 'a'; a
    // separator that does not occur gives an empty text. Segment counts from 1 and includes both
    // ends: '2,4' of 'abcdef' is 'bcd'. A missing end is open and an end past the text is cut to
    // it, but 0, a sign, a reversed pair or a number too large for an int fails.
    const std::vector<TextCase> cases = {
        {"  a  b ", {{"Space", "trim"}}, "a  b"},
        {"  a  b ", {{"space", "norm"}}, "a b"},
        {" a\t\n b", {{"Space", "norm"}}, "a b"},
        {"  a ",
         {{"Space", "Trim"}},
         nullptr,
         "Invalid argument 'Space' value 'Trim' for variable 'Job.Name' in 'P'"},
        {"hello wORLD-foo 2nd", {{"Case", "word"}}, "Hello World-Foo 2Nd"},
        {"hello wORLD-foo 2nd", {{"Case", "first"}}, "Hello world-foo 2nd"},
        {"", {{"Case", "word"}}, ""},
        {"", {{"Case", "first"}}, ""},
        {"Ab", {{"Case", "upper"}}, "AB"},
        {"Ab", {{"CASE", "lower"}}, "ab"},
        {"Ab",
         {{"Case", "Upper"}},
         nullptr,
         "Invalid argument 'Case' value 'Upper' for variable 'Job.Name' in 'P'"},
        {"a/b/c", {{"After", "/"}}, "c"},
        {"a/b/c", {{"Before", "/"}}, "a"},
        {"abc", {{"After", "x"}}, ""},
        {"abc", {{"Before", "x"}}, ""},
        {"aBc", {{"After", "b"}}, ""},
        {"abc", {{"After", ""}}, nullptr, "Empty argument 'After' value for variable 'Job.Name' in 'P'"},
        {"abc", {{"Before", ""}}, nullptr, "Empty argument 'Before' value for variable 'Job.Name' in 'P'"},
        {"abcdef", {{"Segment", "2,4"}}, "bcd"},
        {"abcdef", {{"Segment", "3-"}}, "cdef"},
        {"abcdef", {{"Segment", ",2"}}, "ab"},
        {"abcdef", {{"Segment", "-2"}}, "ab"},
        {"abcdef", {{"Segment", "2,99"}}, "bcdef"},
        {"abcdef", {{"Segment", "9,"}}, ""},
        {"abcdef", {{"Segment", "2,2"}}, "b"},
        {"abcdef", {{"Segment", ","}}, "abcdef"},
        {"abcdef",
         {{"Segment", "4,2"}},
         nullptr,
         "Invalid argument 'Segment' value '4,2' for variable 'Job.Name' in 'P'"},
        {"abcdef", {{"Segment", "0,3"}}, nullptr},
        {"abcdef", {{"Segment", "a,3"}}, nullptr},
        {"abcdef", {{"Segment", "3"}}, nullptr},
        {"abcdef", {{"Segment", "1,2,3"}}, nullptr},
        {"abcdef", {{"Segment", "+1,2"}}, nullptr},
        {"abcdef", {{"Segment", "1,99999999999"}}, nullptr},
        {"ab12cd345", {{"Search", "[0-9]+"}}, "12"},
        {"ab12cd345", {{"Search", "("}}, ""},
        {"abc", {{"Search", "x"}}, ""},
        {"abc",
         {{"Search", ""}},
         nullptr,
         "Invalid argument 'Search' value '' for variable 'Job.Name' in 'P'"},
        {"ab-cd", {{"After", "-"}, {"Case", "upper"}}, "CD"},
        {"  x-ab-cdef ", {{"Search", "c.."}, {"Segment", "1,4"}, {"After", "-"}, {"Space", "trim"}}, "cde"},
        {"abc", {}, "abc"},
    };
    // The order of application is not the order of the list. In the case with four arguments,
    // After must come before Search and Segment: it turns '  x-ab-cdef ' into its 'cdef' part,
    // from which 'c..' takes 'cde'. With Search first, After would find no '-' in 'cde' and leave
    // nothing.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + (c.arguments.empty() ? "" : c.arguments[0].second));
        QString text = c.text;
        // The list starts with one entry to show that formatTextVariable appends and does not
        // clear: one entry after success, two after failure, with the new error at index 1.
        QList<VariableError> errors{VariableError()};
        const bool ok = VariableHelper::formatTextVariable(text, Var(c.arguments), errors);
        EXPECT_EQ(ok, c.result != nullptr);
        if (c.result) {
            EXPECT_EQ(S(text), c.result);
            EXPECT_EQ(errors.size(), 1);
        } else {
            // A refused argument must leave the text as it was passed in.
            EXPECT_EQ(S(text), c.text);
            // This has to be an ASSERT, because errors[1] is read below and does not exist if no
            // error was added.
            ASSERT_EQ(errors.size(), 2);
            if (c.error) {
                EXPECT_EQ(S(Filled(errors[1], "P")), c.error);
            }
        }
    }
}

// One call of formatResult. The value is a QVariant so that lists, maps, numbers and an invalid
// value can be passed; a null error means that the call must end without errors.
struct ResultCase {
    QVariant value;
    int type;
    Arguments arguments;
    const char* result;
    const char* error = nullptr;
};

// Covers formatResult, which deals with lists first and then formats by type. List items are
// formatted one by one before they are joined: ' a' and 'b ' with trim and the separator ', ' give
// 'a, b'.
TEST_F(VariableFormattingTest, ResultsFormatByTypeAndListArguments) {
    const QStringList ab = {"a", "b"};
    // Without a Separator, items are joined by ';'. A Prefix or Suffix puts each item on a line of
    // its own, closed by a line feed. Index counts from 1; for two items, 0 and 3 are out of
    // range, while '-1' and 'x' are invalid because they are not plain digits. Precision runs from
    // 1 to 15 and is checked even when the value is empty. A tie is rounded up in 2.25, which
    // gives 2.3 with one digit.
    const std::vector<ResultCase> cases = {
        {QStringList{"a", "b", "c"}, VT::Text, {}, "a;b;c"},
        {QVariantList{"a", 2, true}, VT::Integer, {}, "a;2;true"},
        {QStringList{}, VT::Text, {}, ""},
        {QStringList{" a", "b "}, VT::Text, {{"Space", "trim"}, {"Separator", ", "}}, "a, b"},
        {ab, VT::Text, {{"Separator", ""}}, "ab"},
        {ab, VT::Text, {{"Index", "2"}}, "b"},
        {ab, VT::Text, {{"index", "1"}, {"Separator", "-"}}, "a"},
        {ab, VT::Text, {{"Index", "0"}}, "", "Index '0' in variable 'Job.Name' is out of range in 'P'"},
        {ab, VT::Text, {{"Index", "3"}}, "", "Index '3' in variable 'Job.Name' is out of range in 'P'"},
        {ab,
         VT::Text,
         {{"Index", "x"}},
         "",
         "Invalid argument 'Index' value 'x' for variable 'Job.Name' in 'P'"},
        {ab,
         VT::Text,
         {{"Index", "-1"}},
         "",
         "Invalid argument 'Index' value '-1' for variable 'Job.Name' in 'P'"},
        {ab, VT::Text, {{"Prefix", "<"}, {"Suffix", ">"}}, "<a>\n<b>\n"},
        {ab, VT::Text, {{"Suffix", "!"}}, "a!\nb!\n"},
        {ab,
         VT::Text,
         {{"Case", "Bad"}},
         "",
         "Invalid argument 'Case' value 'Bad' for variable 'Job.Name' in 'P'"},
        {QVariant(), VT::Text, {}, "", "Unknown result type in variable 'Job.Name' in 'P'"},
        {QVariant::fromValue(QVariantMap{{"a", 1}}),
         VT::Text,
         {},
         "",
         "Unknown result type in variable 'Job.Name' in 'P'"},
        {" x ", VT::Text, {{"Space", "trim"}}, "x"},
        {"a", 1, {{"Space", "trim"}}, "a"},
        {" a", 7, {{"Space", "trim"}}, " a"},
        {"1/3", VT::Rational, {{"Precision", "2"}}, "0.33"},
        {"2.5", VT::Rational, {{"Precision", "15"}}, "2.500000000000000"},
        {"-2", VT::Rational, {{"Precision", "1"}}, "-2.0"},
        {"1/3", VT::Rational, {}, "1/3"},
        {"junk", VT::Rational, {}, "junk"},
        {"junk", VT::Rational, {{"Precision", "3"}}, ""},
        {"", VT::Rational, {{"Precision", "3"}}, ""},
        {"1/3",
         VT::Rational,
         {{"Precision", "0"}},
         "",
         "Precision '0' in variable 'Job.Name' is out of range in 'P'"},
        {"1/3",
         VT::Rational,
         {{"Precision", "16"}},
         "",
         "Precision '16' in variable 'Job.Name' is out of range in 'P'"},
        {"1/3",
         VT::Rational,
         {{"Precision", "two"}},
         "",
         "Invalid argument 'Precision' value 'two' for variable 'Job.Name' in 'P'"},
        {"",
         VT::Rational,
         {{"Precision", "0"}},
         "",
         "Precision '0' in variable 'Job.Name' is out of range in 'P'"},
        {2.25, VT::Rational, {{"Precision", "1"}}, "2.3"},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(S(c.value.toString()) + " type " + std::to_string(c.type));
        // Unlike formatTextVariable, formatResult clears the list it is given. The entry put in
        // here must be gone afterwards, so a failure leaves its error at index 0 and a success
        // leaves an empty list.
        QList<VariableError> errors{VariableError()};
        const QString result = VariableHelper::formatResult(c.value, Var(c.arguments), Of(c.type), errors);
        EXPECT_EQ(S(result), c.result);
        if (c.error) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(S(Filled(errors[0], "P")), c.error);
            // A failed call returns a null string, not merely an empty one. The comparison above
            // cannot tell the two apart, so this is checked separately.
            EXPECT_TRUE(result.isNull());
        } else {
            EXPECT_TRUE(errors.isEmpty());
        }
    }
}

// Booleans, integers and dates convert as the XMP toolkit converts them.
TEST_F(VariableFormattingTest, BooleansAndIntegersConvertThroughTheToolkit) {
    struct Case {
        const char* text;
        int type;
        const char* result;
        std::vector<std::string> errors;
        std::vector<std::string> debug;
    };
    // Just the beginning of the message is given; what follows the quote is the toolkit's own code
    // and text, which the test leaves open.
    const std::string badBoolean = "Error happened when converting string to boolean: error code '";
    const std::string fallback =
        "Cannot convert integer using XMP library (probably the number is too long): error code '";
    // Integers up to the signed 64-bit limits convert without a message. Past them a debug message
    // is logged and a second way is tried: 9223372036854775808 and 18446744073709551615 keep their
    // digits, but -9223372036854775809 ends up empty. An empty text logs nothing for either type.
    const std::vector<Case> cases = {
        {"True", VT::Boolean, "True", {}, {}},
        {"true", VT::Boolean, "True", {}, {}},
        {"t", VT::Boolean, "True", {}, {}},
        {"1", VT::Boolean, "True", {}, {}},
        {"False", VT::Boolean, "False", {}, {}},
        {"0", VT::Boolean, "False", {}, {}},
        {"", VT::Boolean, "", {}, {}},
        {"maybe", VT::Boolean, "", {badBoolean}, {}},
        {"42", VT::Integer, "42", {}, {}},
        {"-42", VT::Integer, "-42", {}, {}},
        {"0x1F", VT::Integer, "31", {}, {}},
        {"9223372036854775807", VT::Integer, "9223372036854775807", {}, {}},
        {"-9223372036854775808", VT::Integer, "-9223372036854775808", {}, {}},
        // The toolkit clamps what it cannot hold; that counts as its failure.
        {"18446744073709551615", VT::Integer, "18446744073709551615", {}, {fallback}},
        {"9223372036854775808", VT::Integer, "9223372036854775808", {}, {fallback}},
        {"-9223372036854775809", VT::Integer, "", {}, {fallback}},
        {"abc", VT::Integer, "", {}, {fallback}},
        {"", VT::Integer, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QList<VariableError> errors;
        EXPECT_EQ(S(VariableHelper::formatResult(QString(c.text), Var({}), Of(c.type), errors)), c.result);
        EXPECT_TRUE(errors.isEmpty());
        // Taking the messages inside the loop ties them to the current case; left in the store,
        // they would be counted for the next one.
        const auto messages = testhost::TakeHostMessages();
        std::vector<std::string> logged[2];
        for (const MXCore::LogMessage& message : messages) {
            // Index 0 collects errors and index 1 debug messages. Another severity gives -1 and
            // stops the test just below, so an unexpected warning cannot pass unseen.
            const int at = message.severity == MXCore::Severity::Error   ? 0
                           : message.severity == MXCore::Severity::Debug ? 1
                                                                         : -1;
            ASSERT_GE(at, 0) << S(message.operation);
            ASSERT_EQ(message.arguments.size(), 1);
            logged[at].push_back(S(message.operation.arg(message.arguments[0])));
            EXPECT_TRUE(message.arguments[0].startsWith("error code '")) << S(message.arguments[0]);
        }
        // Both counts must be right before the loops run, since they use the expected size to
        // index the logged texts.
        ASSERT_EQ(logged[0].size(), c.errors.size());
        ASSERT_EQ(logged[1].size(), c.debug.size());
        for (size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_EQ(logged[0][i].substr(0, c.errors[i].size()), c.errors[i]);
        for (size_t i = 0; i < c.debug.size(); ++i)
            EXPECT_EQ(logged[1][i].substr(0, c.debug[i].size()), c.debug[i]);
    }
}

// Shows dates in UTC with milliseconds unless an argument says otherwise. A text with an offset is
// moved to UTC, so 10:00 at +02:30 becomes 07:30Z. A time without a zone is read as Berlin time:
// one hour is taken off in January and two in May. A date alone is not shifted.
TEST_F(VariableFormattingTest, DatesShowInTheirZoneAndFormat) {
    struct Case {
        const char* text;
        Arguments arguments;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"2024-05-01T10:00:00Z", {}, "2024-05-01T10:00:00.000Z"},
        // No zone: the local time of the wall clock (Berlin, summer time).
        {"2024-05-01T10:00:00", {}, "2024-05-01T08:00:00.000Z"},
        {"2024-01-01T10:00", {}, "2024-01-01T09:00:00.000Z"},
        {"2024-05-01", {}, "2024-05-01T00:00:00.000Z"},
        {"2024-05-01T10:00:00+02:30", {}, "2024-05-01T07:30:00.000Z"},
        {"2024-05-01T10:00:00.25-01:00", {}, "2024-05-01T11:00:00.250Z"},
        {"2024-05-01T10:00:00Z", {{"TimeZone", "local"}}, "2024-05-01T12:00:00.000"},
        {"2024-05-01T10:00:00Z", {{"TimeZone", "utc"}}, "2024-05-01T12:00:00.000"},
        {"2024-05-01T10:00:00Z", {{"Format", "dd.MM.yyyy hh:mm"}}, "01.05.2024 10:00"},
        {"2024-05-01T10:00:00Z", {{"TimeZone", "Local"}, {"format", "hh:mm"}}, "12:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QList<VariableError> errors;
        EXPECT_EQ(S(VariableHelper::formatResult(QString(c.text), Var(c.arguments), Of(VT::Date), errors)),
                  c.result);
        EXPECT_TRUE(errors.isEmpty());
    }
    // The good dates must log no warning. The call also empties the store, so that the two
    // messages counted below belong to the bad date alone.
    EXPECT_TRUE(Logged(MXCore::Severity::Warning).empty());

    QList<VariableError> errors;
    // An unreadable date gives a null string without an entry in the errors list. The conversion
    // logs its error first, and then a warning names the value and the variable that stays empty.
    EXPECT_TRUE(VariableHelper::formatResult(QString("not a date"), Var({}), Of(VT::Date), errors).isNull());
    EXPECT_TRUE(errors.isEmpty());
    const auto messages = testhost::TakeHostMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].severity, MXCore::Severity::Error);
    EXPECT_EQ(S(messages[0].operation), S(VM::CONVERT_VALUE_TO_DATE_FAILED));
    EXPECT_EQ(messages[1].severity, MXCore::Severity::Warning);
    EXPECT_EQ(S(messages[1].operation), "Cannot convert '%11' to date; variable '%12' is empty");
    EXPECT_EQ(messages[1].arguments, QList<QString>({"not a date", "Job.Name"}));
    // A null value is no failure: the result is null again, and nothing is logged.
    EXPECT_TRUE(VariableHelper::formatResult(QString(), Var({}), Of(VT::Date), errors).isNull());
    EXPECT_TRUE(testhost::TakeHostMessages().empty());
}

// The assumeLocal flag matters just for a time without a zone: true reads it as local time, false
// as UTC. A text with 'Z' or an offset comes back in UTC, and a date alone is midnight UTC even
// when the flag is set.
TEST_F(VariableFormattingTest, ParseDateTimeKeepsTheLocalTimeRule) {
    const QDateTime utc(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    struct Case {
        const char* text;
        bool assumeLocal;
        Qt::TimeSpec spec;
        QDateTime expected;
    };
    const std::vector<Case> cases = {
        {"2024-05-01T10:00:00", true, Qt::LocalTime,
         QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime)},
        {"2024-05-01T10:00:00", false, Qt::UTC, utc},
        {"2024-05-01T10:00:00Z", true, Qt::UTC, utc},
        {"2024-05-01T12:00:00+02:00", true, Qt::UTC, utc},
        {"2024-05-01", true, Qt::UTC, QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC)},
        {"2024-05-01T10:00:00.123456789Z", true, Qt::UTC, utc.addMSecs(123)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime parsed = VariableHelper::parseDateTime(c.text, c.assumeLocal);
        ASSERT_TRUE(parsed.isValid());
        // Two QDateTime values are equal when they name the same instant, even in different zones,
        // so the comparison below would not notice a wrong time spec.
        EXPECT_EQ(parsed.timeSpec(), c.spec);
        EXPECT_EQ(parsed, c.expected);
    }
    // A year alone takes today's month and day.
    const QDateTime year = VariableHelper::parseDateTime("2020", false);
    ASSERT_TRUE(year.isValid());
    // Just the year is compared, as month and day change with the day of the run. 2020 is a leap
    // year, so a run on 29 February finds a valid date too.
    EXPECT_EQ(year.date().year(), 2020);
    EXPECT_TRUE(Logged(MXCore::Severity::Error).empty());

    EXPECT_FALSE(VariableHelper::parseDateTime("yesterday", true).isValid());
    // An empty text counts as an error here, and two errors are expected for the two calls.
    // formatResult, in contrast, logs nothing for a null date.
    EXPECT_FALSE(VariableHelper::parseDateTime("", true).isValid());
    const auto errors = Logged(MXCore::Severity::Error);
    ASSERT_EQ(errors.size(), 2u);
    // rfind with position 0 can match just at the start of the text, so this tests the beginning
    // of the message.
    EXPECT_EQ(errors[0].rfind("Error happened when converting value to date: error code '", 0), 0u)
        << errors[0];
}

// With nullWhenEmpty set, an empty or unreadable value of the Boolean, number and date types
// becomes an invalid QVariant. Without it, the value falls back to false or zero.
TEST_F(VariableFormattingTest, ScriptValuesFollowTheConversionTable) {
    const double inf = std::numeric_limits<double>::infinity();
    // The 250 milliseconds show whether fractions of a second survive the conversion.
    const QDateTime date(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC);
    struct Case {
        const char* text;
        int type;
        bool nullWhenEmpty;
        QVariant expected;
    };
    // The C++ type of each expected value counts: the integer 42 comes as a double, but the
    // fallback zero of integers and dates is an int and that of rationals a double. Dates become
    // milliseconds since the epoch, or a QDateTime when nullWhenEmpty is set. A date without a
    // zone is read as UTC here, not as local time. Types 1 and 9 pass through as text, and type 1
    // stays an empty string even with nullWhenEmpty.
    const std::vector<Case> cases = {
        {"", VT::Text, false, QVariant(QString(""))},
        {"", VT::Text, true, QVariant()},
        {"ab", VT::Text, true, QVariant(QString("ab"))},
        {"", VT::Boolean, false, QVariant(false)},
        {"", VT::Boolean, true, QVariant()},
        {"True", VT::Boolean, true, QVariant(true)},
        {"f", VT::Boolean, false, QVariant(false)},
        {"maybe", VT::Boolean, false, QVariant(false)},
        {"maybe", VT::Boolean, true, QVariant()},
        {"", VT::Integer, false, QVariant(0)},
        {"", VT::Integer, true, QVariant()},
        {"42", VT::Integer, false, QVariant(42.0)},
        {"-Infinity", VT::Integer, false, QVariant(-inf)},
        {"INF", VT::Integer, true, QVariant(inf)},
        {"x", VT::Integer, false, QVariant(0)},
        {"x", VT::Integer, true, QVariant()},
        {"", VT::Rational, false, QVariant(0.0)},
        {"", VT::Rational, true, QVariant()},
        {"1/4", VT::Rational, false, QVariant(0.25)},
        {"2.5", VT::Rational, true, QVariant(2.5)},
        {"-Infinity", VT::Rational, false, QVariant(-inf)},
        {"infinity", VT::Rational, false, QVariant(inf)},
        {"1/x", VT::Rational, false, QVariant(0.0)},
        {"1/x", VT::Rational, true, QVariant()},
        {"", VT::Date, false, QVariant(0)},
        {"", VT::Date, true, QVariant()},
        {"2024-05-01T10:00:00.25Z", VT::Date, false, QVariant(double(date.toMSecsSinceEpoch()))},
        {"2024-05-01T10:00:00.25Z", VT::Date, true, QVariant(date)},
        {"2024-05-01T10:00:00", VT::Date, true, QVariant(date.addMSecs(-250))},
        {"never", VT::Date, false, QVariant(0)},
        {"never", VT::Date, true, QVariant()},
        {"", 1, true, QVariant(QString(""))},
        {"x", 9, false, QVariant(QString("x"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " type " + std::to_string(c.type) +
                     (c.nullWhenEmpty ? " null" : ""));
        const QVariant value = VariableHelper::convertToJSType(c.text, c.type, c.nullWhenEmpty);
        EXPECT_EQ(value.isValid(), c.expected.isValid());
        // QVariant compares numbers by value across types, so an int 0 equals a double 0.0. The
        // meta type is therefore compared as well.
        EXPECT_EQ(value.metaType(), c.expected.metaType());
        EXPECT_EQ(value, c.expected);
    }
    // Dates keep their milliseconds.
    EXPECT_EQ(VariableHelper::convertToJSType("2024-05-01T10:00:00.25Z", VT::Date, false).toDouble(),
              1714557600250.0);
    const auto errors = Logged(MXCore::Severity::Error);
    // Two errors each for 'maybe', 'x' and 'never', in the order of the table, which puts the
    // first integer error at index 2. The unreadable rational '1/x' logs no error.
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_EQ(errors[0].rfind("Error happened when converting value to boolean: error code '", 0), 0u);
    EXPECT_EQ(errors[2].rfind("Error happened when converting value to integer: error code '", 0), 0u);
}

// Types come from the process-wide manager, here one over the depot alone.
TEST_F(VariableFormattingTest, VariableTypesComeFromTheirDefinitions) {
    // The old manager is kept so that it can be put back at the end. Other code in the process
    // uses the same pointer.
    MXCore::VariableSetManager* before =
        MXCore::VariableSetManager::mInstance.exchange(new MXCore::VariableSetManager(QList<QString>()));
    struct Case {
        const char* text;
        bool known;
        int type;
    };
    // The text must be exactly one complete variable: anything before it, a second variable or a
    // missing bracket makes the type unknown. Upper and lower case do not matter in names, and
    // arguments are allowed.
    const std::vector<Case> cases = {
        {"[Job.Name]", true, VT::Text},
        {"[job.bytecount]", true, VT::Integer},
        {"[Marlox.Calculation:Expression='1+1']", true, VT::Rational},
        {"[Stats.PageRotation]", true, VT::Text},
        {"[Doc.Created:Format='yyyy']", true, VT::Date},
        {"[Iptc.Title]", true, VT::Text},
        {"[Job.IsFile]", true, VT::Boolean},
        {"x[Job.Name]", false, 0},
        {"[Job.Name][Job.Path]", false, 0},
        {"[Job.Unknown]", false, 0},
        {"[Job]", false, 0},
        {"[Job.Name", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No definition has the type -7, so finding it afterwards proves that an unknown variable
        // leaves the output parameter untouched.
        int type = -7;
        // EXPECT, not ASSERT, keeps the loop and the function going after a mismatch. An early
        // return would leave the test's manager in place for later tests.
        EXPECT_EQ(VariableHelper::getVariableType(c.text, type), c.known);
        EXPECT_EQ(type, c.known ? c.type : -7);
    }
    // The exchange first puts the old manager back and returns the test's own, which is then
    // deleted. In this order the shared pointer does not point to a deleted object.
    delete MXCore::VariableSetManager::mInstance.exchange(before);
}

}  // namespace
