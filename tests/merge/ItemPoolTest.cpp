// Items come from a pool: in the real game scene, a run whose spawns reuse the items that left the
// board looks, dumps and draws exactly as the same run with every item made afresh; whoever held a
// reused item holds none; the pool stays within its bound however long the play.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/GameTestSupport.h"
#include "chests/EnergyComponent.h"
#include "common/Fields.h"
#include "engine/automation/StateDump.h"
#include "engine/content/Registry.h"
#include "engine/content/Templates.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/frontend/Frontend.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "game/GameSceneFixture.h"
#include "data/MergeItemDataAccessor.h"
#include "merge/MergeItemPool.h"
#include "merge/MergeItemVariant.h"

namespace {

using GameSceneTests::GameScene;

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

std::string Vector(Engine::Vector3 v) { return Number(v.X) + "," + Number(v.Y) + "," + Number(v.Z); }

/// Everything of an item's object tree a player, a listener or the game could tell apart: the
/// transforms, shown flags and order of its objects, and what each component holds.
void Look(const Engine::SceneObject& object, std::string& out, const std::string& indent) {
    out += indent + object.Name() + (object.IsShownSelf() ? " shown" : " hidden") + (object.IsShown() ? "" : " (inactive)") +
           " at " + Vector(object.LocalPosition()) + " turned " + Number(object.LocalRotation()) + " scaled " +
           Vector(object.LocalScale()) + " sized " + Number(object.Width()) + "x" + Number(object.Height()) + "\n";
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Engine::Component& component = object.ComponentAt(i);
        out += indent + "  " + component.ClassName() + (component.Enabled() ? "" : " disabled");
        if (const auto* group = dynamic_cast<const Engine::CanvasGroup*>(&component)) {
            out += " alpha " + Number(group->Alpha()) + (group->Interactable() ? " interactable" : "") +
                   (group->BlocksPointer() ? " blocks" : "");
        } else if (const auto* image = dynamic_cast<const Engine::Image*>(&component)) {
            out += " " + (image->Sprite() ? image->Sprite()->Path() : std::string("no sprite")) + " tint " +
                   Number(image->Tint().A) + (image->TakesPointerHits() ? " hits" : "");
        } else if (const auto* mover = dynamic_cast<const MoveToTarget*>(&component)) {
            out += mover->InMoveMode() ? " gliding to " + Vector(mover->TargetPosition()) : " resting";
            out += mover->ArrivalParent() ? " arriving under " + mover->ArrivalParent()->Path() : "";
        } else if (const auto* item = dynamic_cast<const MergeItem*>(&component)) {
            out += " " + item->TypeId().ItemId() + " level " + std::to_string(item->Level()) +
                   (item->IsLocked() ? " locked" : "") + (item->IsDestroyed() ? " destroyed" : "") + " at " +
                   item->BoardPosition().ToString() + " listeners " +
                   std::to_string(item->movedOrDestroyedAction.Count()) + "/" +
                   std::to_string(item->itemDraggedAction.Count()) + "/" + std::to_string(item->destroyedAction.Count());
            if (const MergeItemInfo* info = item->ItemInfo()) {
                out += " info " + info->ItemType.ItemId() + " " + std::to_string(info->Level) + " " +
                       std::to_string(info->SellValue) + (info->IsLocked() ? " locked" : "");
            }
            out += item->CurrentMergeItemVariant() ? " showing " + item->CurrentMergeItemVariant()->Owner().Name() : "";
        } else if (const auto* variant = dynamic_cast<const MergeItemVariant*>(&component)) {
            out += " level " + std::to_string(variant->CurrentLevel());
        } else if (const auto* emitter = dynamic_cast<const Engine::ParticleEmitter*>(&component)) {
            out += " particles " + std::to_string(emitter->Particles().size());
        }
        out += "\n";
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        Look(object.Child(i), out, indent + "    ");
    }
}

/// What a run shows at its end, to set a pooled run beside a fresh one.
struct Outcome {
    std::string Dump;
    std::string Items;
    std::vector<BoardPosition> Highlighted;
    std::string Info;
    bool LastDragForgotten = false;
    Engine::PixelImage Picture;
    std::size_t Reused = 0;  ///< spawns that took an item from the pool
};

using Scenario = std::function<void(GameScene&)>;

