// The rate and share buttons: each pays 100 into the saved "Gear" counter, only once the slot machine's
// connectivity check has found the network in this run.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

#include <vector>

namespace vh {

class RateScript final : public Component {
public:
    SceneObject* Rate = nullptr;
    // Set only by the slot machine's connectivity check; false until it succeeded in this run.
    static inline bool InternetCheck = false;

    void Awake() override;

    void FbBtn();
    void TwBtn();
    void DownloadBtn();
    void RateBtn();

private:
    void Share(const char* key, const std::string& page);
    std::vector<EventToken> tokens_;
};

} // namespace vh
