/*
 * Checks the connection context: when it counts as valid, what its equality compares, what the
 * dummy holds, and how it survives packing into a QVariant list and back. Most tests start from
 * one helper that builds a valid context and varies only the mode, so a comparison that differs
 * points at the mode or at the one text a test changes. The unpacking tests feed short, long and
 * oddly typed lists, since absent or unreadable entries must still give a defined result.
 */
#include <gtest/gtest.h>

#include "core/runtime/services/Context.h"

using MXCore::ConnectionData;
using MXCore::Context;
using MXCore::ParametersPackerContext;

namespace {

Context Connected(bool readOnly) {
    Context context(readOnly);
    context.setConnectionData(ConnectionData("a@b.example", "anna", "Anna B", "key"));
    return context;
}

TEST(ContextTest, ValidityNeedsUserNameAndKeyOnly) {
    const struct {
        // The first row passes with empty email and full name; the next two each blank one
        // required text, so each is shown to be needed on its own.
        ConnectionData data;
        bool valid;
    } cases[] = {{ConnectionData("", "anna", "", "k"), true},
                 {ConnectionData("a@b.example", "anna", "Anna", ""), false},
                 {ConnectionData("a@b.example", "", "Anna", "k"), false},
                 {ConnectionData(), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.data.isValid(), c.valid) << c.data.userName.toStdString();
        Context context;
        context.setConnectionData(c.data);
        EXPECT_EQ(context.isValid(), c.valid);
    }
}

TEST(ContextTest, EqualityComparesTextsAndMode) {
    EXPECT_EQ(Connected(true), Connected(true));
    EXPECT_FALSE(Connected(true) == Connected(false));
    // The first context never gets connection data, the second gets four empty strings.
    Context nullTexts(false), emptyTexts(false);
    emptyTexts.setConnectionData(ConnectionData("", "", "", ""));
    EXPECT_EQ(nullTexts, emptyTexts);  // null and empty texts are equal
    Context upper = Connected(true);
    // Only the case of the user name differs from the helper's "anna", so texts compare
    // case-sensitively.
    upper.setConnectionData(ConnectionData("a@b.example", "Anna", "Anna B", "key"));
    EXPECT_FALSE(upper == Connected(true));
    Context kept = Connected(false);
    kept.setConnectionData(ConnectionData());
    EXPECT_FALSE(kept.isReadOnlyMode());  // setting the data keeps the mode
}

TEST(ContextTest, DummyContextIsReadOnlyAndNotValid) {
    Context dummy(false);
    dummy.initDummyContext();
    EXPECT_TRUE(dummy.isReadOnlyMode());
    EXPECT_FALSE(dummy.isValid());
    EXPECT_EQ(dummy.getConnectionData().userName, QStringLiteral("User name"));
    EXPECT_EQ(dummy.getConnectionData().fullUserName, QStringLiteral("Full user name"));
    EXPECT_TRUE(dummy.getConnectionData().email.contains('@'));
    // Both are read-only and not valid, so the difference lies in the placeholder texts.
    EXPECT_FALSE(dummy == Context(true));
}

TEST(ContextTest, PackedFormRoundTrips) {
    for (bool readOnly : {true, false}) {
        const QList<QVariant> packed = ParametersPackerContext::PackParams(Connected(readOnly));
        // The order is part of the format: user name at index 1, mode last at index 4.
        ASSERT_EQ(packed.size(), 5);
        EXPECT_EQ(packed[1].toString(), QStringLiteral("anna"));
        EXPECT_EQ(packed[4].toBool(), readOnly);
        EXPECT_EQ(ParametersPackerContext::UnpackParams(packed), Connected(readOnly));
        QList<QVariant> longer = packed;
        // A sixth entry must neither fail the unpacking nor change the result.
        longer.append(QVariant(QStringLiteral("ignored")));
        EXPECT_EQ(ParametersPackerContext::UnpackParams(longer), Connected(readOnly));
    }
}

TEST(ContextTest, AMissingModeIsReadOnly) {
    // The context is the client's claim: without a stated mode it grants
    // nothing but reading.
    const Context empty = ParametersPackerContext::UnpackParams({});
    EXPECT_TRUE(empty.isReadOnlyMode());
    EXPECT_FALSE(empty.isValid());
    EXPECT_TRUE(Context().isReadOnlyMode());
    const Context four = ParametersPackerContext::UnpackParams({"e", "u", "f", "k"});
    EXPECT_TRUE(four.isReadOnlyMode());
    EXPECT_TRUE(four.isValid());
    // A list has no boolean form, and QVariant::toBool() would answer false for it, which here
    // means write access; the fifth entry must therefore be tested for convertibility and fall
    // back to read-only.
    const Context unreadable =
        ParametersPackerContext::UnpackParams({"e", "u", "f", "k", QVariant::fromValue(QList<QVariant>{})});
    EXPECT_TRUE(unreadable.isReadOnlyMode());
}

TEST(ContextTest, UnpackingConvertsEntriesWithoutTypeChecks) {
    // The null entry becomes an empty email and the number 42 the text "42"; the explicit false is
    // the one way shown here to unpack a writable context.
    const Context context = ParametersPackerContext::UnpackParams({QVariant(), 42, "f", "k", false});
    EXPECT_EQ(context.getConnectionData().email, QString());
    EXPECT_EQ(context.getConnectionData().userName, QStringLiteral("42"));
    EXPECT_FALSE(context.isReadOnlyMode());
}

}  // namespace
