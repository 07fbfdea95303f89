#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "../runtime/services/TestHostServices.h"
#include "core/flow/Flow.h"

namespace flowtest {

// A flow with the id "F", the header properties and the objects given as text.
inline std::unique_ptr<MXCore::Flow> FlowOf(const QString& objects, const QString& header = {}) {
    std::unique_ptr<MXCore::Flow> flow(MXCore::Flow::openFromString(
        QStringLiteral("<Data Id=\"F\"><Header><Fields>%1</Fields></Header>%2</Data>").arg(header, objects)));
    EXPECT_TRUE(flow);
    return flow;
}

// A flow with the one element "1" holding these properties.
inline std::unique_ptr<MXCore::Flow> WithFields(const QString& fields) {
    return FlowOf(
        QStringLiteral("<Object Id=\"1\" Class=\"object\"><Fields>%1</Fields></Object>").arg(fields));
}

// The messages of the host's default logger since the last call, as
// "message|operation".
inline QStringList Messages() {
    QStringList texts;
    for (const auto& m : testhost::TakeHostMessages())
        texts.append(m.operation + u'|' + m.arguments.value(0));
    return texts;
}

}  // namespace flowtest
