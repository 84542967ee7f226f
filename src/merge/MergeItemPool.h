#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class MergeItem;
class MergeItemVariant;

/// The merge items that left the board, kept under a hidden holder to be used again, so a spawn
/// builds no objects. An item comes back exactly as a fresh copy of the item template is before it
/// is typed: its object's transform, name and shown flag, its canvas group, image and mover, the
/// item itself (no type of its own, unlocked, its relay the only listener), every variant hidden
/// or shown as in the template with no level set, and the level objects' shown flags. Its identity
/// is renewed by the engine before it arrives, so nothing held from its last life reaches it.
///
/// Only templates made of classes whose state the pool knows how to put back are pooled (the
/// item's own classes, canvas groups, images, particle emitters: a hidden emitter keeps no burst);
/// items of any other template are built and freed as before.
class MergeItemPool {
public:
    /// The template the kept items are copies of. A different one drops what is kept.
    void UseTemplate(MergeItem* original);
    /// Empty when items of the template in use can be pooled; otherwise why not.
    const std::string& WhyNotPooled() const { return whyNot; }

    /// An item of the template in use, with room for it under `bound` kept items.
    bool WillKeep(const Engine::SceneObject& object, std::size_t bound) const;
    /// Puts the item away under `holder`, reset to the template.
    void Keep(Engine::SceneObject& object, Engine::SceneObject& holder);
    /// The item kept last, or none; still counting as destroyed until it returns to play.
    MergeItem* Take();
    /// Items kept now.
    std::size_t Count() const;
    /// Frees every kept item (at the end of the frame).
    void Clear();

private:
    void Reset(MergeItem& item) const;

    Engine::Ref<MergeItem> original;
    std::vector<Engine::Ref<MergeItemVariant>> originalVariants;
    std::string whyNot = "no item template";
    std::vector<Engine::Ref<MergeItem>> kept;
};
