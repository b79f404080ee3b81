/*
 * Builds a level's HUD, keeps it in step with play, and turns goals into the sprites and sentences
 * that name them. Build lays out the fixed controls and SetGoals the goal rows; the other setters
 * change texts, sizes and sprites on them. SetLimitType, InitializeProgressBar and SetGoals come
 * first, since later reports of score and goal state work on the sizes, thresholds and rows they
 * leave behind. The static text functions read a goal by its concrete type together with a
 * GameState, and need no HUD.
 */
#include "ui/GameUi.h"

#include <algorithm>
#include <map>
#include <iterator>
#include <string>

#include "common/GameState.h"
#include "common/Goal.h"
#include "common/NumberText.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Translation.h"
#include "engine/ui/Controls.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/SpriteNames.h"

namespace Fondant::Game::UI {

namespace {

constexpr int MovesFontSize = 110;
// A clock text ("01:14") is wider than a move count, so it is drawn smaller to fit its box.
constexpr int TimeFontSize = 72;
// Every text of the header is at least 50 units: 14 pixels on the smallest canvas scale, a
// 960 x 540 window's.
constexpr int TitleFontSize = 52;
constexpr int GoalFontSize = 50;
// Four rows of this height fill the goals block, 4 * 70 = 280 units; SetGoals can shrink the rows
// when there are more.
constexpr float GoalRowHeight = 70;
// Wide enough for "3000/3000" between a goal's picture and its tick.
constexpr float GoalsWidth = 420;
constexpr float LimitWidth = 216;
// The left column starts clear of the panel's rim and its rounded corner: a clock grown by the
// text size fills its box to the edge.
constexpr float LimitLeft = 64;
constexpr float LimitTitleInset = 14;
// The bar runs from 540 - 122 - 135 = 283 to 553 across the header. The limit column ends at 280,
// a star at the bar's end reaches 585 and the goals block starts at 588, so widening any of them
// runs into its neighbour.
constexpr float BarWidth = 270;
// The middle column's centre, from the header's centre: between the limit and the goals, with
// room after the bar's end for the half of the last star that stands beyond it, short of the
// goals' pictures.
constexpr float BarCentre = -122;

// A text may run past its box sideways instead of wrapping; a caller that must stay inside fits
// the size itself, as FitLabel does.
Lumo::UI::Text* MakeText(const char* name, Lumo::Object* parent, int size, Lumo::UI::TextAnchor anchor,
                         Lumo::Color color) {
    Lumo::UI::Text* text = Lumo::UI::Controls::CreateText(name, parent, "", size);
    text->alignment = anchor;
    text->color = color;
    text->horizontalOverflow = Lumo::UI::HorizontalWrapMode::Overflow;
    return text;
}

// One point serves as both anchors and the pivot, so `position` leads from that point of the
// parent to the same point of the rect, and the size delta is the full size. {0, 1} with {64,
// -106} puts the top left corner 64 right of and 106 below the parent's.
void Place(Lumo::UI::RectTransform* rect, Lumo::Vec2 anchor, Lumo::Vec2 position, Lumo::Vec2 size) {
    rect->anchorMin = anchor;
    rect->anchorMax = anchor;
    rect->pivot = anchor;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
}

// A goal's count keeps clear of its picture and of the tick: a long count ("3000/3000")
// gets a smaller size instead of running under the tick.
void FitLabel(Lumo::UI::Text* label) {
    constexpr int LabelSize = GoalFontSize;
    const float room = label->GetRectTransform()->Size().x;
    // Measured at the full size, not the current one, so a label shrunk for a long count grows
    // back when the count gets shorter.
    const float width = Lumo::UI::FontMetrics::Width(label->text, static_cast<float>(LabelSize));
    // Width is taken to grow in step with the size: 365 units at size 50 in a room of 292 gives 50
    // * 292 / 365 = 40. The size stops at 14 even if the text is then still too wide.
    label->fontSize = width > room && width > 0
                          ? std::max(14, static_cast<int>(static_cast<float>(LabelSize) * room / width))
                          : LabelSize;
}

}  // namespace

GameUi* GameUi::Build(Lumo::Object* parent) {
    Lumo::UI::RectTransform* hud = Lumo::UI::Controls::CreateRect("Hud", parent);
    Place(hud, {0.5f, 1}, {0, 0}, {Width, Height});
    Lumo::Object* root = hud->GetObject();
    GameUi* ui = root->AddComponent<GameUi>();

    Lumo::UI::Image* panel = Lumo::UI::Controls::CreateImage("HudPanel", root, Scenes::SpriteNames::Panel);
    panel->raycastTarget = false;
    panel->GetRectTransform()->StretchToParent(20, 10, 20, 20);

    // Three columns: the limit on the left, score and stars in the middle, goals on the right.
    const Lumo::Color dark{0.35f, 0.15f, 0.1f, 1};
    ui->limitTitleText = MakeText("LimitTitle", root, TitleFontSize, Lumo::UI::TextAnchor::MiddleCenter, dark);
    // The title's box starts further in than the count's: "Moves" grown by the text size, or a
    // longer word in another language, fills its box and would reach the rounded corner.
    Place(ui->limitTitleText->GetRectTransform(), {0, 1}, {LimitLeft + LimitTitleInset, -44},
          {LimitWidth - LimitTitleInset, 70});
    ui->limitText = MakeText("Limit", root, MovesFontSize, Lumo::UI::TextAnchor::MiddleCenter, dark);
    Place(ui->limitText->GetRectTransform(), {0, 1}, {LimitLeft, -106}, {LimitWidth, 140});

    // The coins under the limit.
    Lumo::UI::RectTransform* coins = Lumo::UI::Controls::CreateRect("CoinsCounter", root);
    // The block starts 14 left of the column and the coin 14 inside it, so the coin lines up with
    // LimitLeft. The text begins 12 past the coin's right edge.
    Place(coins, {0, 1}, {LimitLeft - 14, -262}, {LimitWidth + 14, 80});
    ui->coinsCounter = coins->GetObject();
    ui->coinsIcon = Lumo::UI::Controls::CreateImage("Coin", ui->coinsCounter, Scenes::SpriteNames::Coin);
    ui->coinsIcon->raycastTarget = false;
    Place(ui->coinsIcon->GetRectTransform(), {0, 0.5f}, {14, 0}, {64, 64});
    ui->coinsText = MakeText("Coins", ui->coinsCounter, TitleFontSize, Lumo::UI::TextAnchor::MiddleLeft, dark);
    ui->coinsText->GetRectTransform()->StretchToParent(90, 0, 0, 0);

    Lumo::UI::Text* scoreTitle =
        MakeText("ScoreTitle", root, TitleFontSize, Lumo::UI::TextAnchor::MiddleCenter, dark);
    scoreTitle->text = _("Score");
    Place(scoreTitle->GetRectTransform(), {0.5f, 1}, {BarCentre, -36}, {300, 70});
    ui->scoreText = MakeText("Score", root, 64, Lumo::UI::TextAnchor::MiddleCenter, dark);
    Place(ui->scoreText->GetRectTransform(), {0.5f, 1}, {BarCentre, -100}, {300, 90});

    ui->progressBarBack = Lumo::UI::Controls::CreateImage("ProgressBar", root, Scenes::SpriteNames::White,
                                                          {0.55f, 0.35f, 0.3f, 1})
                              ->GetRectTransform();
    ui->progressBarBack->GetObject()->GetComponent<Lumo::UI::Image>()->raycastTarget = false;
    Place(ui->progressBarBack, {0.5f, 1}, {BarCentre, -250}, {BarWidth, 36});
    ui->progressBarFill = Lumo::UI::Controls::CreateImage("Fill", ui->progressBarBack->GetObject(),
                                                          Scenes::SpriteNames::White, {1.0f, 0.8f, 0.25f, 1});
    ui->progressBarFill->raycastTarget = false;
    // Anchored at the bar's left end with no width, so that SetProgressBar only has to set the
    // width for it to grow to the right.
    Place(ui->progressBarFill->GetRectTransform(), {0, 0.5f}, {0, 0}, {0, 36});
    for (int i = 0; i < 3; ++i) {
        Lumo::UI::Image* star =
            Lumo::UI::Controls::CreateImage(("Star" + std::to_string(i + 1)).c_str(),
                                            ui->progressBarBack->GetObject(), Scenes::SpriteNames::StarEmpty);
        star->raycastTarget = false;
        // The three stars start on one spot; InitializeProgressBar spreads them once the
        // thresholds are known, matching stars and thresholds by index.
        Place(star->GetRectTransform(), {0, 0.5f}, {BarWidth - 36, 0}, {64, 64});
        ui->starImages.push_back(star);
    }

    Lumo::UI::RectTransform* goals = Lumo::UI::Controls::CreateRect("Goals", root);
    // In from the panel's right rim and its rounded corner, where a tick would stand on the rim.
    Place(goals, {1, 1}, {-72, -52}, {GoalsWidth, 4 * GoalRowHeight});
    ui->goalGroup = goals->GetObject();
    return ui;
}

// Title and size change together, since a clock needs the smaller font. Any type other than Moves
// is shown as time.
void GameUi::SetLimitType(Common::LimitType type) {
    if (limitTitleText) {
        limitTitleText->text = type == Common::LimitType::Moves ? _("Moves") : _("Time");
    }
    if (limitText) {
        limitText->fontSize = type == Common::LimitType::Moves ? MovesFontSize : TimeFontSize;
    }
}

void GameUi::SetLimit(int limit) {
    SetLimit(std::to_string(limit));
}

void GameUi::SetLimit(const std::string& text) {
    if (limitText) {
        limitText->text = text;
    }
}

// The number is kept even when no text is there, because ShownScore and StarsLit answer from it.
// The bar does not move here: SetProgressBar takes the score separately.
void GameUi::SetScore(int score) {
    shownScore = score;
    if (scoreText) {
        scoreText->text = std::to_string(score);
    }
}

// The third score is the bar's full length and the other two are shares of it. With 1000, 2000 and
// 4000 the stars' centres stand at 67.5, 135 and 270 of the 270 units.
void GameUi::InitializeProgressBar(int score1, int score2, int score3) {
    thresholds[0] = score1;
    thresholds[1] = score2;
    thresholds[2] = score3;
    // At least 1, so that a third score of 0 does not divide by zero.
    const int top = std::max(score3, 1);
    for (size_t i = 0; i < starImages.size() && i < 3; ++i) {
        const float at = std::clamp(static_cast<float>(thresholds[i]) / static_cast<float>(top), 0.0f, 1.0f);
        // The star's pivot is its left edge, so half its width of 64 comes off to centre it on the
        // threshold: 67.5 - 32 = 35.5.
        starImages[i]->GetRectTransform()->anchoredPosition = {BarWidth * at - 32, 0};
    }
    // Comes after the thresholds are stored, because it reads them; it empties the bar and puts
    // out all the stars.
    SetProgressBar(0);
}

// With a third score of 3000, a score of 1500 gives a progress of 0.5 and a fill of 135 units.
// Scores below 0 or above the third stay at the bar's ends.
void GameUi::SetProgressBar(int score) {
    const int top = std::max(thresholds[2], 1);
    progress = std::clamp(static_cast<float>(score) / static_cast<float>(top), 0.0f, 1.0f);
    if (progressBarFill) {
        progressBarFill->GetRectTransform()->sizeDelta = {BarWidth * progress, 36};
    }
    for (size_t i = 0; i < starImages.size() && i < 3; ++i) {
        // A threshold of 0 never lights its star: before InitializeProgressBar all three are 0,
        // and a score of 0 would otherwise reach them.
        starImages[i]->sprite = score >= thresholds[i] && thresholds[i] > 0 ? Scenes::SpriteNames::Star
                                                                            : Scenes::SpriteNames::StarEmpty;
    }
}

// Applies SetProgressBar's star test to the score last given to SetScore, so both methods need the
// same score for this count to match the pictures.
int GameUi::StarsLit() const {
    int lit = 0;
    for (int i = 0; i < 3; ++i) {
        lit += shownScore >= thresholds[i] && thresholds[i] > 0 ? 1 : 0;
    }
    return lit;
}

// Replaces the rows of an earlier call. The entries keep plain pointers to the goals, so the goals
// must stay alive for as long as UpdateGoals is called on them.
void GameUi::SetGoals(const std::vector<std::unique_ptr<Common::Goal>>& goals, bool scale) {
    for (GoalEntry& entry : goalEntries) {
        Lumo::Object::Destroy(entry.row);
    }
    // Cleared before the early return, so no entry is left pointing at a destroyed row.
    goalEntries.clear();
    if (!goalGroup) {
        return;
    }
    // Up to four goals keep full size. With 7 the scale is 4 / 7 and each row steps down 40 units,
    // so together they still fill 280.
    const float rowScale = scale && goals.size() > 4 ? 4.0f / static_cast<float>(goals.size()) : 1.0f;
    float y = 0;
    const Common::GameState nothingYet;
    for (const auto& goal : goals) {
        GoalEntry entry;
        entry.goal = goal.get();
        Lumo::UI::RectTransform* row = Lumo::UI::Controls::CreateRect("Goal", goalGroup);
        // The pivot is the top right corner, so a shrunk row stays against the right side with its
        // top at y.
        Place(row, {1, 1}, {0, -y}, {GoalsWidth, GoalRowHeight});
        row->GetObject()->SetLocalScale({rowScale, rowScale, 1});
        entry.row = row->GetObject();
        entry.picture = Lumo::UI::Controls::CreateImage("Picture", entry.row, PictureOf(*goal));
        entry.picture->raycastTarget = false;
        Place(entry.picture->GetRectTransform(), {0, 0.5f}, {0, 0}, {60, 60});
        entry.label = MakeText("Label", entry.row, GoalFontSize, Lumo::UI::TextAnchor::MiddleLeft,
                               {0.35f, 0.15f, 0.1f, 1});
        entry.label->text = ProgressText(*goal, nothingYet);
        // Leaves 70 for the picture's 60 and 58 for the tick's 52. FitLabel comes after this line
        // and after the text, since it measures both.
        entry.label->GetRectTransform()->StretchToParent(70, 0, 58, 0);
        FitLabel(entry.label);
        entry.tick = Lumo::UI::Controls::CreateImage("Tick", entry.row, Scenes::SpriteNames::Star);
        entry.tick->raycastTarget = false;
        Place(entry.tick->GetRectTransform(), {1, 0.5f}, {0, 0}, {52, 52});
        // Hidden to match the entry's completed flag, which starts false; UpdateGoals touches the
        // tick only when that flag changes.
        entry.tick->GetObject()->SetActive(false);
        goalEntries.push_back(entry);
        y += GoalRowHeight * rowScale;
    }
}

void GameUi::UpdateGoals(const Common::GameState& state) {
    for (GoalEntry& entry : goalEntries) {
        if (auto* chocolate = dynamic_cast<Common::DestroyAllChocolateGoal*>(entry.goal)) {
            // This goal carries a flag of its own, filled from the state before IsComplete is
            // asked; MissingText reads it later too.
            chocolate->completed = state.destroyedAllChocolates;
        }
        const bool complete = entry.goal->IsComplete(state);
        if (entry.label) {
            // Every cleared tile asks; the label's box is fixed once the goals are set, so
            // only a new count needs its size fitted again.
            std::string text = ProgressText(*entry.goal, state);
            if (text != entry.label->text) {
                entry.label->text = std::move(text);
                FitLabel(entry.label);
            }
        }
        // Acts on the change alone, so the sound plays when a goal is reached and not on each
        // later update. A goal that stops being complete loses its tick.
        if (complete != entry.completed) {
            entry.completed = complete;
            entry.tick->GetObject()->SetActive(complete);
            if (complete) {
                Lumo::Audio::PlaySound("Star");
            }
        }
    }
}

namespace {

template <class Key>
int CountIn(const std::map<Key, int>& counts, Key key) {
    // A kind with no entry counts as 0; operator[] would insert one, which a const map does not
    // allow.
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

std::string OutOf(int done, int target) {
    // Caps the shown count, so 35 of 30 reads "30/30". The inner max keeps the upper bound from
    // falling below 0, the lower one, as std::clamp requires.
    return std::to_string(std::clamp(done, 0, std::max(target, 0))) + "/" + std::to_string(target);
}

}  // namespace

namespace {

// How far a counted goal is: what is done and what it asks for; false for the chocolate goal.
bool Counted(const Common::Goal& goal, const Common::GameState& state, int& done, int& target) {
    using namespace Common;
    // `done` stays uncapped, since MissingText compares it with the target and OutOf caps it for
    // display. On false both numbers are left as the caller set them.
    if (const auto* g = dynamic_cast<const ReachScoreGoal*>(&goal)) {
        done = state.score;
        target = g->score;
    } else if (const auto* g = dynamic_cast<const CollectCandyGoal*>(&goal)) {
        done = CountIn(state.collectedCandies, g->candyType);
        target = g->amount;
    } else if (const auto* g = dynamic_cast<const CollectElementGoal*>(&goal)) {
        done = CountIn(state.collectedElements, g->elementType);
        target = g->amount;
    } else if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) {
        done = CountIn(state.collectedSpecialBlocks, g->specialBlockType);
        target = g->amount;
    } else if (const auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) {
        done = CountIn(state.collectedCollectables, g->collectableType);
        target = g->amount;
    } else {
        return false;
    }
    return true;
}

// What a goal asks for, in the player's words.
std::string GoalWords(const Common::Goal& goal) {
    using namespace Common;
    // N_ only marks the words of this constant table; _ translates them at the call. The enum's
    // number is the index, so the order has to follow CandyColor.
    static constexpr const char* Candies[6] = {N_("Blue candies"),   N_("Green candies"),
                                               N_("Orange candies"), N_("Purple candies"),
                                               N_("Red candies"),    N_("Yellow candies")};
    if (dynamic_cast<const ReachScoreGoal*>(&goal) != nullptr) {
        return _("Score");
    }
    if (const auto* g = dynamic_cast<const CollectCandyGoal*>(&goal)) {
        return _(Candies[static_cast<size_t>(g->candyType) % 6]);
    }
    if (const auto* g = dynamic_cast<const CollectElementGoal*>(&goal)) {
        switch (g->elementType) {
            case ElementType::Honey:
                return _("Honey");
            case ElementType::Ice:
                return _("Ice");
            case ElementType::Syrup1:
                return _("Syrup");
            case ElementType::Syrup2:
                return _("Thick syrup");
            case ElementType::None:
                break;
        }
        return _("Layers");
    }
    if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) {
        switch (g->specialBlockType) {
            case SpecialBlockType::Marshmallow:
                return _("Marshmallows");
            case SpecialBlockType::Chocolate:
                return _("Chocolate");
            case SpecialBlockType::Unbreakable:
                return _("Blocks");
        }
        return _("Blocks");
    }
    if (const auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) {
        return g->collectableType == CollectableType::Cherry ? _("Cherries") : _("Watermelons");
    }
    return _("Chocolate");
}

}  // namespace

