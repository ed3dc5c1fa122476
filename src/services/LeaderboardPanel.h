// The local leaderboard's screen: while the local game services show a board, a panel of the game's own
// lists its best scores with the dates they were reached and offers a close button.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

#include <string>
#include <vector>

namespace vh {

class Text;

class LeaderboardPanel : public Component {
public:
    static constexpr int kRows = 10;
    // Above the menus, below the house ads.
    int sortingOrder = 900;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Close();

    bool isShown() const;
    // The rows as drawn: rank, player, wave and date per row; empty rows are not listed.
    std::vector<std::vector<std::string>> shownRows() const;
    const std::string& emptyNote() const;

    // "2026-12-25 18:40" in local time; "" for an unknown date.
    static std::string FormatDate(int64_t unixSeconds);

private:
    void Fill();

    Ref<SceneObject> root_;
    std::vector<std::vector<Text*>> cells_;
    Text* empty_ = nullptr;
    EventToken clickToken_;
};

} // namespace vh
