#pragma once
// On the first start, shows the consent pack's privacy-policy dialog and remembers once it was
// accepted.
#include <string>

#include "core/StoreKeys.h"
#include "platform/engine/Engine.h"

namespace cb {

class gdpr : public Component {
  public:
    // The store key of the acceptance.
    std::string policyKey{StoreKeys::policy};
    // The maker's privacy page, the dialog's privacy-policy link.
    std::string privacyURL;

    static void describe(Type<gdpr>& t);
    void onStart() override;

    void onMenuClosed();
};

}  // namespace cb