std::string GameUi::ProgressText(const Common::Goal& goal, const Common::GameState& state) {
    int done = 0;
    int target = 0;
    if (Counted(goal, state, done, target)) {
        return OutOf(done, target);
    }
    return goal.IsComplete(state) ? _("Cleared") : _("Clear all");
}

std::string GameUi::MissingText(const Common::Goal& goal, const Common::GameState& state) {
    // Handled first, because Counted returns false for this goal and the test below would then
    // give an empty text. Either flag is enough to count as done.
    if (const auto* chocolate = dynamic_cast<const Common::DestroyAllChocolateGoal*>(&goal)) {
        return chocolate->completed || state.destroyedAllChocolates ? "" : _("Chocolate: some was left");
    }
    int done = 0;
    int target = 0;
    if (!Counted(goal, state, done, target) || done >= target) {
        return "";
    }
    // With 22 of 30 this is 8. A negative count is taken as 0, so the missing number never exceeds
    // the target.
    const int left = target - std::max(done, 0);
    const bool score = dynamic_cast<const Common::ReachScoreGoal*>(&goal) != nullptr;
    // TRANSLATORS: {0} is what a goal asks for ("Red candies"), {1} how many are still missing.
    return Lumo::Translation::Format(score ? _n("{0}: {1} more point", "{0}: {1} more points", left)
                                           : _n("{0}: {1} more", "{0}: {1} more", left),
                                     {GoalWords(goal), Common::NumberText::Grouped(left)});
}

