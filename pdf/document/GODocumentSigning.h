#pragma once

#include <memory>

class GODocSignParams;

// The signing a graphics document keeps for its next save: the signature
// parameters set last. The save takes them as it starts, whatever becomes
// of it, so that no later save signs with them (see GODocument::Save).
class GODocumentSigning {
public:
    GODocumentSigning();
    ~GODocumentSigning();
    GODocumentSigning(const GODocumentSigning&) = delete;
    GODocumentSigning& operator=(const GODocumentSigning&) = delete;

    // Replaces the parameters held; the earlier ones are wiped with them.
    void SetParams(GODocSignParams&& params);
    bool HasParams() const { return params != nullptr; }
    // The parameters held, which leave this part; null without any.
    std::unique_ptr<GODocSignParams> TakeParams() { return std::move(params); }

private:
    std::unique_ptr<GODocSignParams> params;
};
