#include "GreedyPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zelk/Adverts/StandInAdScreen.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
#include "chests/Chest.h"
#include "chests/ChestManager.h"
#include "chests/EnergyComponent.h"
#include "chests/EnergyManager.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/content/SceneFile.h"
#include "engine/content/StartupHooks.h"
#include "engine/core/Component.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/AnimationPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiEventSystem.h"
#include "game/RunnerHooks.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeHandler.h"
#include "merge/MergeItem.h"
#include "merge/PlayerMergeItemsManager.h"
#include "missions/SellMission.h"
#include "missions/SellMissionBoardDisplay.h"
#include "missions/SellMissionElements.h"
#include "missions/SellMissionManager.h"
#include "offers/VideoOffer.h"
#include "progress/GameParts.h"
#include "progress/GameProgress.h"
#include "resources/PlayerLevel.h"
#include "resources/PlayerResourcesController.h"
#include "sdk/ads/StandIn.h"
#include "shop/SceneSwitcher.h"
#include "shop/ShopManager.h"
#include "shop/ShopOfferDataAsset.h"
#include "shop/ShopOfferElement.h"

namespace Balance {

namespace {

using Json = nlohmann::json;

constexpr float FrameSeconds = 1.0f / 60.0f;
// Levels a type may have at most (the catalogue refuses more).
constexpr std::int32_t MostLevels = MergeItemDataAccessor::MaximumLevels;
// A wait is never shorter than this, so a component that keeps answering "almost now" cannot
// hold the clock still.
constexpr double ShortestWait = 1.0 / 240.0;
// While the player waits for a video to load it looks again this often: the ads stand-in's
// clock is not something the world knows to be due.
constexpr double VideoLoadGlance = 0.25;
// How long the player who watches videos waits for one to be offered, once out of energy, before
// it buys a refill (when it can pay for one) as the player who does not watch them would.
constexpr double VideoPatience = 10.0;
// Longest an action waits for a view to arrive or a video to end before it gives up.
constexpr double LongestActionWait = 120.0;
// The player's pace: the game time from deciding on a tap or a drag to the finger coming down (a
// person's, not a machine's), so that the time-based figures read as a player's.
constexpr double TapSeconds = 0.3;
constexpr double DragSeconds = 0.6;
// After an action changed nothing, the player waits at least this long before it tries again.
constexpr double PauseAfterNoEffect = 1.0;

/// Rounded for the record: the figures are of interest to a few decimals, and a value printed
/// short reads the same on every machine.
double Rounded(double value, double perUnit = 1e4) { return std::round(value * perUnit) / perUnit; }

/// Why the player lets time pass.
enum class Waiting { No, Energy, Chests, BoardFull, Video, Other };

class GreedyPlayer {
public:
    GreedyPlayer(Engine::World& world, Engine::UiEventSystem& events, const PlaySettings& settings)
        : world(world), events(events), settings(settings), end(settings.Minutes * 60.0) {
        const Engine::Scene& scene = world.ActiveScene();
        grid = Need(GameParts::FindInScene<GridManager>(scene, true), "GridManager");
        registry = Need(GameParts::FindInScene<PlayerMergeItemsManager>(scene, true), "PlayerMergeItemsManager");
        chests = Need(GameParts::FindInScene<ChestManager>(scene, true), "ChestManager");
        energy = Need(GameParts::FindInScene<EnergyManager>(scene, true), "EnergyManager");
        resources = Need(GameParts::FindInScene<PlayerResourcesController>(scene, true), "PlayerResourcesController");
        missions = Need(GameParts::FindInScene<SellMissionManager>(scene, true), "SellMissionManager");
        missionBoard = GameParts::FindInScene<SellMissionBoardDisplay>(scene, true);
        shop = GameParts::FindInScene<ShopManager>(scene, true);
        switcher = GameParts::FindInScene<SceneSwitcher>(scene, true);
        video = GameParts::FindInScene<VideoOffer>(scene, true);
        level = GameParts::FindInScene<PlayerLevel>(scene, true);
        spawner = GameParts::FindInScene<ItemSpawner>(scene, true);
        merger = GameParts::FindInScene<MergeHandler>(scene, true);

        if (missionBoard) {
            missionOpen = ButtonFor(scene, missionBoard, "Open");
            missionClose = ButtonFor(scene, missionBoard, "Close");
        }
        if (switcher) {
            shopOpen = ButtonFor(scene, switcher, "SwitchToShop");
            shopBack = ButtonFor(scene, switcher, "SwitchToBoard");
        }
        for (const GamePart& part : GameParts::All()) {
            for (const DumpSection& section : part.Dump) {
                // Only a scene with a seller fills the section.
                if (Json probe; section.Key == "sell" && section.Fill && section.Fill(scene, probe)) {
                    sellSection = section.Fill;
                }
            }
        }

        // What the player is told of, as the HUD and the board show it.
        subscriptions.push_back(
            resources->PlayerResourceUpdate().Subscribe([this](const PlayerResourceUpdateInfo& info) {
                const std::int32_t delta = info.IntValueChangedEvent.DeltaValue();
                if (delta > 0) {
                    earned[static_cast<std::size_t>(info.PlayerResourceType)] += delta;
                }
            }));
        subscriptions.push_back(
            missions->updatedActiveMissionsAction.Subscribe([this] { missionMinutes.push_back(Rounded(now / 60.0)); }));
        if (merger) {
            subscriptions.push_back(merger->MergedNewItem().Subscribe([this](MergeItem* made) {
                if (made) {
                    ++merges;
                    ++mergesByLevel[made->Level() + 1];
                }
            }));
        }
        if (spawner) {
            subscriptions.push_back(spawner->mergeItemSpawnedAction.Subscribe([this](MergeItem* made) {
                if (!made) {
                    return;
                }
                std::int32_t& highest = highestLevel[made->TypeId().ItemId()];
                highest = std::max(highest, made->Level() + 1);
                if (tappingChest) {
                    ++itemsFromChests;
                }
            }));
        }
        if (shop) {
            subscriptions.push_back(shop->OfferPurchased().Subscribe([this](const std::string&) { ++purchases; }));
        }
        for (const MergeItemTypeId& type : MergeItemDataAccessor::MergeItemTypes()) {
            highestLevel.emplace(type.ItemId(), 0);
            typeNames.push_back(type.ItemId());
            const MergeItemVariantDataAsset* data = MergeItemDataAccessor::FindMergeItemData(type);
            typeLevels.push_back(data ? data->TotalLevels() : 0);
        }
        counts.resize(typeNames.size() * MostLevels);
        for (Chest* chest : chests->Chests()) {
            chestList.emplace_back(chest);
            std::vector<int> types;
            if (chest) {
                for (const MergeItemTypeId& type : chest->SpawnedItemTypes()) {
                    types.push_back(TypeIndex(type.ItemId()));
                }
            }
            chestTypes.push_back(std::move(types));
        }
    }

