#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Zelk/Serialization/ReflectionJsonFwd.h"
#include "progress/GameParts.h"

class MergeItemVariantDataAsset;

// The board and its items as the game's parts see them (GameParts): the save's "board", the state
// dump's "board" and "registry", and `validate`'s checks of the item types and the item template.

/// One merge item on the board: its type id, 0-based level, tile and lock.
struct SavedItem {
    std::string type;
    std::int32_t level = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool locked = false;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedItem>& c);
};

/// The board's size (checked against the scene's) and its items, oldest first: the registry's
/// order, which decides which items a mission takes.
struct SavedBoard {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<SavedItem> items;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedBoard>& c);
};

/// The item types of a resources folder as `validate` loaded it.
struct ContentItemTypes {
    /// The types that loaded, by id: the first asset of each id.
    std::map<std::string, const MergeItemVariantDataAsset*> Loaded;
    /// The ids the item type files declare, loaded or not: a type whose file is faulty is not
    /// unknown, only faulty.
    std::set<std::string> Declared;

    bool Known(const std::string& id) const { return Loaded.count(id) || Declared.count(id); }
};
ContentItemTypes ItemTypesOf(const ContentView& content);

GamePart BoardPart();
