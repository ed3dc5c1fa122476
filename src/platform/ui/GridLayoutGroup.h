// Lays the children out in a grid of equal cells, row by row from the top-left corner.
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace vh {

class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void ApplyLayout() override;
    // For the current active children.
    int columnCount() const;
    int rowCount() const;
    float preferredWidth() const;
    float preferredHeight() const;

    Component* CloneInto(SceneObject& target) override;

private:
    int ColumnsFor(int count) const;
};

} // namespace vh
