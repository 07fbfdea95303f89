#pragma once

#include <memory>
#include <utility>

#include "base/core/GSecretBuffer.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"

// Where the failures of a signed save are told.
class GOSignatureErrorSink {
public:
    virtual ~GOSignatureErrorSink();
    virtual void ReportError(const GString& text) = 0;
};

// What a signed save needs: the credential file, its password, the name of
// the field to sign and an optional shared error sink. The password is
// wiped whenever a copy goes.
class GOSignatureParams {
public:
    GOSignatureParams(const GPathName& credentials, const GBuffer& password, const GString& fieldName,
                      std::shared_ptr<GOSignatureErrorSink> sink = nullptr)
        : credentials(credentials), password(password), fieldName(fieldName), sink(std::move(sink)) {}

    const GPathName& GetCredentialsPath() const { return credentials; }
    const GBuffer& GetPassword() const { return password.bytes; }
    const GString& GetFieldName() const { return fieldName; }
    // Tells the sink; nothing without one.
    void ReportError(const GString& text) const {
        if (sink) sink->ReportError(text);
    }

private:
    GPathName credentials;
    GSecretBuffer password;
    GString fieldName;
    std::shared_ptr<GOSignatureErrorSink> sink;
};
