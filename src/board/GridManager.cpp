/*
 * Lays out the board's tiles, checks a stored layout and looks tiles up by position. CreateGrid
 * clones rows and then tiles from the templates and fills `gridRows` and `tiles`; OnCreated runs
 * ValidateGrid over those same arrays. Layout, check and lookup share one index rule, row times
 * width plus column, so a change to it must be made in all three. Setting width or height resizes
 * nothing by itself: the arrays follow at the next CreateGrid.
 */
#include "board/GridManager.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/content/Registry.h"
#include "engine/content/Templates.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"

// Registers the fields CreateGrid reads (templates, parent, sizes) next to the two arrays it
// fills, and CreateGrid itself as an operation.
void GridManager::Describe(Engine::ClassBuilder<GridManager>& c) {
    c.Field("tileOriginal", &GridManager::tileOriginal)
        .Field("gridRowOriginal", &GridManager::gridRowOriginal)
        .Field("gridParent", &GridManager::gridParent)
        .Field("tiles", &GridManager::tiles)
        .Field("gridRows", &GridManager::gridRows)
        .Field("width", &GridManager::width)
        .Field("height", &GridManager::height)
        .Operation("CreateGrid", &GridManager::CreateGrid);
}

// Names the scene by its source path if it has one, else by its name, else by a fixed phrase, so a
// message never starts blank.
std::string GridManager::Where() const {
    const Engine::Scene& scene = Owner().OwnerScene();
    const std::string file = !scene.SourcePath().empty() ? "'" + scene.SourcePath() + "'"
                             : !scene.Name().empty()      ? "scene '" + scene.Name() + "'"
                                                          : std::string("an unnamed scene");
    return file + ", object '" + Owner().Path() + "', GridManager";
}

void GridManager::OnCreated() { ValidateGrid(); }

void GridManager::ValidateGrid() const {
    // Stays 0 for a size below 1, so a negative number is never cast to an unsigned one. Widening
    // width first makes the product a size_t rather than a 32-bit one.
    const std::size_t expectedTiles = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    if (width < 1 || height < 1) {
        throw Engine::ContentError(Where() + ": width and height must be at least 1 (found " +
                                   std::to_string(width) + " x " + std::to_string(height) + ")");
    }
    if (tiles.size() != expectedTiles) {
        throw Engine::ContentError(Where() + ": 'tiles' has " + std::to_string(tiles.size()) +
                                   " elements but width x height is " + std::to_string(width) + " x " +
                                   std::to_string(height) + " = " + std::to_string(expectedTiles));
    }
    // Height is known to be at least 1 here, so the cast keeps its value.
    if (gridRows.size() != static_cast<std::size_t>(height)) {
        throw Engine::ContentError(Where() + ": 'gridRows' has " + std::to_string(gridRows.size()) +
                                   " elements but height is " + std::to_string(height));
    }
    for (std::size_t i = 0; i < gridRows.size(); ++i) {
        if (!gridRows[i]) {
            throw Engine::ContentError(Where() + ": gridRows[" + std::to_string(i) + "] is missing");
        }
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const GridTile* tile = tiles[i].Get();
        // The inverse of the row-major index: with width 4, element 6 belongs at column 2, row 1.
        // The size check above has already ruled out dividing by zero.
        const BoardPosition expected(static_cast<std::int32_t>(i % width), static_cast<std::int32_t>(i / width));
        if (!tile) {
            throw Engine::ContentError(Where() + ": tiles[" + std::to_string(i) + "] (tile " + expected.ToString() +
                                       ") is missing");
        }
        // A tile stored in the wrong place would be returned for a position other than its own, so
        // the check compares both coordinates.
        if (!(tile->BoardPosition() == expected)) {
            throw Engine::ContentError(Where() + ": tiles[" + std::to_string(i) + "] ('" + tile->Owner().Name() +
                                       "') stores position " + tile->BoardPosition().ToString() +
                                       " but its place in the array is " + expected.ToString());
        }
    }
}