    Json Play() {
        startLevel = level ? level->Level() : 1;
        Sample();
        while (now < end) {
            Decide();
        }
        return Record();
    }

private:
    template <class T>
    static T* Need(T* found, const char* name) {
        if (!found) {
            throw Engine::ContentError(std::string("the game scene has no ") + name +
                                       ", which the simulated player needs");
        }
        return found;
    }

    /// The button whose click runs `operation` on `target`, hidden ones included.
    static Engine::Button* ButtonFor(const Engine::Scene& scene, const Engine::Component* target,
                                     const std::string& operation) {
        for (Engine::Button* button : GameParts::AllInScene<Engine::Button>(scene)) {
            for (const Engine::SceneEventBinding& binding : button->onClickEvent.Bindings) {
                if (binding.Target.Get() == target && binding.Operation == operation) {
                    return button;
                }
            }
        }
        return nullptr;
    }

    // ---- the clock ----------------------------------------------------------------------------

    /// One frame of `seconds`, with what the time was spent on.
    void Step(double seconds, Waiting why) {
        const double counted = std::max(0.0, std::min(seconds, end - now));
        if (grid->IsBoardFull()) {
            boardFullSeconds += counted;
        }
        waited[static_cast<std::size_t>(why)] += counted;
        world.Step(static_cast<float>(seconds));
        ++frames;
        now += seconds;
        while (nextSample <= now + 1e-9 && nextSample <= end + 1e-9) {
            Sample();
        }
    }

