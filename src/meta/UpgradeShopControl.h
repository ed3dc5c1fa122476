// The upgrade shop screens ("Shop", "ShopScreen", "Upgrade"): a tab per tower family, a row per stat with
// its bought level, and a button that buys the next level for gears through the shop.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

#include <string>
#include <vector>

namespace vh {

class Text;

class UpgradeShopControl final : public Component {
public:
    void Awake() override;
    void Start() override;

    // Shows the family's stats ("GunJet", …, "Atom").
    void ShowFamily(const std::string& family);
    // Buys the next level of an upgrade key; "" when bought, else the reason shown to the player.
    std::string BuyNext(const std::string& key);
    const std::string& family() const { return family_; }

    // The item id that buys `level` of `key` ("BeamStun" levels are sold as "BeamStuns1" …).
    static std::string ItemId(const std::string& key, int level);
    static int MaxLevel(const std::string& key);

private:
    struct Row {
        Ref<SceneObject> object;
        std::string key;
        Text* name = nullptr;
        Text* level = nullptr;
        Text* buyLabel = nullptr;
    };
    void Refresh();

    std::string family_;
    Ref<SceneObject> rowTemplate_;
    std::vector<Row> rows_;
    Text* message_ = nullptr;
    std::vector<EventToken> tokens_;
    std::vector<EventToken> rowTokens_;
};

} // namespace vh
