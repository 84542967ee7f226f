/*
 * Keeps merge items for reuse by putting a spent copy back into the state of its template instead
 * of rebuilding it. UseTemplate decides whether the template's object tree can be reset, WillKeep
 * compares one object with that template, and Keep moves it under the holder, resets it and stores
 * it until Take hands it out. Keep and Reset do not repeat those checks, so Keep needs a true
 * answer from WillKeep first. Components, variants and level objects are paired with the
 * template's by index.
 */
#include "merge/MergeItemPool.h"

#include <algorithm>
#include <typeindex>
#include <typeinfo>

#include "board/MoveToTarget.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemVariant.h"
#include "merge/MergeItemVariantLevel.h"

namespace {

/// The classes whose state a reset puts back (or that keep none a game changes).
bool KnownClass(const Engine::Component& component) {
    // The match is on the exact runtime class: a class derived from one of these counts as
    // unknown, since it may hold state that Reset does not restore. A class added here needs its
    // changeable state handled in Reset too.
    static const std::type_index known[] = {
        typeid(MergeItem),          typeid(MergeItemVariant), typeid(MergeItemVariantLevel), typeid(MoveToTarget),
        typeid(Engine::CanvasGroup), typeid(Engine::Image),    typeid(Engine::ParticleEmitter),
    };
    return std::find(std::begin(known), std::end(known), std::type_index(typeid(component))) != std::end(known);
}

/// Why items of the tree cannot be pooled, or empty.
std::string UnknownClassIn(const Engine::SceneObject& object) {
    // Searches the object's own components, then its children depth first, and stops at the first
    // unknown class, so the reason names one component even if there are several.
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Engine::Component& component = object.ComponentAt(i);
        if (!KnownClass(component)) {
            return "its " + component.ClassName() + " on '" + object.Path() + "' is not a class the item pool can reset";
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        if (std::string why = UnknownClassIn(object.Child(i)); !why.empty()) {
            return why;
        }
    }
    return {};
}

void SetShownSelf(Engine::SceneObject& object, bool shown) {
    if (object.IsShownSelf() != shown) {
        object.SetShown(shown);
    }
}

}  // namespace

void MergeItemPool::UseTemplate(MergeItem* newOriginal) {
    // The same template again keeps the stored items. Null is the exception: it also equals a
    // reference whose template is gone, and items still kept from that template must then be
    // dropped.
    if (newOriginal == original.Get() && (newOriginal != nullptr || kept.empty())) {
        return;
    }
    Clear();
    original.Reset(newOriginal);
    originalVariants.clear();
    if (!newOriginal) {
        whyNot = "no item template";
        return;
    }
    whyNot = UnknownClassIn(newOriginal->Owner());
    // Held in the order MergeItemVariants gives, because WillKeep and Reset match a copy's
    // variants to these by position.
    for (MergeItemVariant* variant : newOriginal->MergeItemVariants()) {
        originalVariants.emplace_back(variant);
    }
}

bool MergeItemPool::WillKeep(const Engine::SceneObject& object, std::size_t bound) const {
    const MergeItem* from = original.Get();
    // Count is taken before the object is added, so a bound of 3 accepts an item while 0 to 2 are
    // kept, and a bound of 0 accepts none.
    if (!from || !whyNot.empty() || Count() >= bound) {
        return false;
    }
    // A copy of the template in use, still shaped as it: the reset goes by that shape.
    const Engine::SceneObject& shape = from->Owner();
    // Reset walks both component lists with one index, so a component added or removed during play
    // rules the object out.
    if (object.ComponentCount() != shape.ComponentCount() || object.ChildCount() != shape.ChildCount()) {
        return false;
    }
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        // Named first: clang warns of a call inside typeid (it is evaluated there).
        const Engine::Component& component = object.ComponentAt(i);
        const Engine::Component& shaped = shape.ComponentAt(i);
        if (typeid(component) != typeid(shaped)) {
            return false;
        }
    }
    const MergeItem* item = object.GetComponent<MergeItem>();
    if (!item || item->ItemTemplate() != from) {
        return false;
    }
    const auto& variants = item->MergeItemVariants();
    if (variants.size() != originalVariants.size()) {
        return false;
    }
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const MergeItemVariant* model = originalVariants[i].Get();
        // Reset pairs level objects by index as well, so a variant that gained or lost a child
        // cannot be restored.
        if (!model || variants[i]->Owner().ChildCount() != model->Owner().ChildCount()) {
            return false;
        }
    }
    return true;
}

