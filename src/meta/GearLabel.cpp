/*
 * Keeps a text equal to the ledger's gear balance while the component is enabled. Awake finds the
 * text, OnEnable fills it and subscribes to balance changes, and OnDisable resets the
 * subscription.
 */
#include "meta/GearLabel.h"

#include "meta/KeySave.h"
#include "meta/MetaServices.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/ui/Text.h"

namespace vh {

void GearLabel::Awake() {
    text_ = sceneObject().GetComponent<Text>();
    if (!text_)
        Log::Error("GearLabel on " + sceneObject().name + " needs a Text on the same object", this);
}

void GearLabel::OnEnable() {
    MetaServices* services = MetaServices::Get();
    if (!services || !text_)
        return;
    // Written before subscribing, so the label is right without waiting for a first change.
    text_->text = std::to_string(services->ledger().GetBalance(kGearCurrency));
    changed_ = services->ledger().onBalanceChanged().Subscribe([this](const std::string& currency, int balance) {
        if (currency == kGearCurrency)
            text_->text = std::to_string(balance);
    });
}

void GearLabel::OnDisable() {
    changed_.Reset();
}

} // namespace vh
