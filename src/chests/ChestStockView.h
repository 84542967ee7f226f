#pragma once

#include <cstdint>
#include <string>

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

class Chest;
class EnergyComponent;

/// What a chest holds, on the chest itself: its stock as a small number (`stockLabel`) and, while
/// it is empty, the wait for its next unit ("0:42", on `refillLabel`) with its lid dimmed
/// (`emptyTint` over the lid's own tint). Lies on the chest's object, beside its Chest.
///
/// The number follows the stock's change event, so a still chest needs no frame; an empty one
/// needs a frame only when the second shown changes. A chest without a stock label is an error
/// at load naming the field, and shows nothing (the chest itself works on).
class ChestStockView : public Engine::Component {
public:
    /// "M:SS" for a wait of `seconds`, rounded up to whole seconds so that it never reads 0:00
    /// before the unit comes.
    static std::string WaitText(double seconds);
    /// Seconds until the counter's next unit comes, exactly (0 when full).
    static double SecondsToNext(const EnergyComponent& counter);

    Engine::TextLabel* StockLabel() const { return stockLabel.Get(); }
    Engine::TextLabel* RefillLabel() const { return refillLabel.Get(); }
    Engine::Image* Lid() const { return lid.Get(); }
    Engine::Color EmptyTint() const { return emptyTint; }
    /// The texts shown now: the stock, and the wait while empty (else empty).
    std::string StockText() const;
    std::string RefillText() const;
    bool IsShowingEmpty() const { return shownEmpty; }

    bool WantsEveryFrame() const override { return true; }
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<ChestStockView>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;

private:
    EnergyComponent* Stock() const;
    void Refresh(bool force);

    Engine::Ref<Engine::TextLabel> stockLabel;
    Engine::Ref<Engine::TextLabel> refillLabel;
    /// What shows while the chest is empty (the wait and what it sits on); the label's own object
    /// when unset.
    Engine::Ref<Engine::SceneObject> refillObject;
    Engine::Ref<Engine::Image> lid;
    Engine::Color emptyTint{0.5f, 0.5f, 0.55f, 1.0f};

    Engine::Subscription stockChanged;
    /// The chest beside it, found once (a look-up every frame costs more than the rest).
    Engine::Ref<Chest> chest;
    Engine::Color lidTint{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t shownCount = -1;
    std::int64_t shownWait = -1;
    bool shownEmpty = false;
};