/// Plays the scenario in the game scene (seed 11) with the pool on or off and takes its outcome.
Outcome Play(const Scenario& scenario, bool pooled) {
    Outcome outcome;
    std::set<const MergeItem*> made;
    {
        GameScene game(11);
        if (!pooled) {
            TestSupport::SetField(*game.Spawner, "itemPoolSize", 0);
        }
        // With the pool on no item is freed in these plays, so an item met again is a reused one.
        game.Spawner->mergeItemSpawnedAction.Add([&](MergeItem* item) {
            outcome.Reused += made.count(item);
            made.insert(item);
        });
        const std::size_t errors = Engine::Log::ErrorCount();
        scenario(game);
        game.Settle();
        EXPECT_EQ(Engine::Log::ErrorCount(), errors);
        EXPECT_EQ(game.BoardMismatch(), "");

        Engine::Json dump = Engine::StateDump::Build(*game.World);
        dump.erase("audio");  // the effects played are counted over the whole test program
        outcome.Dump = dump.dump(1);
        for (const auto& entry : game.Registry->ActiveMergeItems()) {
            const MergeItem& item = *entry;
            outcome.Items += "under " + item.Owner().Parent()->Path() + " as child " +
                             std::to_string(item.Owner().SiblingIndex()) + "\n";
            Look(item.Owner(), outcome.Items, "");
        }
        outcome.Highlighted = game.HighlightedTiles();
        outcome.Info = game.InfoText();

        Engine::Frontend frontend({Engine::Frontend::Mode::Offscreen});
        const auto opened = frontend.Open();
        EXPECT_TRUE(opened) << TestSupport::ErrorText(opened);
        if (opened) {
            outcome.Picture = frontend.Capture(*game.World);
        }
    }
    return outcome;
}

void ExpectTheSame(const Outcome& pooled, const Outcome& fresh, const std::string& what) {
    EXPECT_EQ(pooled.Dump, fresh.Dump) << what;
    EXPECT_EQ(pooled.Items, fresh.Items) << what;
    EXPECT_EQ(pooled.Highlighted, fresh.Highlighted) << what;
    EXPECT_EQ(pooled.Info, fresh.Info) << what;
    ASSERT_FALSE(pooled.Picture.Empty()) << what;
    EXPECT_EQ(pooled.Picture.Width, fresh.Picture.Width) << what;
    EXPECT_EQ(pooled.Picture.Height, fresh.Picture.Height) << what;
    EXPECT_TRUE(pooled.Picture.Rgba == fresh.Picture.Rgba) << what << ": the pictures differ";
    EXPECT_GT(pooled.Reused, 0u) << what << ": the pooled run reused no item";
}

/// Taps the chest open, then taps it `spawns` times with energy and stock kept up.
void ChestSpawns(GameScene& game, int spawns) {
    Chest& chest = game.ChestAt(0);
    game.Tap(chest.Owner());
    for (int i = 0; i < spawns; ++i) {
        game.Energy->Energy()->SetToMaxEnergy();
        chest.EnergyComponent()->SetToMaxEnergy();
        game.Tap(chest.Owner());
    }
}

}  // namespace

TEST(ItemPool, APooledItemIsIndistinguishableFromAFreshOne) {
    struct Case {
        const char* What;
        ::Scenario Scenario;
    };
    const Case cases[] = {
        {"merges, then spawns of every kind",
         [](GameScene& game) {
             const auto tiles = game.FreeTiles(6);
             game.Spawn("shell", 0, tiles[0]);
             game.Spawn("shell", 0, tiles[1]);
             game.Drag(tiles[0], tiles[1]);  // both items go to the pool
             game.Spawn("gem", 1, tiles[2]);
             game.Spawn("gem", 1, tiles[3], true);  // a locked one: its lock and half alpha
             game.Drag(tiles[2], tiles[3]);
             game.Drag(tiles[1], tiles[4]);
             ChestSpawns(game, 3);  // flying in from the chest
             game.Seconds(0.1f);
         }},
        {"the selected item merged away, then spawns",
         [](GameScene& game) {
             const auto tiles = game.FreeTiles(3);
             game.Spawn("leaf", 2, tiles[0]);
             game.Spawn("leaf", 2, tiles[1]);
             game.Tap(game.PointOf(tiles[1]));  // selected, its tile highlighted, the info shows it
             game.Drag(tiles[0], tiles[1]);
             game.Spawn("leaf", 0, tiles[2]);
             game.Spawn("leaf", 0, tiles[0]);
         }},
        {"an item taken away in flight, a mission's removal, then spawns",
         [](GameScene& game) {
             ChestSpawns(game, 2);
             // The last chest item is still gliding in when it goes.
             game.Registry->ActiveMergeItems().back()->Destroy();
             game.Frame();
             const MergeItem& oldest = *game.Registry->ActiveMergeItems().back();
             game.Registry->RemoveItemFromActive(oldest.TypeId(), oldest.Level(), 1);
             game.Frame();
             const auto tiles = game.FreeTiles(2);
             game.Spawn("flower", 3, tiles[0]);
             game.Spawn("shell", 1, tiles[1]);
         }},
    };
    for (const Case& c : cases) {
        const Outcome pooled = Play(c.Scenario, true);
        const Outcome fresh = Play(c.Scenario, false);
        ExpectTheSame(pooled, fresh, c.What);
    }
}

