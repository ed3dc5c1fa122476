// Merges the meshes of its children into one mesh on its own object on its first frame, so a model of many
// parts draws in one call. The children's renderers are switched off; the merged mesh keeps their colours.
#pragma once

#include "platform/Component.h"

namespace vh {

class CombineMesh : public Component {
public:
    void Start() override;
    // How many parts the last merge took.
    int combinedParts() const { return combinedParts_; }

private:
    int combinedParts_ = 0;
};

} // namespace vh