    void Frame() { Step(FrameSeconds, Waiting::No); }

    /// Lets time pass until the world next needs a frame (a glide, a clip, a unit of energy, a
    /// countdown's next second), but not past the next point of the time series or the end.
    void Wait(Waiting why, double longest = std::numeric_limits<double>::infinity()) {
        const double due = world.NextFrameDue();
        double seconds = due <= 0.0 ? FrameSeconds : due;
        seconds = std::min({seconds, longest, nextSample - now, end - now});
        Step(std::max(seconds, ShortestWait), why);
    }

    void Sample() {
        series["minute"].push_back(Rounded(nextSample / 60.0));
        series["xp"].push_back(resources->GetResourceValue(PlayerResourceType::XP));
        series["gold"].push_back(resources->GetResourceValue(PlayerResourceType::Gold));
        series["gems"].push_back(resources->GetResourceValue(PlayerResourceType::Gems));
        series["energy"].push_back(energy->CurrentEnergy());
        series["missions"].push_back(missions->CompletedMissions().size());
        series["level"].push_back(level ? level->Level() : 1);
        nextSample += settings.SampleSeconds;
    }

    // ---- a finger -----------------------------------------------------------------------------

    static Engine::Vector2 At(const Engine::SceneObject& object) {
        const Engine::Vector3 position = object.WorldPosition();
        return {position.X, position.Y};
    }
    Engine::Vector2 At(const BoardPosition& tile) const {
        const Engine::Vector3 position = grid->GetWorldPosition(tile);
        return {position.X, position.Y};
    }

    void Down(Engine::Vector2 at) {
        events.PointerDown(0, at);
        Frame();
    }
    void Move(Engine::Vector2 to) {
        events.PointerMove(0, to);
        Frame();
    }
    void Up(Engine::Vector2 at) {
        events.PointerUp(0, at);
        Frame();
    }
    /// The time the player takes before the finger comes down: the game runs on meanwhile.
    void Think(double seconds) {
        const double until = now + seconds;
        while (now < until - 1e-9) {
            Wait(Waiting::No, until - now);
        }
    }
    void Tap(Engine::Vector2 at) {
        Think(TapSeconds);
        Down(at);
        Up(at);
    }
    void Tap(const Engine::SceneObject& object) { Tap(At(object)); }
    /// Down on one tile, across, and up on the other.
    void Drag(const BoardPosition& from, const BoardPosition& to) {
        const Engine::Vector2 start = At(from);
        const Engine::Vector2 finish = At(to);
        Think(DragSeconds);
        Down(start);
        Move({(start.X + finish.X) / 2.0f, (start.Y + finish.Y) / 2.0f});
        Move(finish);
        Up(finish);
    }

    /// Frames until `done` says so (or the action has waited too long); false when it never did.
    template <class Done>
    bool FramesUntil(Done done, Waiting why = Waiting::Other) {
        const double giveUp = now + LongestActionWait;
        while (!done()) {
            if (now >= giveUp) {
                return false;
            }
            Wait(why);
        }
        return true;
    }

    // ---- what the player sees -----------------------------------------------------------------

    /// What the player sees of the board now: the items resting on their tiles (not flying in,
    /// not being dragged) and, for each type and level, how many are unlocked and locked and how
    /// many of them the offered missions ask for together.
    void Look() {
        resting.clear();
        std::fill(counts.begin(), counts.end(), Counts{});
        for (const Engine::Ref<MergeItem>& reference : registry->ActiveMergeItems()) {
            MergeItem* item = reference.Get();
            if (!item || item->IsDestroyed() || !item->Owner().IsShown()) {
                continue;
            }
            if (const MoveToTarget* mover = item->MoveToTarget(); mover && mover->InMoveMode()) {
                continue;
            }
            const GridTile* tile = grid->GetGridTile(item->BoardPosition());
            if (!tile || tile->OccupyingBoardItem() != item) {
                continue;
            }
            resting.push_back(item);
            if (Counts* at = CountsOf(TypeIndex(item->TypeId().ItemId()), item->Level())) {
                if (item->IsLocked()) {
                    if (at->Locked++ == 0) {
                        at->FirstLocked = item;
                    }
                } else {
                    if (at->Unlocked == 0) {
                        at->FirstUnlocked = item;
                    } else if (at->Unlocked == 1) {
                        at->SecondUnlocked = item;
                    }
                    ++at->Unlocked;
                }
            }
        }
        for (const SellMission* mission : missions->ActiveMissions()) {
            for (const SellMissionRequirement& requirement : mission->Requirements()) {
                if (Counts* at = CountsOf(TypeIndex(requirement.TypeId().ItemId()), requirement.Level())) {
                    at->Asked += requirement.Quantity();
                }
            }
        }
    }

