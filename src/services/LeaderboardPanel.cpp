/*
 * Builds the whole board once in Awake, hidden, and from then on lets Update mirror the state of
 * the local game services. Each frame compares the canvas's active flag with whether those
 * services hold a shown leaderboard, and the change from hidden to shown calls Fill to copy the
 * records into the text cells. Close never hides the canvas itself: it tells the services to close
 * their board, and a later Update sees that and hides the canvas. Awake has to run first, because
 * Fill writes into the cells and the note it creates.
 */
#include "services/LeaderboardPanel.h"

#include "platform/World.h"
#include "platform/services/GameServices.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/AudioManager.h"
#include "services/PanelParts.h"

#include <ctime>

namespace vh {

namespace {

// Positions are offsets from the card's middle, paired by index with the widths. The last column
// spans 230 plus or minus 130, so it ends at 360, inside the frame's edge at 410.
const float kColumnX[4] = {-300, -150, 60, 230};
const float kColumnWidth[4] = {80, 260, 120, 260};

using panel_parts::Element;
using panel_parts::kEmpty;
using panel_parts::Label;
using panel_parts::Panel;

// The cast gives null both when there are no services and when they are of another kind; callers
// treat either as no board to show.
LocalGameServices* Local(World& world) {
    return dynamic_cast<LocalGameServices*>(Services::Of(world).gameServices());
}

} // namespace

std::string LeaderboardPanel::FormatDate(int64_t unixSeconds) {
    if (unixSeconds <= 0)
        return "";
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return "";
    char text[32];
    // A zero from strftime means the text did not fit and the buffer must not be read. The format
    // needs 16 characters and a terminator, so 32 bytes leave room.
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) ? std::string(text) : std::string();
}

void LeaderboardPanel::Awake() {
    World& w = world();
    SceneObject* canvasObject = w.CreateObject("LeaderboardCanvas", &transform());
    canvasObject->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280.0f, 720.0f};
    scaler->matchWidthOrHeight = 0.5f;
    Transform& c = canvasObject->transform();

    // The veil takes every pointer, so nothing behind the board is pressed.
    auto* veil = Panel(w, "Veil", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Color(0.0f, 0.0f, 0.0f, 0.63f));
    // Anchors on opposite corners with a zero size make the veil follow the canvas at any
    // resolution.
    if (RectTransform* r = GetRectTransform(veil->sceneObject())) {
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
    }
    // The skin's panel frame and button shape, as the menus' own panels have them.
    Image* frame = Panel(w, "Frame", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {820, 600}, Color::white());
    frame->sprite = "Panel";
    Transform& card = frame->transform();
    Label(w, "Title", card, {0, 255}, {700, 56}, 34, Color(0.88f, 0.63f, 0.19f, 1))->text = "Best waves";
    Label(w, "Subtitle", card, {0, 215}, {700, 30}, 18, Color(0.6f, 0.64f, 0.71f, 1))->text =
        "Endless runs on this machine";
    const char* headers[4] = {"#", "Player", "Wave", "Reached"};
    for (int col = 0; col < 4; ++col)
        Label(w, std::string("Header") + headers[col], card, {kColumnX[col], 170}, {kColumnWidth[col], 32}, 20,
              Color(0.6f, 0.64f, 0.71f, 1))
            ->text = headers[col];
    SceneObject* rows = w.CreateObject("Rows", &card);
    rows->AddComponent<RectTransform>();
    for (int row = 0; row < kRows; ++row) {
        // Rows run down from 130 to -176 in steps of 34, leaving 2 units between cells 32 high and
        // staying above the close button, whose top is at -223.
        float y = 130.0f - 34.0f * static_cast<float>(row);
        std::vector<Text*> cells;
        for (int col = 0; col < 4; ++col)
            cells.push_back(Label(w, "Cell" + std::to_string(row) + "_" + std::to_string(col), rows->transform(),
                                  {kColumnX[col], y}, {kColumnWidth[col], 32}, 22, Color(0.95f, 0.96f, 0.97f, 1)));
        // The order of the cells is relied on elsewhere: Fill writes by row and column, and
        // shownRows takes column 0 as the rank.
        cells_.push_back(std::move(cells));
    }
    empty_ = Label(w, "Empty", card, {0, 40}, {700, 80}, 22, Color(0.95f, 0.96f, 0.97f, 1));

    RectTransform* close = Element(w, "LeaderboardCloseBtn", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -250}, {200, 54});
    auto* closeImage = close->sceneObject().AddComponent<Image>();
    closeImage->color = Color(0.18f, 0.44f, 0.64f, 1.0f);
    closeImage->sprite = "UISprite";
    auto* button = close->sceneObject().AddComponent<Button>();
    close->sceneObject().AddComponent<ButtonSound>();
    // The handler captures this, so the token is kept and OnDestroy resets it before the component
    // is gone.
    clickToken_ = button->onClick.Subscribe([this] { Close(); });
    Label(w, "Label", close->transform(), {0, 0}, {200, 54}, 24, Color::white())->text = "Close";

    root_ = canvasObject;
    // Starting inactive makes the first shown board count as an opening, which is what triggers
    // Fill.
    canvasObject->SetActive(false);
}