void GridManager::CreateGrid() {
    // Refuse before touching anything, so a bad size leaves the old grid in place.
    if (width < 1) {
        throw std::invalid_argument("GridManager.CreateGrid: width must be at least 1 (is " + std::to_string(width) + ")");
    }
    if (height < 1) {
        throw std::invalid_argument("GridManager.CreateGrid: height must be at least 1 (is " + std::to_string(height) +
                                    ")");
    }
    Engine::SceneObject* parent = gridParent.Get();
    GridTile* tileTemplate = tileOriginal.Get();
    GridRow* rowTemplate = gridRowOriginal.Get();
    if (!parent) {
        throw std::logic_error("GridManager.CreateGrid: gridParent is not set");
    }
    if (!tileTemplate) {
        throw std::logic_error("GridManager.CreateGrid: tileOriginal is not set");
    }
    if (!rowTemplate) {
        throw std::logic_error("GridManager.CreateGrid: gridRowOriginal is not set");
    }

    // 1. The old rows go with their tiles; hidden rows (the template) stay.
    const bool running = Owner().OwnerScene().MakesCalls();
    for (GridRow* row : parent->GetComponentsInChildren<GridRow>(false)) {
        if (running) {
            row->Owner().Destroy();
        } else {
            row->Owner().DestroyImmediate();
        }
    }

    // 2. The rows.
    gridRows.assign(static_cast<std::size_t>(height), {});
    for (std::int32_t i = 0; i < height; ++i) {
        GridRow& row = Engine::Instantiate(*rowTemplate, parent);
        // A clone of a hidden template has to be switched on. Being shown is also what lets the
        // next CreateGrid find this row and remove it.
        row.Owner().SetShown(true);
        row.Owner().SetName("Row(" + std::to_string(i) + ")");
        gridRows[static_cast<std::size_t>(i)].Reset(&row);
    }

    // 3.-5. Cell size and the start of the centred layout.
    const Engine::SceneObject* templateRect = tileTemplate->RectTransform();
    // The template's own rect decides the cell size; without one, the size of the tile's object is
    // used.
    const Engine::Vector2 size = templateRect ? templateRect->Size() : tileTemplate->Owner().Size();
    // Cell sizes are cut to whole units, so a width of 99.6 spaces the columns 99 apart.
    const auto w = static_cast<std::int32_t>(size.X);
    const auto h = static_cast<std::int32_t>(size.Y);
    const auto halfW = static_cast<std::int32_t>(std::floor(static_cast<float>(width) * 0.5f));
    const auto halfH = static_cast<std::int32_t>(std::floor(static_cast<float>(height) * 0.5f));
    // An even count has no middle tile, so the layout shifts by half a cell to stay centred; an
    // odd count puts its middle tile on 0.
    const float offX = width % 2 == 0 ? static_cast<float>(w) * 0.5f : 0.0f;
    const float offY = height % 2 == 0 ? static_cast<float>(h) * 0.5f : 0.0f;
    // With cells 100 wide, width 4 starts at 50 - 200 = -150 and runs -150, -50, 50, 150; width 5
    // starts at -200 and ends at 200.
    const float startX = offX + static_cast<float>(-(w * halfW));
    // The signs are reversed because row 0 is the top one: height 4 with cells 100 high starts at
    // 200 - 50 = 150 and goes down to -150.
    const float startY = static_cast<float>(halfH * h) - offY;

    // 6.-7. The tiles, row by row.
    tiles.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), {});
    for (std::int32_t y = 0; y < height; ++y) {
        Engine::SceneObject* tileParent = gridRows[static_cast<std::size_t>(y)]->TileParent();
        // A row without a tile parent holds its tiles directly.
        if (!tileParent) {
            tileParent = &gridRows[static_cast<std::size_t>(y)]->Owner();
        }
        for (std::int32_t x = 0; x < width; ++x) {
            GridTile& tile = Engine::Instantiate(*tileTemplate, tileParent);
            // Each tile carries its row's vertical offset itself; the rows are not positioned
            // here, so the tile parents need a common origin for the rows to line up.
            tile.Owner().SetLocalPosition(
                {startX + static_cast<float>(x * w), startY - static_cast<float>(y * h), 0.0f});
            tile.Owner().SetShown(true);
            tiles[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)].Reset(&tile);
            // ValidateGrid later compares this stored position with the tile's place in the array.
            tile.BoardPosition().SetPosition(x, y);
            tile.Owner().SetName("GridTile(" + std::to_string(x) + "," + std::to_string(y) + ")");
        }
    }
}

// Tests against width and height, not against the length of `tiles`.
bool GridManager::Contains(const BoardPosition& position) const {
    return position.XCoord() >= 0 && position.XCoord() < width && position.YCoord() >= 0 &&
           position.YCoord() < height;
}

GridTile* GridManager::GetGridTile(const BoardPosition& position) const {
    // Without this check a column past the edge would wrap into the next row: on a board 4 wide,
    // (4,0) gives index 4, which is tile (0,1).
    if (!Contains(position)) {
        throw std::out_of_range("No tile at " + position.ToString() + ": the board is " + std::to_string(width) +
                                " x " + std::to_string(height));
    }
    const std::size_t index = static_cast<std::size_t>(position.YCoord()) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(position.XCoord());
    // The position can be within width and height and still have no tile, when the sizes were set
    // after the last layout or a reference is empty.
    if (index >= tiles.size() || !tiles[index]) {
        throw std::out_of_range("No tile at " + position.ToString() + ": the grid holds " +
                                std::to_string(tiles.size()) + " tiles");
    }
    return tiles[index].Get();
}

// Throws std::out_of_range off the board, as GetGridTile does.
Engine::Vector3 GridManager::GetWorldPosition(const BoardPosition& position) const {
    return GetGridTile(position)->Owner().WorldPosition();
}

bool GridManager::IsBoardFull() const {
    for (const auto& tile : tiles) {
        // A missing tile is passed over and so never counts as room.
        if (tile && tile->CanHoldItem()) {
            return false;
        }
    }
    return true;
}
