/*
 * Builds a small playable scene in code: a camera and backdrop, a board of candies and a HUD over
 * it. RegisterDemoScene keeps the options in a factory, and BuildDemoScene uses them when the
 * scene is made. DemoBoard fills its candy array in Build; after that Update maps a press to a
 * cell and starts the Pop routine, which reuses the object in that cell. The seed has to be set
 * before Build reads it, while the score label may come later, since Pop checks for it.
 */
#include "DemoScene.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Fondant::App {

namespace {

using Lumo::Vec2;
using Lumo::Vec3;
namespace UI = Lumo::UI;

// SpriteFor and the overlay list name cells by numbers that fit a width of 9, so another size
// moves or drops the special pieces.
constexpr int BoardSize = 9;
const std::array<const char*, 6> Colors = {"Blue", "Green", "Orange", "Purple", "Red", "Yellow"};
const std::vector<std::string> DemoSounds = {"CandyMatch", "CandyFalling", "Button", "Error", "ColorBomb"};

// Centre of a cell in the board's space, one unit per cell. Rows count downwards while world y
// grows upwards, hence the subtraction: cell (0, 0) is at (-4, 3.4) and the middle cell (4, 4) at
// (0, -0.6).
Vec3 CellPosition(int x, int y) {
    return {static_cast<float>(x) - (BoardSize - 1) / 2.0f,
            (BoardSize - 1) / 2.0f - static_cast<float>(y) - 0.6f, 0};
}

// The board part of the demo: pops the candy under a press, then drops a new one in.
class DemoBoard : public Lumo::Component {
public:
    uint32_t seed = 7;
    std::function<void(const std::string&)> showMessage;
    // Stored row by row, so cell (x, y) is at y * BoardSize + x. Build fills it and the entries
    // stay the same afterwards, because Pop changes a candy's sprite instead of replacing the
    // object.
    std::array<Lumo::Object*, BoardSize * BoardSize> candies{};
    int popped = 0;
    UI::Text* scoreText = nullptr;

    void Build() {
        // Seeding comes before the first SpriteFor call, so one seed gives one layout. The colours
        // also depend on the order of the loops, which take their draws row by row.
        Lumo::Random::Seed(seed);
        for (int y = 0; y < BoardSize; ++y) {
            for (int x = 0; x < BoardSize; ++x) {
                Lumo::Object* cell = Lumo::Object::Create("Cell", GetObject());
                cell->SetLocalPosition(CellPosition(x, y));
                auto* bg = cell->AddComponent<Lumo::SpriteRenderer>();
                bg->sprite = (x + y) % 2 == 0 ? "CellBackgroundLight" : "CellBackgroundDark";
                bg->sortingOrder = 0;

                Lumo::Object* candy = Lumo::Object::Create("Candy", GetObject());
                candy->SetLocalPosition(CellPosition(x, y));
                auto* sprite = candy->AddComponent<Lumo::SpriteRenderer>();
                sprite->sortingOrder = 10;
                sprite->size = {0.86f, 0.86f};
                sprite->sprite = SpriteFor(x, y);
                candy->AddComponent<Lumo::Animator>();
                candy->AddComponent<Lumo::ParticleSystem>()->duration = 0.45f;
                candies[static_cast<size_t>(y * BoardSize + x)] = candy;
            }
        }
        // A few elements on top of their candies.
        const std::array<std::pair<const char*, Vec2>, 6> overlays = {{
            {"Ice", {1, 7}},
            {"Ice", {2, 7}},
            {"Honey", {6, 7}},
            {"Syrup1", {7, 1}},
            {"Syrup2", {8, 1}},
            {"Ice", {4, 8}},
        }};
        // The name serves as both object name and sprite. Overlays are not stored in candies, so
        // popping the candy below leaves them in place.
        for (const auto& [name, cell] : overlays) {
            Lumo::Object* o = Lumo::Object::Create(name, GetObject());
            o->SetLocalPosition(CellPosition(static_cast<int>(cell.x), static_cast<int>(cell.y)));
            auto* s = o->AddComponent<Lumo::SpriteRenderer>();
            s->sprite = name;
            s->sortingOrder = 20;
        }
        if (auto* hint = candies[4 * BoardSize + 4]->GetComponent<Lumo::Animator>()) {
            hint->SetTrigger("SuggestedMatch");
        }
    }

