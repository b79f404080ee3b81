/*
 * Checks an immediate-mode GUI through the commands its latest pass recorded and the answers its
 * buttons give. The fixture's callback lays out a boxed area with a label and two buttons, and
 * counts each button call that returns true. Tests find a button's area in the command list, turn
 * it into a pointer position, and step the engine so that the callback runs again.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Testing.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiLayer.h"

using namespace Lumo;
using namespace Lumo::UI;

namespace {

// The fallback-screen shape: an area with a label and two buttons stacked.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        GuiLayer* layer = Object::Create("Gui")->AddComponent<GuiLayer>();
        layer->onGui = [this] {
            Gui::BeginArea(Rect{81, 384, 378, 192}, true);
            Gui::LayoutLabel("Unable to start.");
            if (Gui::LayoutButton("Retry"))
                ++retries;
            if (Gui::LayoutButton("Quit"))
                ++quits;
            Gui::EndArea();
        };
        // Runs a first pass, so there are commands to search before a test looks for a button.
        engine.Step();
    }
    // GUI space (top-left origin) to the pointer's screen space.
    static Vec2 At(float x, float y) { return {x, 960 - y}; }
    // Gives an empty rectangle when no button has this text.
    Rect ButtonArea(const char* text) const {
        for (const auto& c : Gui::Commands()) {
            if (c.kind == Gui::Command::Kind::Button && c.text == text)
                return c.area;
        }
        return {};
    }
    HeadlessEngine engine;
    int retries = 0;
    int quits = 0;
};

TEST_F(GuiTest, AreaStacksItsControlsInsideTheBox) {
    const auto& commands = Gui::Commands();
    // One box, one label and two buttons. It must hold before the list is indexed below.
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].kind, Gui::Command::Kind::Box);
    EXPECT_EQ(commands[1].kind, Gui::Command::Kind::Label);
    const Rect retry = ButtonArea("Retry"), quit = ButtonArea("Quit");
    EXPECT_GT(retry.y, commands[1].area.y);
    EXPECT_GE(quit.y, retry.y + retry.height);
    EXPECT_LE(quit.y + quit.height, 384 + 192);
    EXPECT_GE(retry.x, 81);
}

TEST_F(GuiTest, ButtonAnswersOnAReleaseInsideThePressedButton) {
    const Rect retry = ButtonArea("Retry"), quit = ButtonArea("Quit");
    // GUI y grows downwards and pointer y upwards, so At subtracts from 960, the height set in
    // SetUp.
    const Vec2 r = At(retry.Center().x, retry.Center().y), q = At(quit.Center().x, quit.Center().y);
    engine.PointerDown(r);
    engine.Step();
    EXPECT_EQ(retries, 0);
    engine.PointerUp(r);
    engine.Step();
    EXPECT_EQ(retries, 1);

    // Pressed on Retry, released on Quit: neither.
    engine.PointerDown(r);
    engine.Step();
    engine.PointerMove(q);
    engine.PointerUp(q);
    engine.Step();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(quits, 0);
}

TEST_F(GuiTest, NothingIsDrawnOnAFrameWithoutAPass) {
    EXPECT_FALSE(Gui::Commands().empty());
    // The callback goes with its object, so no new pass runs and the old commands must not linger.
    Object::Destroy(Object::Find("Gui"));
    engine.Step(2);
    EXPECT_TRUE(Gui::Commands().empty());
}

}  // namespace