TEST(ItemPool, EveryOldReferenceToAReusedItemIsNone) {
    GameScene game;
    const auto tiles = game.FreeTiles(3);
    game.Spawn("shell", 1, tiles[0]);
    MergeItem& kept = game.Spawn("shell", 1, tiles[1]);
    // References of every kind to the item, its components and the objects beneath it.
    const Engine::Ref<Engine::SceneObject> object(&kept.Owner());
    const Engine::Ref<MergeItem> item(&kept);
    const Engine::Ref<Engine::CanvasGroup> group(kept.CanvasGroup());
    const Engine::Ref<MoveToTarget> mover(kept.MoveToTarget());
    const Engine::Ref<MergeItemVariant> variant(kept.CurrentMergeItemVariant());
    Engine::Image* picture = kept.CurrentMergeItemVariant()->Owner().GetComponentInChildren<Engine::Image>();
    ASSERT_NE(picture, nullptr);
    const Engine::Ref<Engine::Image> image(picture);
    Engine::CallbackList<bool> lockList;
    lockList.Add(Engine::WeakCallback(static_cast<BoardItem*>(&kept), &BoardItem::Lock));
    const MergeItemInfo info = *kept.ItemInfo();

    game.Drag(tiles[0], tiles[1]);  // merged away: the dropped-on item comes back last
    EXPECT_EQ(game.Spawner->PooledItemCount(), 2u);
    MergeItem& reused = game.Spawn("gem", 0, tiles[2]);

    ASSERT_EQ(&reused, &kept) << "the spawn took the item back from the pool";
    EXPECT_FALSE(object);
    EXPECT_FALSE(item);
    EXPECT_FALSE(group);
    EXPECT_FALSE(mover);
    EXPECT_FALSE(variant);
    EXPECT_FALSE(image);
    lockList.Raise(true);
    EXPECT_FALSE(reused.IsLocked()) << "a weak callback to the old item does nothing to the new";
    EXPECT_FALSE(info.IsLocked()) << "the old record asks the old item, which is gone";
    reused.Lock(true);
    EXPECT_FALSE(info.IsLocked());
    reused.Lock(false);
    // The new item works in every part.
    EXPECT_EQ(reused.CanvasGroup(), game.ItemAt(tiles[2])->CanvasGroup());
    EXPECT_NE(reused.CanvasGroup(), nullptr);
    EXPECT_NE(reused.MoveToTarget(), nullptr);
    EXPECT_EQ(reused.TypeId().ItemId(), "gem");
    EXPECT_EQ(game.BoardMismatch(), "");
    game.Drag(tiles[2], tiles[0]);
    EXPECT_EQ(game.ItemAt(tiles[0]), &reused);
    EXPECT_EQ(game.BoardMismatch(), "");
}