    // Picks the special pieces by cell index, such as 16 for x 7, y 1. Those without a colour
    // return before the random draw and use up no number; moving the draw above them would change
    // the colours of the cells that follow.
    std::string SpriteFor(int x, int y) const {
        const int i = y * BoardSize + x;
        if (i == 40)
            return "ColorBomb";
        if (i == 10)
            return "Marshmallow";
        if (i == 16)
            return "Chocolate";
        if (i == 20)
            return "Unbreakable";
        if (i == 2)
            return "Cherry";
        if (i == 6)
            return "Watermelon";
        const std::string color = Colors[static_cast<size_t>(Lumo::Random::Range(0, 6))];
        if (i == 30)
            return color + "CandyHorizontalStriped";
        if (i == 32)
            return color + "CandyVerticalStriped";
        if (i == 50)
            return color + "CandyWrapped";
        return color + "Candy";
    }

protected:
    void Update() override {
        if (!Lumo::Input::GetMouseButtonDown(0)) {
            return;
        }
        if (UI::EventSystem* es = UI::EventSystem::Current(); es && es->IsPointerOverControl()) {
            return;
        }
        Lumo::Camera* camera = Lumo::Camera::Main();
        if (!camera) {
            return;
        }
        const Vec2 p = Lumo::Input::MousePosition();
        const Vec3 world = camera->ScreenToWorldPoint({p.x, p.y, 0});
        // This compares a world position with a local one, so the board object has to stay at the
        // origin, unscaled.
        const Vec3 origin = CellPosition(0, 0);
        // Adding half a cell and flooring finds the nearest centre: world.x -3.3 gives floor(0.7 +
        // 0.5) = 1. A plain cast would turn -0.3 into 0 and accept presses just left of the board;
        // floor gives -1, which the range check rejects.
        const int x = static_cast<int>(std::floor(world.x - origin.x + 0.5f));
        const int y = static_cast<int>(std::floor(origin.y - world.y + 0.5f));
        if (x < 0 || y < 0 || x >= BoardSize || y >= BoardSize) {
            return;
        }
        StartRoutine(Pop(x, y));
    }

private:
    Lumo::Routine Pop(int x, int y) {
        Lumo::Object* candy = candies[static_cast<size_t>(y * BoardSize + x)];
        auto* animator = candy->GetComponent<Lumo::Animator>();
        // Kill stays the last trigger until the replacement falls in, so a second press within
        // those 0.3 s ends here and neither scores nor starts a second refill.
        if (animator->LastTrigger() == "Kill") {
            co_return;
        }
        animator->SetTrigger("Kill");
        auto* particles = candy->GetComponent<Lumo::ParticleSystem>();
        particles->color = Lumo::Color{1, 0.9f, 0.6f, 1};
        particles->Play();
        Lumo::Audio::PlaySound("CandyMatch");
        ++popped;
        if (scoreText) {
            scoreText->text = "Score " + std::to_string(popped * 60);
        }
        co_await Lumo::WaitForSeconds(0.3f);
        // Whatever was in the cell, blockers included, comes back as a plain candy. The draw
        // continues the random sequence that Build began, so the colour depends on how many draws
        // came before.
        candy->GetComponent<Lumo::SpriteRenderer>()->sprite =
            std::string(Colors[static_cast<size_t>(Lumo::Random::Range(0, 6))]) + "Candy";
        animator->SetTrigger("Falling");
        Lumo::Audio::PlaySound("CandyFalling");
    }
};

UI::Text* HudText(Lumo::Object* parent, const std::string& text, Vec2 anchor, int size) {
    UI::Text* t = UI::Controls::CreateText("Text", parent, text, size);
    UI::RectTransform* rt = t->GetRectTransform();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = {420, 80};
    t->alignment = UI::TextAnchor::MiddleCenter;
    t->color = Lumo::Color{0.33f, 0.13f, 0.45f, 1};
    return t;
}

}  // namespace