    /// The type's place in the catalogue, or -1.
    int TypeIndex(const std::string& type) const {
        for (std::size_t t = 0; t < typeNames.size(); ++t) {
            if (typeNames[t] == type) {
                return static_cast<int>(t);
            }
        }
        return -1;
    }

    struct Counts {
        std::int32_t Unlocked = 0;
        std::int32_t Locked = 0;
        std::int32_t Asked = 0;
        MergeItem* FirstUnlocked = nullptr;
        MergeItem* SecondUnlocked = nullptr;
        MergeItem* FirstLocked = nullptr;
    };
    Counts* CountsOf(int type, std::int32_t itemLevel) {
        if (type < 0 || itemLevel < 0 || itemLevel >= MostLevels) {
            return nullptr;
        }
        return &counts[static_cast<std::size_t>(type) * MostLevels + static_cast<std::size_t>(itemLevel)];
    }
    const Counts& CountsAt(std::size_t type, std::int32_t itemLevel) const {
        return counts[type * MostLevels + static_cast<std::size_t>(itemLevel)];
    }

    struct Pair {
        MergeItem* Dragged = nullptr;
        MergeItem* Target = nullptr;
    };

    /// The highest pair of equal items that can merge; an unlocked item is dropped on a locked one
    /// where there is one (which frees it). Items an offered mission asks for are kept.
    std::optional<Pair> HighestPair() const {
        for (std::int32_t itemLevel = MostLevels - 2; itemLevel >= 0; --itemLevel) {
            for (std::size_t t = 0; t < typeNames.size(); ++t) {
                const Counts& at = CountsAt(t, itemLevel);
                if (at.Unlocked == 0 || itemLevel + 1 >= typeLevels[t]) {
                    continue;
                }
                const std::int32_t kept = at.Unlocked - (at.Locked > 0 ? 1 : 2);
                if (kept < 0 || kept < at.Asked) {
                    continue;
                }
                return Pair{at.FirstUnlocked, at.Locked > 0 ? at.FirstLocked : at.SecondUnlocked};
            }
        }
        return std::nullopt;
    }

    /// The chest whose types the offered missions need most (in level-0 items still missing), of
    /// those with stock; the fullest chest when no mission needs anything a chest makes.
    Chest* BestChest() const {
        std::vector<double>& missing = missingScratch;
        missing.assign(typeNames.size(), 0.0);
        for (const SellMission* mission : missions->ActiveMissions()) {
            for (const SellMissionRequirement& requirement : mission->Requirements()) {
                const int t = TypeIndex(requirement.TypeId().ItemId());
                if (t < 0 || requirement.Level() < 0 || requirement.Level() >= MostLevels) {
                    continue;
                }
                double have = 0.0;
                for (std::int32_t below = 0; below <= requirement.Level(); ++below) {
                    have += CountsAt(static_cast<std::size_t>(t), below).Unlocked * std::ldexp(1.0, below);
                }
                missing[static_cast<std::size_t>(t)] +=
                    std::max(0.0, requirement.Quantity() * std::ldexp(1.0, requirement.Level()) - have);
            }
        }
        Chest* best = nullptr;
        double bestScore = -1.0;
        std::int32_t bestStock = -1;
        for (std::size_t c = 0; c < chestList.size(); ++c) {
            Chest* chest = chestList[c].Get();
            const EnergyComponent* stock = chest ? chest->EnergyComponent() : nullptr;
            if (!stock || chestTypes[c].empty()) {
                continue;
            }
            const std::int32_t count = stock->GetCurrentEnergyTotal();
            if (count < 1) {
                continue;
            }
            double score = 0.0;
            for (const int t : chestTypes[c]) {
                score += t >= 0 ? missing[static_cast<std::size_t>(t)] : 0.0;
            }
            score /= static_cast<double>(chestTypes[c].size());
            if (score > bestScore || (score == bestScore && count > bestStock)) {
                best = chest;
                bestScore = score;
                bestStock = count;
            }
        }
        return best;
    }