TEST(ItemPool, ThePoolStaysWithinTheBoardsTileCountOverALongPlay) {
    GameScene game;
    const std::size_t bound = game.Spawner->ItemPoolBound();
    ASSERT_EQ(bound, game.Grid->Tiles().size());
    const std::size_t errors = Engine::Log::ErrorCount();
    const auto& types = MergeItemDataAccessor::MergeItemTypes();
    std::size_t merges = 0;
    std::size_t spawns = 0;
    std::size_t mostKept = 0;
    auto storageItems = [&] {
        std::size_t count = 0;
        const Engine::Scene& storage = game.World->StorageScene();
        for (std::size_t i = 0; i < storage.RootCount(); ++i) {
            count += storage.Root(i).GetComponentsInChildren<MergeItem>(true).size();
        }
        return count;
    };
    for (int round = 0; round < 300; ++round) {
        // Fill the board, merge two equal items now and then (the merged item is made while the two
        // are still on their way to the pool, so the items outnumber the tiles), then clear the
        // whole board in one frame: more items leave than the pool keeps.
        for (const auto& tile : game.Grid->Tiles()) {
            if (tile->CanHoldItem()) {
                MergeItem* item = nullptr;
                const auto& type = types[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(types.size())))];
                ASSERT_TRUE(game.Spawner->TrySpawnMergeItem(item, type, 0, {}, tile->BoardPosition(), true));
                ++spawns;
            }
        }
        game.Frame();
        if (round % 20 == 0) {
            std::map<std::string, BoardPosition> firstOfType;
            for (const auto& entry : game.Registry->ActiveMergeItems()) {
                if (entry->IsLocked() || entry->Level() != 0) {
                    continue;
                }
                auto [found, isNew] = firstOfType.emplace(entry->TypeId().ItemId(), entry->BoardPosition());
                if (!isNew) {
                    game.Drag(entry->BoardPosition(), found->second, 2);
                    ++merges;
                    break;
                }
            }
        }
        std::vector<MergeItem*> leaving;
        for (const auto& entry : game.Registry->ActiveMergeItems()) {
            leaving.push_back(entry.Get());
        }
        for (MergeItem* item : leaving) {
            item->Destroy();
        }
        for (const auto& tile : game.Grid->Tiles()) {
            tile->Lock(false);
        }
        game.Frame();
        mostKept = std::max(mostKept, game.Spawner->PooledItemCount());
        ASSERT_LE(game.Spawner->PooledItemCount(), bound) << "round " << round;
        ASSERT_LE(storageItems(), bound) << "round " << round;
    }
    EXPECT_GT(spawns, 10000u);
    EXPECT_GT(merges, 10u);
    EXPECT_EQ(mostKept, bound) << "a full board's worth is kept, and no more";
    std::size_t live = storageItems();
    const Engine::Scene& scene = game.World->ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        live += scene.Root(i).GetComponentsInChildren<MergeItem>(true).size();
    }
    EXPECT_LE(live, game.Grid->Tiles().size() + bound) << "the items that left beyond the bound were freed";
    EXPECT_EQ(game.BoardMismatch(), "");
    EXPECT_EQ(Engine::Log::ErrorCount(), errors);
}

TEST(ItemPool, AnItemTemplateWithAClassThePoolCannotResetIsNotPooled) {
    // A designer's extra component on the item template: its items are built and freed as before.
    GameScene game;
    struct Glint : Engine::Component {};
    static const bool registered = (Engine::ComponentRegistry::Register<Glint>("TestGlint"), true);
    ASSERT_TRUE(registered);
    MergeItem& original = Engine::Instantiate(*game.Spawner->MergeItemOriginal(), nullptr);
    original.Owner().Child(2).AddComponent<Glint>();
    MergeItemPool pool;
    pool.UseTemplate(&original);
    EXPECT_NE(pool.WhyNotPooled().find("its TestGlint on 'MergeItem/" + original.Owner().Child(2).Name() +
                                       "' is not a class the item pool can reset"),
              std::string::npos)
        << pool.WhyNotPooled();
    MergeItem& copy = Engine::Instantiate(original, nullptr);
    copy.SetItemTemplate(&original);
    EXPECT_FALSE(pool.WillKeep(copy.Owner(), 100));

    // The template as it is keeps its copies.
    pool.UseTemplate(game.Spawner->MergeItemOriginal());
    EXPECT_EQ(pool.WhyNotPooled(), "");
    MergeItem& plain = Engine::Instantiate(*game.Spawner->MergeItemOriginal(), nullptr);
    plain.SetItemTemplate(game.Spawner->MergeItemOriginal());
    EXPECT_TRUE(pool.WillKeep(plain.Owner(), 100));
    EXPECT_FALSE(pool.WillKeep(plain.Owner(), 0)) << "a full pool takes no more";
    EXPECT_FALSE(pool.WillKeep(copy.Owner(), 100)) << "not a copy of this template";
}