// Keeps ProgressText's cap, so 35 red candies of 30 read "Red candies: 30/30"; a finished
// chocolate goal reads "Chocolate: Cleared".
std::string GameUi::ResultText(const Common::Goal& goal, const Common::GameState& state) {
    // TRANSLATORS: {0} is what a goal asks for ("Red candies"), {1} how far it came ("30/30").
    return Lumo::Translation::Format(_("{0}: {1}"), {GoalWords(goal), ProgressText(goal, state)});
}

// Tests the concrete type as GoalWords does; a new goal type needs a branch in both, as well as in
// the Counted helper and Describe.
const char* GameUi::PictureOf(const Common::Goal& goal) {
    using namespace Common;
    namespace Names = Scenes::SpriteNames;
    if (const auto* g = dynamic_cast<const CollectCandyGoal*>(&goal)) {
        return Names::Candies[static_cast<size_t>(g->candyType) % Names::Candies.size()];
    }
    if (const auto* g = dynamic_cast<const CollectElementGoal*>(&goal)) {
        switch (g->elementType) {
            case ElementType::Honey:
                return Names::Honey;
            case ElementType::Ice:
                return Names::Ice;
            case ElementType::Syrup1:
                return Names::Syrup1;
            case ElementType::Syrup2:
                return Names::Syrup2;
            case ElementType::None:
                break;
        }
        return Names::White;
    }
    if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) {
        switch (g->specialBlockType) {
            case SpecialBlockType::Marshmallow:
                return Names::Marshmallow;
            case SpecialBlockType::Chocolate:
                return Names::Chocolate;
            case SpecialBlockType::Unbreakable:
                return Names::Unbreakable;
        }
        return Names::White;
    }
    if (const auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) {
        return g->collectableType == CollectableType::Cherry ? Names::Cherry : Names::Watermelon;
    }
    if (dynamic_cast<const DestroyAllChocolateGoal*>(&goal)) {
        return Names::Chocolate;
    }
    return Names::Star;  // the score
}

}  // namespace Fondant::Game::UI