    bool CanCollectAny() const {
        for (const SellMission* mission : missions->ActiveMissions()) {
            if (missions->CanCompleteMission(mission->MissionId())) {
                return true;
            }
        }
        return false;
    }

    /// The shop's row that fills the energy, when the player holds its price.
    ShopOfferElement* AffordableRefill() const {
        if (!shop || !shopOpen || !shopBack) {
            return nullptr;
        }
        for (const Engine::Ref<ShopOfferElement>& reference : shop->OfferRows()) {
            ShopOfferElement* row = reference.Get();
            const auto offer = row ? row->Offer() : nullptr;
            if (!offer || offer->Effect().Kind() != ShopOfferEffectKind::FillEnergy || !row->PriceButton()) {
                continue;
            }
            const std::optional<PlayerResourceType> price = ResourceNamed(offer->PriceResource());
            if (!price) {
                continue;
            }
            const std::int32_t held =
                *price == PlayerResourceType::Energy ? energy->CurrentEnergy() : resources->GetResourceValue(*price);
            if (held >= offer->PriceAmount()) {
                return row;
            }
        }
        return nullptr;
    }

    static std::optional<PlayerResourceType> ResourceNamed(const std::string& name) {
        for (PlayerResourceType type :
             {PlayerResourceType::XP, PlayerResourceType::Gold, PlayerResourceType::Gems, PlayerResourceType::Energy}) {
            if (PlayerResourceTypeName(type) == name) {
                return type;
            }
        }
        return std::nullopt;
    }

    bool VideoOffered() const {
        const Engine::Button* button = video ? video->OfferButton() : nullptr;
        return button && button->IsInteractable() && button->Owner().IsShown();
    }

    // ---- the decisions ------------------------------------------------------------------------

    void Decide() {
        if (energy->CurrentEnergy() >= 1) {
            outOfEnergySince = -1.0;
        }
        Look();
        if (CanCollectAny() && missionOpen && missionClose && !Blocked("collect")) {
            Try("collect", CollectMissions());
            return;
        }
        if (const std::optional<Pair> pair = HighestPair(); pair && !Blocked("merge")) {
            Try("merge", Merge(*pair));
            return;
        }
        if (grid->IsBoardFull()) {
            if (MergeItem* item = sellSection && !Blocked("sell") ? LeastValuable() : nullptr) {
                Try("sell", Sell(*item));
                return;
            }
            Wait(Waiting::BoardFull);
            return;
        }
        if (energy->CurrentEnergy() >= 1) {
            if (Chest* chest = BestChest(); chest && !Blocked("chest")) {
                Try("chest", SpawnFrom(*chest));
                return;
            }
            Wait(Waiting::Chests);
            return;
        }
        if (outOfEnergySince < 0.0) {
            outOfEnergySince = now;
        }
        const bool watches = settings.WatchVideos && video;
        if (watches && VideoOffered() && !Blocked("video")) {
            Try("video", WatchVideo());
            return;
        }
        // A player who watches videos gives the next one a moment to load before paying.
        const bool patient = watches && now - outOfEnergySince < VideoPatience;
        if (!patient && AffordableRefill() && !Blocked("refill")) {
            Try("refill", BuyRefill());
            return;
        }
        Wait(Waiting::Energy, watches ? VideoLoadGlance : std::numeric_limits<double>::infinity());
    }

    /// An action that changed nothing is not tried again for a moment (the game did not answer
    /// the input: a binding missing, a button that does not take the tap).
    bool Blocked(const std::string& action) const {
        const auto found = blockedUntil.find(action);
        return found != blockedUntil.end() && now < found->second;
    }
    void Try(const std::string& action, bool worked) {
        if (!worked) {
            ++ineffective[action];
            blockedUntil[action] = now + PauseAfterNoEffect;
        }
    }

