#pragma once

#include <cstdint>
#include <vector>

#include "board/BoardPosition.h"
#include "board/GridRow.h"
#include "board/GridTile.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

/// The board's grid of tiles. CreateGrid lays it out while the scene is authored (rows under
/// gridParent, tiles centred on the row origin, row-major in `tiles`); the game only reads it.
///
/// When created in the game it checks the stored grid against width and height and throws
/// Engine::ContentError naming the scene, the object and the fault.
class GridManager : public Engine::Component {
public:
    /// Lays out the grid anew: removes the shown rows under gridParent (and their tiles), then
    /// makes `height` rows and `width` x `height` tiles from the templates. An authoring
    /// operation. Throws std::invalid_argument naming the field for a width or height below 1,
    /// and std::logic_error for a missing template or parent; the grid is left as it was then.
    void CreateGrid();

    /// The tile at the position; throws std::out_of_range naming the position when it lies off
    /// the board (another row's tile is never returned).
    GridTile* GetGridTile(const BoardPosition& position) const;
    /// Where an item placed on that tile goes: the tile's world position.
    Engine::Vector3 GetWorldPosition(const BoardPosition& position) const;
    /// No tile can hold an item (an empty grid counts as full).
    bool IsBoardFull() const;
    /// The position lies on the board.
    bool Contains(const BoardPosition& position) const;

    /// Parent of the rows, and of items while they travel to a tile.
    Engine::SceneObject* GridParent() const { return gridParent.Get(); }
    /// Row-major: the tile at column x and row y is element y x Width() + x.
    const std::vector<Engine::Ref<GridTile>>& Tiles() const { return tiles; }
    std::int32_t TotalRows() const { return static_cast<std::int32_t>(gridRows.size()); }
    const std::vector<Engine::Ref<GridRow>>& GridRows() const { return gridRows; }
    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }
    void SetWidth(std::int32_t value) { width = value; }
    void SetHeight(std::int32_t value) { height = value; }

    /// Throws Engine::ContentError when the stored grid does not match width and height: a tile
    /// array of another length, a row list of another length, a missing tile or row, or a tile
    /// whose stored position is not its place in the array.
    void ValidateGrid() const;

    static void Describe(Engine::ClassBuilder<GridManager>& c);

protected:
    void OnCreated() override;

private:
    /// The scene file and object, for messages.
    std::string Where() const;

    Engine::Ref<GridTile> tileOriginal;
    Engine::Ref<GridRow> gridRowOriginal;
    Engine::Ref<Engine::SceneObject> gridParent;
    std::vector<Engine::Ref<GridTile>> tiles;
    std::vector<Engine::Ref<GridRow>> gridRows;
    std::int32_t width = 1;
    std::int32_t height = 1;
};
