// The start-up screen shown while the game cannot be entered: it says what is wrong in the
// player's words and offers what can be done about it.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "GameServices.h"
#include "PlayerProgress.h"
#include "core/Errors.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/OstrelSdkLumo.h"

namespace {

namespace UI = Lumo::UI;

// Above the game's screens, below the host's own (consent, payment sheet).
constexpr int FallbackSortingOrder = 900;
const Lumo::Color Ink{0.35f, 0.15f, 0.1f, 1};

// The label is the untranslated English key. ShowFallback uses it as the button's object name,
// translates it for the button's face and compares it in the click handler, so it must stay in
// English here.
struct FallbackChoice {
    const char* label;
    const char* sprite;
};

// Places a text by anchors alone: they are fractions of the parent, and the zero sizeDelta makes
// the rectangle exactly the anchored area at any screen size. Raycasts are off, so the text does
// not catch presses.
UI::Text* Words(Lumo::Object* parent, const std::string& name, const std::string& text, int size,
                Lumo::Vec2 anchorMin, Lumo::Vec2 anchorMax, UI::TextAnchor alignment) {
    UI::Text* words = UI::Controls::CreateText(name, parent, text, size);
    words->alignment = alignment;
    words->color = Ink;
    words->raycastTarget = false;
    UI::RectTransform* rect = words->GetRectTransform();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->sizeDelta = {0, 0};
    return words;
}

// "progress.json.damaged-20261225-120102", one that is not taken yet.
std::filesystem::path DatedName(const std::filesystem::path& file) {
    // UTC keeps the stamp independent of the computer's time zone and of daylight saving changes.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::filesystem::path dated = file;
    dated += std::string(".damaged-") + stamp;
    std::error_code ec;
    // symlink_status looks at the name itself, so even a link with a missing target counts as
    // taken. The plain stamp is tried first, then the same stamp with "-2", "-3" and so on.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(dated, ec)); ++n) {
        dated = file;
        dated += std::string(".damaged-") + stamp + "-" + std::to_string(n);
    }
    return dated;
}

}  // namespace

// Records why the progress could not be opened and leaves the drawing to ShowFallback, which shows
// bindProblem as its body. The cases run from the most specific to the general one, which quotes
// the exception's own text.
void GameServices::FailBinding(const std::exception& error) {
    initFailed = true;
    Lumo::Log::Error(std::string("Unable to open account progress: ") + error.what());
    const std::string id = OstrelSDK::OstrelSdkLumo::GetUserId();
    // Without a user id there is no account directory to name, so this case has to leave before
    // the path is built.
    if (id.empty()) {
        bindProblem =
            _("No player is signed in, so there is no progress to open. Press Retry to sign in again.");
        return;
    }
    std::error_code ec;
    std::filesystem::path file = PlayerProgress::AccountDirectory(id) / PlayerProgress::ProgressFileName;
    // The player is asked to find this file, so the message gets a full path without "." or ".."
    // parts.
    file = std::filesystem::absolute(file, ec).lexically_normal();
    // Tested before the exception's type, so a folder in the file's place gets its own advice
    // whichever error it raised.
    if (std::filesystem::is_directory(file, ec)) {
        bindProblem = Lumo::Translation::Format(
            _("{0} is a folder, not a file. Move it out of the way, then press Retry."), {file.string()});
    } else if (dynamic_cast<const Fondant::Core::AccessError*>(&error) != nullptr) {
        bindProblem = Lumo::Translation::Format(
            _("{0} may not be read or written by this user. Give it back its permissions, then press Retry."),
            {file.string()});
    } else {
        bindProblem = Lumo::Translation::Format(_("It cannot be read: {0}. Press Retry once that is fixed."),
                                                {error.what()});
    }
}

void GameServices::StartOver() {
    // Goes on only while a restore is awaited and the progress still needs one; a stray call must
    // not move a healthy file aside.
    if (!waitingForRestore || !PlayerProgress::NeedsRestore() || closing) {
        return;
    }
    const std::filesystem::path file = PlayerProgress::DirectoryPath() / PlayerProgress::ProgressFileName;
    const std::filesystem::path kept = DatedName(file);
    std::error_code ec;
    // The rename comes before the commit so that the damaged bytes are out of the way when the
    // empty progress takes the file's name. Since a POSIX rename silently replaces an existing
    // target, DatedName has to supply a free one.
    std::filesystem::rename(file, kept, ec);
    if (ec) {
        // Both flags stay set, so the game is still not entered. The text reaches the player when
        // ShowFallback next runs and appends it to the body.
        startOverProblem = Lumo::Translation::Format(
            _("The damaged file could not be moved aside ({0}); nothing was changed."), {ec.message()});
        Lumo::Log::Error("Start over: could not keep " + file.string() + " as " + kept.string() + ": " +
                         ec.message());
        return;
    }
    Lumo::Log::Warning("Damaged progress kept as " + kept.string() + "; starting a fresh progress");
    try {
        PlayerProgress::Commit(PlayerProgress::Empty());
    } catch (const std::exception& error) {
        // The damaged file is safe under its new name; the screen stays and says why.
        startOverProblem =
            Lumo::Translation::Format(_("A fresh progress could not be saved: {0}"), {error.what()});
        Lumo::Log::Error("Start over: " + startOverProblem);
        return;
    }
    // Reached only with the empty progress committed; the failure state is cleared before the game
    // is entered.
    startOverProblem.clear();
    initFailed = false;
    waitingForRestore = false;
    HideFallback();
    EnterGame();
}