    bool Merge(const Pair& pair) {
        const std::int32_t before = merges;
        Drag(pair.Dragged->BoardPosition(), pair.Target->BoardPosition());
        return merges > before;
    }

    bool SpawnFrom(Chest& chest) {
        tappingChest = true;
        const std::int32_t before = itemsFromChests;
        if (!chest.IsOpen()) {
            Tap(chest.Owner());
        }
        if (chest.IsOpen()) {
            Tap(chest.Owner());
        }
        tappingChest = false;
        ++chestTaps;
        return itemsFromChests > before;
    }

    bool CollectMissions() {
        const std::size_t before = missions->CompletedMissions().size();
        Tap(missionOpen->Owner());
        if (missionBoard->IsShown()) {
            for (std::size_t tries = 0; tries < missionBoard->Elements().size(); ++tries) {
                Engine::SceneObject* collect = nullptr;
                for (const Engine::Ref<SellMissionElement>& reference : missionBoard->Elements()) {
                    SellMissionElement* slot = reference.Get();
                    const SellMissionCollectElement* element = slot ? slot->CollectElement() : nullptr;
                    if (!slot || !slot->Owner().IsShown() || !element) {
                        continue;
                    }
                    const Engine::SceneObject* blocker = element->OverlayBlocker();
                    Engine::Button* button = ButtonFor(world.ActiveScene(), slot, "OnCompleteOptionPressed");
                    if ((!blocker || !blocker->IsShown()) && button && button->Owner().IsShown()) {
                        collect = &button->Owner();
                        break;
                    }
                }
                if (!collect) {
                    break;
                }
                Tap(*collect);
            }
        }
        if (missionBoard->IsShown()) {
            Tap(missionClose->Owner());
        }
        return missions->CompletedMissions().size() > before;
    }

    bool SwitchedViewSettled() const {
        const Engine::AnimationPlayer* clip = switcher->AnimationComponentSwitch();
        return !clip || !clip->IsPlaying();
    }

    bool BuyRefill() {
        ShopOfferElement* row = AffordableRefill();
        const std::int32_t before = purchases;
        Tap(shopOpen->Owner());
        FramesUntil([&] { return SwitchedViewSettled(); });
        if (row->PriceButton()->Owner().IsShown()) {
            Tap(row->PriceButton()->Owner());
        }
        Tap(shopBack->Owner());
        FramesUntil([&] { return SwitchedViewSettled(); });
        if (purchases > before) {
            ++refillsBought;
            return true;
        }
        return false;
    }

    /// The ad screen's button that closes the video now, shown only once it has played (the skip
    /// button, shown while it plays, would close it early).
    Engine::SceneObject* AdCloseButton() const {
        const Engine::Scene& kept = world.KeptScene();
        const std::vector<Zelk::Adverts::StandInAdScreen*> screens =
            GameParts::AllInScene<Zelk::Adverts::StandInAdScreen>(kept);
        for (Engine::Button* button : GameParts::AllInScene<Engine::Button>(kept)) {
            if (!button->Owner().IsShown()) {
                continue;
            }
            for (const Engine::SceneEventBinding& binding : button->onClickEvent.Bindings) {
                const auto* target = dynamic_cast<const Zelk::Adverts::StandInAdScreen*>(binding.Target.Get());
                if (target && binding.Operation == "OnClosePressed" &&
                    std::find(screens.begin(), screens.end(), target) != screens.end()) {
                    return &button->Owner();
                }
            }
        }
        return nullptr;
    }

    bool WatchVideo() {
        const std::int32_t before = video->RewardsPaid();
        Tap(video->OfferButton()->Owner());
        FramesUntil(
            [&] {
                const Sdk::Ads::DisplayState display = Sdk::Ads::StandIn::CurrentDisplay();
                if (!display.Showing) {
                    return true;
                }
                if (display.AwaitingUserClose) {
                    if (Engine::SceneObject* close = AdCloseButton()) {
                        Tap(*close);
                        return !Sdk::Ads::StandIn::CurrentDisplay().Showing;
                    }
                }
                return false;
            },
            Waiting::Video);
        // The hand-over of the reward reaches the game a frame or two after the close.
        FramesUntil([&] { return video->RewardsPaid() > before || !video->IsShowingVideo(); }, Waiting::Video);
        if (video->RewardsPaid() > before) {
            ++videosWatched;
            return true;
        }
        return false;
    }