void LeaderboardPanel::OnDestroy() {
    clickToken_.Reset();
}

void LeaderboardPanel::Close() {
    if (LocalGameServices* local = Local(world()))
        local->CloseLeaderboard();
}

void LeaderboardPanel::Update() {
    SceneObject* root = root_.Get();
    if (!root)
        return;
    LocalGameServices* local = Local(world());
    const LeaderboardScreen* screen = local && local->shownLeaderboard() ? &*local->shownLeaderboard() : nullptr;
    // Read before SetActive below; afterwards the canvas would already be active and an opening
    // could not be told from a board that stays up.
    bool opening = screen && !root->activeSelf();
    if (root->activeSelf() != (screen != nullptr))
        root->SetActive(screen != nullptr);
    // Each opening shows the board as it was read then.
    if (opening)
        Fill();
}

void LeaderboardPanel::Fill() {
    LocalGameServices* local = Local(world());
    if (!local || !local->shownLeaderboard())
        return;
    const std::vector<LeaderboardEntry>& records = local->shownLeaderboard()->records;
    // All ten rows are written, not just the used ones, so nothing stays from an earlier opening:
    // with 3 records, rows 3 to 9 become blank. Records past the tenth are not drawn.
    for (int row = 0; row < kRows; ++row) {
        bool used = row < static_cast<int>(records.size());
        const LeaderboardEntry* e = used ? &records[row] : nullptr;
        std::string values[4] = {e ? std::to_string(e->rank) : "", e ? e->player : "",
                                 e ? std::to_string(e->score) : "", e ? FormatDate(e->achievedUnix) : ""};
        for (int col = 0; col < 4; ++col)
            cells_[row][col]->text = values[col];
    }
    empty_->text = records.empty() ? "No endless run yet.\nEvery fifth level has an endless variant (+E)." : "";
}

bool LeaderboardPanel::isShown() const {
    SceneObject* root = root_.Get();
    return root && root->activeSelf();
}

std::vector<std::vector<std::string>> LeaderboardPanel::shownRows() const {
    std::vector<std::vector<std::string>> rows;
    for (const std::vector<Text*>& cells : cells_) {
        // A filled row always has a rank, since it is a number turned into text, and Fill uses
        // rows from the top, so the first blank rank ends the list.
        if (cells[0]->text.empty())
            break;
        std::vector<std::string> row;
        for (Text* cell : cells)
            row.push_back(cell->text);
        rows.push_back(std::move(row));
    }
    return rows;
}

const std::string& LeaderboardPanel::emptyNote() const {
    // The result is a reference, so the fallback has to be an object that outlives the call.
    return empty_ ? empty_->text : kEmpty;
}

} // namespace vh
