// Grid layout.
#include "platform/ui/GridLayoutGroup.h"

#include "platform/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace vh {

// Arranges the children in equal cells whose size comes from cellSize, not from the children.
// ColumnsFor settles the column count from the constraint, and the row count follows by rounding
// up. The preferred sizes and ApplyLayout both rely on that count, so they agree for the same
// children and rectangle.
int GridLayoutGroup::ColumnsFor(int count) const {
    if (count <= 0)
        return 0;
    int limit = std::max(1, constraintCount);
    int columns = 1;
    switch (constraint) {
    case Constraint::FixedColumnCount:
        columns = limit;
        break;
    case Constraint::FixedRowCount:
        // Rounds up so that the children fit in `limit` rows: 7 children in 3 rows need (7 + 2) /
        // 3 = 3 columns.
        columns = (count + limit - 1) / limit;
        break;
    case Constraint::Flexible: {
        const RectTransform* own = GetComponent<RectTransform>();
        float width = own ? own->rect().width - static_cast<float>(padding.left + padding.right) : 0.0f;
        float step = cellSize.x + spacing.x;
        // The last cell has no spacing after it, so one spacing is added to the width: 320 with
        // cells of 100 and spacing 10 gives 330 / 110 = 3. The 0.001 keeps rounding error from
        // losing a column on an exact fit.
        columns = step > 0.0f ? static_cast<int>(std::floor((width + spacing.x + 0.001f) / step)) : count;
        break;
    }
    }
    // The count is at least 1 here, so the range is valid. A rectangle narrower than one cell
    // still gets a column, which keeps the row divisions from dividing by zero.
    return std::clamp(columns, 1, count);
}

int GridLayoutGroup::columnCount() const {
    return ColumnsFor(LayoutChildCount());
}

int GridLayoutGroup::rowCount() const {
    int count = LayoutChildCount();
    int columns = ColumnsFor(count);
    return columns == 0 ? 0 : (count + columns - 1) / columns;
}

// With the Flexible constraint this depends on the rectangle's current width, through the column
// count.
float GridLayoutGroup::preferredWidth() const {
    int c = columnCount();
    return static_cast<float>(padding.left + padding.right) + static_cast<float>(c) * cellSize.x +
           static_cast<float>(std::max(0, c - 1)) * spacing.x;
}

float GridLayoutGroup::preferredHeight() const {
    int r = rowCount();
    return static_cast<float>(padding.top + padding.bottom) + static_cast<float>(r) * cellSize.y +
           static_cast<float>(std::max(0, r - 1)) * spacing.y;
}

void GridLayoutGroup::ApplyLayout() {
    RectTransform* own = GetComponent<RectTransform>();
    if (!own)
        return;
    const auto& children = LayoutChildren();
    int count = static_cast<int>(children.size());
    if (count == 0)
        return;
    int columns = ColumnsFor(count);
    int rows = (count + columns - 1) / columns;
    UiRect r = own->rect();
    Vector2 align = AlignmentFraction();
    float blockW = static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x;
    float blockH = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
    float innerW = r.width - static_cast<float>(padding.left + padding.right);
    float innerH = r.height - static_cast<float>(padding.top + padding.bottom);
    // A block wider than the inner area makes the difference negative: 320 in 300 at fraction 0.5
    // starts 10 units before the padding edge.
    float startX = static_cast<float>(padding.left) + (innerW - blockW) * align.x;
    float startY = static_cast<float>(padding.top) + (innerH - blockH) * align.y;
    for (int i = 0; i < count; ++i) {
        int col = i % columns;
        int row = i / columns;
        PlaceChild(*children[static_cast<size_t>(i)], startX + static_cast<float>(col) * (cellSize.x + spacing.x),
                   startY + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
    }
}

Component* GridLayoutGroup::CloneInto(SceneObject& target) {
    auto* copy = target.AddComponent<GridLayoutGroup>();
    CopyLayoutTo(*copy);
    copy->cellSize = cellSize;
    copy->spacing = spacing;
    copy->constraint = constraint;
    copy->constraintCount = constraintCount;
    return copy;
}

} // namespace vh