    /// The least valuable unlocked item no offered mission asks for (the one a player sells to make
    /// room), or none.
    MergeItem* LeastValuable() {
        MergeItem* cheapest = nullptr;
        for (MergeItem* item : resting) {
            const MergeItemInfo* info = item->ItemInfo();
            const Counts* at = CountsOf(TypeIndex(item->TypeId().ItemId()), item->Level());
            if (item->IsLocked() || !info || info->SellValue <= 0 || (at && at->Asked > 0)) {
                continue;
            }
            if (!cheapest || info->SellValue < cheapest->ItemInfo()->SellValue ||
                (info->SellValue == cheapest->ItemInfo()->SellValue && item->Level() < cheapest->Level())) {
                cheapest = item;
            }
        }
        return cheapest;
    }

    /// Selects the item with a tap, then taps the info panel's sell button, whose place the "sell"
    /// section of the state dump gives while it shows.
    bool Sell(MergeItem& item) {
        const std::size_t before = registry->ActiveMergeItems().size();
        Tap(At(item.BoardPosition()));
        Json shown;
        if (!sellSection(world.ActiveScene(), shown) || !shown.is_object() || !shown.contains("sellPos") ||
            !shown["sellPos"].is_array() || shown["sellPos"].size() != 2) {
            return false;
        }
        Tap(Engine::Vector2{shown["sellPos"][0].get<float>(), shown["sellPos"][1].get<float>()});
        if (registry->ActiveMergeItems().size() < before) {
            ++itemsSold;
            return true;
        }
        return false;
    }

    // ---- the record ---------------------------------------------------------------------------

    Json Record() const {
        const double hours = end / 3600.0;
        const double minutes = end / 60.0;
        const auto perHour = [&](PlayerResourceType type) {
            return Rounded(static_cast<double>(earned[static_cast<std::size_t>(type)]) / hours, 100.0);
        };
        const std::int32_t reached = level ? level->Level() : 1;
        const std::size_t completed = missions->CompletedMissions().size();
        Json record;
        record["minutes_to_first_mission"] = missionMinutes.empty() ? Json(nullptr) : Json(missionMinutes.front());
        record["missions_completed"] = completed;
        record["missions_per_10_minutes"] = Rounded(static_cast<double>(completed) * 10.0 / minutes);
        record["player_level_reached"] = reached;
        record["minutes_waiting_for_energy"] = Rounded(waited[static_cast<std::size_t>(Waiting::Energy)] / 60.0);
        record["minutes_waiting_for_chests"] = Rounded(waited[static_cast<std::size_t>(Waiting::Chests)] / 60.0);
        record["minutes_stuck_on_a_full_board"] = Rounded(waited[static_cast<std::size_t>(Waiting::BoardFull)] / 60.0);
        record["minutes_watching_videos"] = Rounded(waited[static_cast<std::size_t>(Waiting::Video)] / 60.0);
        record["share_of_time_board_full"] = Rounded(boardFullSeconds / end);
        record["xp_per_hour"] = perHour(PlayerResourceType::XP);
        record["gold_per_hour"] = perHour(PlayerResourceType::Gold);
        record["gems_per_hour"] = perHour(PlayerResourceType::Gems);
        Json highest = Json::object();
        for (const auto& [type, shown] : highestLevel) {
            highest[type] = shown;
        }
        record["highest_item_level_by_type"] = highest;
        record["merges"] = merges;
        Json byLevel = Json::object();
        for (const auto& [made, count] : mergesByLevel) {
            byLevel[std::to_string(made)] = count;
        }
        record["merges_by_level_made"] = byLevel;
        record["merges_per_player_level"] =
            reached > startLevel ? Json(Rounded(static_cast<double>(merges) / (reached - startLevel), 100.0))
                                 : Json(nullptr);
        record["items_from_chests"] = itemsFromChests;
        record["chest_taps"] = chestTaps;
        record["videos_watched"] = videosWatched;
        record["energy_refills_bought"] = refillsBought;
        record["items_sold"] = itemsSold;
        record["game_sells_items"] = static_cast<bool>(sellSection);
        record["ineffective_actions"] = ineffective.empty() ? Json::object() : Json(ineffective);
        record["frames"] = frames;
        record["mission_minutes"] = missionMinutes;
        record["series"] = series;
        return record;
    }

