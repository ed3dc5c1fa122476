// The level-select screen's grid: one slot per campaign level, cloned from a template slot, showing its
// number, its stars, a lock while locked and a mark on the chapter ends that have an endless variant.
// Pressing an open slot selects it through SelectControl.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

#include <string>
#include <vector>

namespace vh {

class Image;
class SelectControl;
class Text;

class LevelSelectControl final : public Component {
public:
    std::string GroupName = "Campaign Level";
    Ref<SelectControl> select;

    void Awake() override;
    void Start() override;

    // Redraws every slot from the stores (after a selection, or when progress changed).
    void Refresh();
    const std::string& selectedLevel() const { return selected_; }
    int slotCount() const { return static_cast<int>(slots_.size()); }

private:
    struct Slot {
        std::string level;
        Ref<SceneObject> object;
        Image* background = nullptr;
        Image* stars[3] = {nullptr, nullptr, nullptr};
        SceneObject* lock = nullptr;
        SceneObject* number = nullptr;
        SceneObject* endless = nullptr;
    };
    void Choose(const std::string& level);

    Ref<SceneObject> slotTemplate_;
    std::vector<Slot> slots_;
    std::vector<EventToken> tokens_;
    std::string selected_;
    Text* starsText_ = nullptr;
    Text* selectedText_ = nullptr;
};

} // namespace vh