void MergeItemPool::Keep(Engine::SceneObject& object, Engine::SceneObject& holder) {
    // Used without a null check: WillKeep has already found a MergeItem on this object.
    MergeItem* item = object.GetComponent<MergeItem>();
    // Hidden first: what the reset changes below makes no component calls.
    object.SetParent(&holder, false);
    Reset(*item);
    // Entries whose item has since been destroyed are dropped here, so they do not pile up in the
    // list.
    std::erase_if(kept, [](const Engine::Ref<MergeItem>& entry) { return !entry; });
    kept.emplace_back(item);
}

void MergeItemPool::Reset(MergeItem& item) const {
    const MergeItem& from = *original;
    Engine::SceneObject& object = item.Owner();
    const Engine::SceneObject& model = from.Owner();
    object.SetLocalPosition(model.LocalPosition());
    object.SetLocalRotation(model.LocalRotation());
    object.SetLocalScale(model.LocalScale());
    object.SetSize(model.Size());
    if (object.Name() != model.Name()) {
        object.SetName(model.Name());
    }
    SetShownSelf(object, model.IsShownSelf());

    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Engine::Component& component = object.ComponentAt(i);
        const Engine::Component& counterpart = model.ComponentAt(i);
        // The same classes in the same places as in the template (WillKeep saw to it).
        switch (component.Kind()) {
            // The kind is read from the copy alone, yet both casts hold, because the counterpart
            // at the same index is of the same class.
            case Engine::ComponentKind::CanvasGroup: {
                auto& group = static_cast<Engine::CanvasGroup&>(component);
                const auto& groupFrom = static_cast<const Engine::CanvasGroup&>(counterpart);
                group.SetAlpha(groupFrom.Alpha());
                group.SetInteractable(groupFrom.Interactable());
                group.SetBlocksPointer(groupFrom.BlocksPointer());
                break;
            }
            case Engine::ComponentKind::Image: {
                auto& image = static_cast<Engine::Image&>(component);
                const auto& imageFrom = static_cast<const Engine::Image&>(counterpart);
                if (image.Sprite() != imageFrom.Sprite()) {
                    image.SetSprite(imageFrom.Sprite());
                }
                image.SetTint(imageFrom.Tint());
                image.SetTakesPointerHits(imageFrom.TakesPointerHits());
                break;
            }
            default:
                // Ends a move left over from the item's last use, so it does not carry on into the
                // next one.
                if (auto* mover = dynamic_cast<MoveToTarget*>(&component)) {
                    mover->Stop();
                }
                break;
        }
        if (component.Enabled() != counterpart.Enabled()) {
            component.SetEnabled(counterpart.Enabled());
        }
    }
    // Done before the variants are read below, since this call renews the item's cached variant
    // list.
    item.ResetToOriginal(from);

    // Only the variants a spawn typed differ from the template: their own flag and their level
    // objects' flags go back to the template's.
    const auto& variants = item.MergeItemVariants();
    for (std::size_t i = 0; i < variants.size() && i < originalVariants.size(); ++i) {
        MergeItemVariant& variant = *variants[i];
        const MergeItemVariant& variantFrom = *originalVariants[i];
        // A typed variant differs here: one shown at level 2 against the template's -1 gets its
        // children's shown flags copied back and then forgets its level. A variant that was never
        // given a level skips the walk over its children.
        if (variant.CurrentLevel() != variantFrom.CurrentLevel()) {
            Engine::SceneObject& levels = variant.Owner();
            const Engine::SceneObject& levelsFrom = variantFrom.Owner();
            for (std::size_t k = 0; k < levels.ChildCount() && k < levelsFrom.ChildCount(); ++k) {
                SetShownSelf(levels.Child(k), levelsFrom.Child(k).IsShownSelf());
            }
            variant.ForgetLevel();
        }
        // Outside the level check, because giving an item its type also hides the variants of
        // other types, whose level does not change.
        SetShownSelf(variant.Owner(), variantFrom.Owner().IsShownSelf());
    }
}

MergeItem* MergeItemPool::Take() {
    // Takes from the back, which needs no shifting, and discards entries whose item was destroyed
    // while it was kept.
    while (!kept.empty()) {
        MergeItem* item = kept.back().Get();
        kept.pop_back();
        if (item) {
            return item;
        }
    }
    return nullptr;
}

std::size_t MergeItemPool::Count() const {
    // Counts live references, not the list's size, so items destroyed while kept take up no room
    // under the bound.
    return static_cast<std::size_t>(
        std::count_if(kept.begin(), kept.end(), [](const Engine::Ref<MergeItem>& entry) { return bool(entry); }));
}

void MergeItemPool::Clear() {
    for (const auto& entry : kept) {
        if (MergeItem* item = entry.Get()) {
            // The objects sit under the holder, so forgetting the references alone would leave
            // them there.
            item->Owner().Destroy();
        }
    }
    kept.clear();
}