// Picks one trouble by priority: damaged progress, then a failed binding, then a start-up problem,
// then the general text. A failed Start over is appended to whichever was picked.
void GameServices::ShowFallback() {
    std::string title = _(FallbackText);
    std::string body =
        _("The game could not start its account services. Check that it is installed completely, then press "
          "Retry.");
    std::vector<FallbackChoice> choices = {{N_("Retry"), "ButtonGreen"}, {N_("Quit"), "ButtonRed"}};
    if (waitingForRestore) {
        title = _(DamagedTitle);
        body =
            _("The progress kept on this computer cannot be read. If a copy of it is in the cloud, it comes "
              "back by itself. Otherwise, Start over begins again from the first level and keeps the damaged "
              "file beside the new one.");
        // Only damaged progress offers Start over, as it is the one case where StartOver's guard
        // lets it act.
        choices = {{StartOverLabel, "ButtonGreen"}, {N_("Retry"), "ButtonBlue"}, {N_("Quit"), "ButtonRed"}};
    } else if (!bindProblem.empty()) {
        title = _(UnreadableTitle);
        body = bindProblem;
    } else if (!startupProblem.empty()) {
        // startupTitle holds a message key and is translated here, while startupProblem is already
        // in the player's words.
        title = _(startupTitle.c_str());
        body = startupProblem;
    }
    if (!startOverProblem.empty()) {
        body += "\n\n" + startOverProblem;
    }
    const std::string shown = title + '\n' + body;
    // Repeated calls with the same words keep the existing screen and its buttons. The choices
    // need no comparison: they depend only on waitingForRestore, which changes the title as well.
    if (fallbackScreen && shown == fallbackShown) {
        return;
    }
    HideFallback();
    // Set after HideFallback, which clears it.
    fallbackShown = shown;
    UI::EventSystem::Ensure();
    UI::Canvas* canvas = UI::Controls::CreateCanvas("StartupScreen", FallbackSortingOrder, {1080, 1920});
    fallbackScreen = canvas->GetObject();
    // The screen outlives scene loads, so it stays up until HideFallback destroys it.
    Lumo::Object::DontDestroyOnLoad(fallbackScreen);

    UI::Image* backdrop = UI::Controls::CreateImage("Background", fallbackScreen, "Background");
    backdrop->GetRectTransform()->StretchToParent();
    UI::Image* panel = UI::Controls::CreateImage("Panel", fallbackScreen, "Panel");
    UI::RectTransform* panelRect = panel->GetRectTransform();
    panelRect->anchorMin = {0.07f, 0.25f};
    panelRect->anchorMax = {0.93f, 0.75f};
    panelRect->sizeDelta = {0, 0};
    Lumo::Object* box = panel->GetObject();

    Words(box, "Title", title, 50, {0.06f, 0.78f}, {0.94f, 0.95f}, UI::TextAnchor::MiddleCenter);
    Words(box, "Body", body, 34, {0.08f, 0.3f}, {0.92f, 0.76f}, UI::TextAnchor::UpperLeft);

    // The row spans 0.06 to 0.94 of the panel's width, shared equally, with 0.015 trimmed from
    // both sides of each slot. Two choices give slots of 0.44: the first button runs from 0.075 to
    // 0.485, the second from 0.515 to 0.925.
    const float slot = 0.88f / static_cast<float>(choices.size());
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const std::string label = choices[i].label;
        // The button keeps its English name; its face reads in the player's language.
        UI::Button* button = UI::Controls::CreateButton(label, box, _(label.c_str()), choices[i].sprite);
        UI::RectTransform* rect = button->GetObject()->GetComponent<UI::RectTransform>();
        rect->anchorMin = {0.06f + slot * static_cast<float>(i) + 0.015f, 0.07f};
        rect->anchorMax = {0.06f + slot * static_cast<float>(i + 1) - 0.015f, 0.24f};
        rect->sizeDelta = {0, 0};
        if (UI::Text* text = button->GetObject()->GetComponentInChildren<UI::Text>()) {
            text->fontSize = 38;
            text->color = Lumo::Color::White();
        }
        // The label is captured by value because the choices vector is gone by the time a button
        // is pressed.
        button->onClick.AddListener([this, label] {
            if (label == StartOverLabel) {
                StartOver();
            } else if (label == "Retry") {
                Rebuild();
            } else if (Lumo::Engine* engine = Lumo::Engine::Instance()) {
                engine->RequestQuit();
            }
        });
    }
}

// May be called with no screen up. Clearing the remembered text makes the next ShowFallback build
// a screen even for the same words.
void GameServices::HideFallback() {
    if (fallbackScreen) {
        Lumo::Object::Destroy(fallbackScreen);
        fallbackScreen = nullptr;
    }
    fallbackShown.clear();
}
