#pragma once

#include "certification/sessions/GpwCertificateInSession.h"

namespace sessionstest {

// The document and its version-2 data, as the session manager gives them.
class Host : public GpwCertificateHost {
public:
    Host(GADoc doc, KP2::Root* root) : doc(std::move(doc)), root(root) {}
    GADoc GetDocument() const override { return doc; }
    KP2::Root* GetContainer() const override { return root; }
    GpwSession* FindSession(const KP2::Session*) const override { return nullptr; }
    GpwSession* FindSession(const GpwSessionCertify1*) const override { return nullptr; }

private:
    GADoc doc;
    KP2::Root* root;
};

}  // namespace sessionstest