void BuildDemoScene(const DemoOptions& options) {
    Lumo::Object* cameraObject = Lumo::Object::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->SetLocalPosition({0, 0, -10});
    Lumo::Camera* camera = cameraObject->AddComponent<Lumo::Camera>();
    camera->orthographicSize = 8.5f;
    camera->backgroundColor = Lumo::Color{0.55f, 0.36f, 0.84f, 1};

    Lumo::Object* background = Lumo::Object::Create("Background");
    auto* bg = background->AddComponent<Lumo::SpriteRenderer>();
    bg->sprite = "Background";
    bg->size = {10, 18};
    bg->sortingOrder = -100;

    Lumo::Audio::AddSounds(DemoSounds);

    Lumo::Object* boardObject = Lumo::Object::Create("Board");
    DemoBoard* board = boardObject->AddComponent<DemoBoard>();
    board->seed = options.seed;
    board->showMessage = options.showMessage;
    board->Build();

    // HUD.
    UI::Canvas* canvas = UI::Controls::CreateCanvas("HUD", 10, {1080, 1920});
    Lumo::Object* root = canvas->GetObject();
    UI::Image* top = UI::Controls::CreateImage("Top Panel", root, "Panel");
    UI::RectTransform* topRect = top->GetRectTransform();
    topRect->anchorMin = {0.04f, 1};
    topRect->anchorMax = {0.96f, 1};
    topRect->pivot = {0.5f, 1};
    topRect->anchoredPosition = {0, -24};
    topRect->sizeDelta = {0, 220};
    HudText(top->GetObject(), "Moves 20", {0.25f, 0.55f}, 56);
    // Handing the label to the board is what lets Pop write the score; until then the pointer is
    // null and pops are only counted.
    board->scoreText = HudText(top->GetObject(), "Score 0", {0.75f, 0.55f}, 56);
    UI::Image* star = UI::Controls::CreateImage("Star", top->GetObject(), "Star");
    star->GetRectTransform()->anchorMin = star->GetRectTransform()->anchorMax = {0.5f, 0.55f};
    star->GetRectTransform()->sizeDelta = {110, 110};

    UI::InputField* field = UI::Controls::CreateInputField("Gift Code", root, "Gift code");
    UI::RectTransform* fieldRect = field->GetComponent<UI::RectTransform>();
    fieldRect->anchorMin = fieldRect->anchorMax = {0.33f, 0};
    fieldRect->anchoredPosition = {0, 150};
    fieldRect->sizeDelta = {560, 110};
    field->characterLimit = 16;

    UI::Button* redeem = UI::Controls::CreateButton("Redeem", root, "Redeem", "ButtonGreen");
    UI::RectTransform* redeemRect = redeem->GetComponent<UI::RectTransform>();
    redeemRect->anchorMin = redeemRect->anchorMax = {0.8f, 0};
    redeemRect->anchoredPosition = {0, 150};
    redeemRect->sizeDelta = {300, 112};
    redeem->GetObject()->GetComponentInChildren<UI::Text>()->fontSize = 44;
    redeem->GetObject()->GetComponentInChildren<UI::Text>()->color = Lumo::Color::White();
    // The listener can run long after this function has returned, so it holds its own copy of the
    // callback and a weak reference to the field, not the options reference and a raw pointer.
    auto show = options.showMessage;
    Lumo::Weak<UI::InputField> fieldRef(field);
    redeem->onClick.AddListener([show, fieldRef] {
        Lumo::Audio::PlaySound("Button");
        UI::InputField* f = fieldRef.Get();
        // A field that no longer exists reads as an empty code and leads to the same prompt. The
        // code itself is only echoed in the message.
        const std::string code = f ? f->GetText() : std::string();
        if (show) {
            show(code.empty() ? "Type a gift code first" : "Code \"" + code + "\" noted, thank you!");
        }
    });
}

void RegisterDemoScene(DemoOptions options) {
    Lumo::SceneManager::Register("Demo", [options] { BuildDemoScene(options); });
}

}  // namespace Fondant::App