    Engine::World& world;
    Engine::UiEventSystem& events;
    const PlaySettings settings;
    const double end;

    GridManager* grid = nullptr;
    PlayerMergeItemsManager* registry = nullptr;
    ChestManager* chests = nullptr;
    EnergyManager* energy = nullptr;
    PlayerResourcesController* resources = nullptr;
    SellMissionManager* missions = nullptr;
    SellMissionBoardDisplay* missionBoard = nullptr;
    ShopManager* shop = nullptr;
    SceneSwitcher* switcher = nullptr;
    VideoOffer* video = nullptr;
    PlayerLevel* level = nullptr;
    ItemSpawner* spawner = nullptr;
    MergeHandler* merger = nullptr;
    Engine::Button* missionOpen = nullptr;
    Engine::Button* missionClose = nullptr;
    Engine::Button* shopOpen = nullptr;
    Engine::Button* shopBack = nullptr;
    /// The state dump's "sell" section, when the scene has a seller (it says where its button is).
    std::function<bool(const Engine::Scene&, Json&)> sellSection;
    std::vector<Engine::Subscription> subscriptions;
    /// The catalogue's types in its order, and how many levels each has.
    std::vector<std::string> typeNames;
    std::vector<std::int32_t> typeLevels;
    /// The chests, and the catalogue place of each one's types.
    std::vector<Engine::Ref<Chest>> chestList;
    std::vector<std::vector<int>> chestTypes;
    /// The board as last seen (Look), kept between looks so a look allocates nothing.
    std::vector<MergeItem*> resting;
    std::vector<Counts> counts;
    mutable std::vector<double> missingScratch;

    double now = 0.0;
    double nextSample = 0.0;
    std::int64_t frames = 0;
    std::int32_t startLevel = 1;
    /// When the energy last ran out, or below 0 while there is some.
    double outOfEnergySince = -1.0;
    std::array<double, 6> waited{};
    double boardFullSeconds = 0.0;
    std::array<std::int64_t, 4> earned{};
    std::vector<double> missionMinutes;
    std::int32_t merges = 0;
    std::map<std::int32_t, std::int32_t> mergesByLevel;
    std::map<std::string, std::int32_t> highestLevel;
    bool tappingChest = false;
    std::int32_t itemsFromChests = 0;
    std::int32_t chestTaps = 0;
    std::int32_t purchases = 0;
    std::int32_t refillsBought = 0;
    std::int32_t videosWatched = 0;
    std::int32_t itemsSold = 0;
    /// Actions that changed nothing, by kind, and until when each kind is not tried again.
    std::map<std::string, std::int32_t> ineffective;
    std::map<std::string, double> blockedUntil;
    std::map<std::string, Json> series;
};

}  // namespace

Json Play(const PlaySettings& settings) {
    Engine::Random::Seed(settings.Seed);
    // Nothing of a player's is read or written, and the ads stand-in keeps time with the frames.
    GameProgress::Configure(false);
    RunnerHooks::UseLockStepAdverts();
    auto world = std::make_unique<Engine::World>();
    auto events = std::make_unique<Engine::UiEventSystem>(*world);
    Engine::SceneFile::InstallSceneReader(*world);
    Engine::StartupHooks::RunAll();
    world->LoadScene("Game");
    Json record;
    {
        GreedyPlayer player(*world, *events, settings);
        record = player.Play();
    }
    if (settings.ProcessEndsAfter) {
        // What the process holds goes with it.
        static_cast<void>(events.release());
        static_cast<void>(world.release());
        return record;
    }
    world->Quit();
    return record;
}

}  // namespace Balance