namespace Fondant::Game::UI {

namespace {

// A goal's sentence, `words` being its form for `amount` with "{0}" where the number stands.
std::string Counted(int amount, const char* words) {
    // An overload of the goal counter above, told apart by its arguments. The caller has already
    // picked the plural form.
    return Lumo::Translation::Format(words, {Common::NumberText::Grouped(amount)});
}

}  // namespace

// Each kind has whole sentences, so a translation can inflect them freely. The amount goes in
// twice, to _n for the form and to Counted for {0}: 1 gives "Collect 1 red candy", 12 "Collect 12
// red candies".
std::string GameUi::Describe(const Common::Goal& goal) {
    using namespace Common;
    if (const auto* g = dynamic_cast<const ReachScoreGoal*>(&goal)) {
        return Counted(g->score, _n("Reach {0} point", "Reach {0} points", g->score));
    }
    if (const auto* g = dynamic_cast<const CollectCandyGoal*>(&goal)) {
        const int n = g->amount;
        switch (g->candyType) {
            case CandyColor::Blue:
                return Counted(n, _n("Collect {0} blue candy", "Collect {0} blue candies", n));
            case CandyColor::Green:
                return Counted(n, _n("Collect {0} green candy", "Collect {0} green candies", n));
            case CandyColor::Orange:
                return Counted(n, _n("Collect {0} orange candy", "Collect {0} orange candies", n));
            case CandyColor::Purple:
                return Counted(n, _n("Collect {0} purple candy", "Collect {0} purple candies", n));
            case CandyColor::Red:
                return Counted(n, _n("Collect {0} red candy", "Collect {0} red candies", n));
            case CandyColor::Yellow:
                return Counted(n, _n("Collect {0} yellow candy", "Collect {0} yellow candies", n));
        }
        return Counted(n, _n("Collect {0} candy", "Collect {0} candies", n));
    }
    if (const auto* g = dynamic_cast<const CollectElementGoal*>(&goal)) {
        switch (g->elementType) {
            case ElementType::Honey:
                return Counted(g->amount, _n("Clear {0} honey tile", "Clear {0} honey tiles", g->amount));
            case ElementType::Ice:
                return Counted(g->amount, _n("Break {0} ice tile", "Break {0} ice tiles", g->amount));
            case ElementType::Syrup1:
                return Counted(g->amount, _n("Clear {0} syrup tile", "Clear {0} syrup tiles", g->amount));
            case ElementType::Syrup2:
                return Counted(g->amount,
                               _n("Clear {0} double syrup tile", "Clear {0} double syrup tiles", g->amount));
            case ElementType::None:
                break;
        }
        return Counted(g->amount, _n("Clear {0} tile", "Clear {0} tiles", g->amount));
    }
    if (const auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) {
        switch (g->specialBlockType) {
            case SpecialBlockType::Marshmallow:
                return Counted(g->amount, _n("Clear {0} marshmallow", "Clear {0} marshmallows", g->amount));
            case SpecialBlockType::Chocolate:
                return Counted(g->amount,
                               _n("Clear {0} chocolate piece", "Clear {0} chocolate pieces", g->amount));
            case SpecialBlockType::Unbreakable:
                return Counted(g->amount, _n("Clear {0} stone block", "Clear {0} stone blocks", g->amount));
        }
        return Counted(g->amount, _n("Clear {0} block", "Clear {0} blocks", g->amount));
    }
    if (const auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) {
        return g->collectableType == CollectableType::Cherry
                   ? Counted(g->amount, _n("Bring down {0} cherry", "Bring down {0} cherries", g->amount))
                   : Counted(g->amount,
                             _n("Bring down {0} watermelon", "Bring down {0} watermelons", g->amount));
    }
    if (dynamic_cast<const DestroyAllChocolateGoal*>(&goal)) {
        return _("Clear all the chocolate");
    }
    // A goal type without a branch above falls back on its own text.
    return goal.ToString();
}

}  // namespace Fondant::Game::UI
