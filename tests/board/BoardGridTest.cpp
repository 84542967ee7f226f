/*
 * Checks how a GridManager lays out its rows and tiles, finds tiles by board position, validates a
 * stored grid, and how single tiles track the item on them. The layout, lookup and validation
 * tests mostly use GridOnly, a bare world in which CreateGrid clones a tile and a row template.
 * The item row, occupancy and selection tests use GameBoard and keep a GameContent alive beside
 * it. Throughout, the tile array runs row by row, so tile (x,y) sits at index y * width + x, and
 * validation compares each tile's stored position with that place.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "board/GameTestSupport.h"
#include "common/Fields.h"
#include "common/TestSupport.h"
#include "engine/content/SceneFile.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "game/GameRegistration.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

/// A world with just the templates and a grid manager, laid out by CreateGrid.
struct GridOnly {
    // Builds the templates first, then the manager, and lays out before showing the parent. The
    // parent stays hidden while the manager is added and its fields are filled, so the grid is
    // complete by the time it is shown.
    explicit GridOnly(int width, int height, Engine::Vector2 cell = {100.0f, 100.0f}) {
        RegisterGameClasses();
        Engine::SceneObject& templates = World.CreateObject("Templates");
        templates.SetShown(false);
        Engine::SceneObject& tileObject = World.CreateObject("TileTemplate", &templates);
        // The cell size enters the fixture only through the template's size, so the spacing the
        // layout tests measure is taken from here.
        tileObject.SetSize(cell);
        TileTemplate = tileObject.AddComponent<GridTile>();
        TestSupport::SetField(*TileTemplate, "rectTransform", &tileObject);
        Parent = &World.CreateObject("Grid");
        Parent->SetShown(false);
        // A hidden row template under the grid parent itself must survive a new layout.
        Engine::SceneObject& rowObject = World.CreateObject("RowTemplate", Parent);
        rowObject.SetShown(false);
        RowTemplate = rowObject.AddComponent<GridRow>();
        TestSupport::SetField(*RowTemplate, "tileParent", &World.CreateObject("Tiles", &rowObject));
        Grid = Parent->AddComponent<GridManager>();
        TestSupport::SetFields(*Grid, "tileOriginal", TileTemplate, "gridRowOriginal", RowTemplate, "gridParent",
                               Parent, "width", width, "height", height);
        Grid->CreateGrid();
        Parent->SetShown(true);
    }

    // Counts direct children of the grid parent that are shown by their own flag and not waiting
    // for destruction. That leaves out the hidden row template, and also old rows that a new
    // layout has discarded but the world has not yet removed.
    int RowObjects() const {
        int rows = 0;
        for (std::size_t i = 0; i < Parent->ChildCount(); ++i) {
            if (Parent->Child(i).IsShownSelf() && !Parent->Child(i).IsPendingDestroy()) {
                ++rows;
            }
        }
        return rows;
    }

    // The pointers below refer to objects created in this world, so they are good only as long as
    // the fixture lives.
    Engine::World World;
    Engine::SceneObject* Parent = nullptr;
    GridTile* TileTemplate = nullptr;
    GridRow* RowTemplate = nullptr;
    GridManager* Grid = nullptr;
};

using Tiles = std::vector<Engine::Ref<GridTile>>;

/// Changes the stored tiles as an edited scene file would.
template <class Edit>
void EditTiles(GridManager& grid, Edit edit) {
    // Edits a copy and writes the whole array back through the field, so the manager's own layout
    // code never runs and the other fields keep their old values.
    Tiles tiles = TestSupport::FieldOf<Tiles>(grid, "tiles");
    edit(tiles);
    TestSupport::SetField(grid, "tiles", tiles);
}

}  // namespace

// The middle of the grid lies at the origin: the first column is at -(5 - 1) / 2 * 100 = -200 and
// the top row at (7 - 1) / 2 * 100 = 300. X grows with the column, while Y falls as the row number
// rises.
TEST(GridLayout, FiveByFiveHundredsIsCentredOnTheRowOrigin) {
    GridOnly board(5, 7);
    const auto& tiles = board.Grid->Tiles();
    ASSERT_EQ(tiles.size(), 35u);
    ASSERT_EQ(board.Grid->TotalRows(), 7);

    const GridTile& first = *tiles[0];
    EXPECT_EQ(first.Owner().LocalPosition(), (Engine::Vector3{-200.0f, 300.0f, 0.0f}));
    // Row 6 times width 5 plus column 4 gives index 34, the last of 35.
    const GridTile& last = *tiles[6 * 5 + 4];
    EXPECT_EQ(last.Owner().LocalPosition(), (Engine::Vector3{200.0f, -300.0f, 0.0f}));
    EXPECT_EQ(last.BoardPosition().XCoord(), 4);
    EXPECT_EQ(last.BoardPosition().YCoord(), 6);
    EXPECT_EQ(last.Owner().Name(), "GridTile(4,6)");
    EXPECT_EQ(&last, board.Grid->GetGridTile(BoardPosition(4, 6)));

    const float columns[] = {-200, -100, 0, 100, 200};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(tiles[static_cast<std::size_t>(x)]->Owner().LocalPosition().X, columns[x]);
    }
    for (int y = 0; y < 7; ++y) {
        const auto& row = *board.Grid->GridRows()[static_cast<std::size_t>(y)];
        EXPECT_EQ(row.Owner().Name(), "Row(" + std::to_string(y) + ")");
        EXPECT_TRUE(row.Owner().IsShown());
        EXPECT_EQ(tiles[static_cast<std::size_t>(y) * 5]->Owner().Parent(), row.TileParent());
        // The vertical offset is held in the tile's own local position, so row 2 gives 300 - 200 =
        // 100 here.
        EXPECT_EQ(tiles[static_cast<std::size_t>(y) * 5]->Owner().LocalPosition().Y, 300.0f - 100.0f * y);
    }
}

// With 4 columns the first lies 1.5 cells left of the centre, at -150, and no column falls on 0.
// The 2 rows lie half a cell above and below, at 50 and -50; index 4 is the first tile of the
// second row.
TEST(GridLayout, AnEvenCountOfColumnsLiesOnHalfCells) {
    GridOnly board(4, 2);
    const float columns[] = {-150, -50, 50, 150};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(board.Grid->Tiles()[static_cast<std::size_t>(x)]->Owner().LocalPosition().X, columns[x]);
    }
    EXPECT_EQ(board.Grid->Tiles()[0]->Owner().LocalPosition().Y, 50.0f);
    EXPECT_EQ(board.Grid->Tiles()[4]->Owner().LocalPosition().Y, -50.0f);
}

// A cell of 100.7 by 99.9 is laid out as 100 by 99. The height is the telling value: rounding
// would give 100, whereas dropping the fraction gives 99.
TEST(GridLayout, FractionalCellSizesAreTruncated) {
    GridOnly board(3, 3, {100.7f, 99.9f});
    EXPECT_EQ(board.Grid->GetGridTile(BoardPosition(0, 0))->Owner().LocalPosition(),
              (Engine::Vector3{-100.0f, 99.0f, 0.0f}));
    EXPECT_EQ(board.Grid->GetGridTile(BoardPosition(2, 2))->Owner().LocalPosition(),
              (Engine::Vector3{100.0f, -99.0f, 0.0f}));
}

// Going from 3 x 2 to 2 x 3 keeps the tile total at 6, so the row count of 3 is what proves the
// new shape was used. Leftover tiles from the first layout would raise the total to 12.
TEST(GridLayout, LayingOutTwiceLeavesOneGridAndTheTemplates) {
    GridOnly board(3, 2);
    board.Grid->SetWidth(2);
    board.Grid->SetHeight(3);
    board.Grid->CreateGrid();
    board.World.Step(1.0f / 60.0f);  // deferred destruction while the game runs
    EXPECT_EQ(board.RowObjects(), 3);
    EXPECT_EQ(board.Grid->Tiles().size(), 6u);
    EXPECT_EQ(board.Parent->GetComponentsInChildren<GridTile>(true).size(), 6u);
    ASSERT_NE(board.RowTemplate, nullptr);
    EXPECT_FALSE(board.RowTemplate->Owner().IsShownSelf());
    // New tiles must go into the cloned rows; one left under the template would be copied into
    // each row of a later layout.
    EXPECT_EQ(board.RowTemplate->TileParent()->ChildCount(), 0u);
}

// Here the objects live in a plain Scene, with no World stepping it. The counts are taken straight
// after the second CreateGrid, so the old rows must be gone when that call returns instead of at a
// later step.
TEST(GridLayout, LayingOutWhileAuthoringReplacesTheGridAtOnce) {
    RegisterGameClasses();
    Engine::Scene scene("authoring");
    Engine::SceneObject& tileObject = scene.CreateObject("TileTemplate");
    tileObject.SetShown(false);
    auto* tile = tileObject.AddComponent<GridTile>();
    Engine::SceneObject& parent = scene.CreateObject("Grid");
    Engine::SceneObject& rowObject = scene.CreateObject("RowTemplate", &parent);
    rowObject.SetShown(false);
    auto* row = rowObject.AddComponent<GridRow>();
    auto* grid = parent.AddComponent<GridManager>();
    TestSupport::SetFields(*grid, "tileOriginal", tile, "gridRowOriginal", row, "gridParent", &parent, "width", 2,
                           "height", 2);
    grid->CreateGrid();
    grid->CreateGrid();
    EXPECT_EQ(parent.ChildCount(), 3u);  // the template and two rows
    // The tile template is outside the grid parent and so not counted: 2 x 2 gives 4, and a
    // surviving first layout would make it 8.
    EXPECT_EQ(parent.GetComponentsInChildren<GridTile>(true).size(), 4u);
    EXPECT_NO_THROW(grid->ValidateGrid());
}

// The size is checked before the old grid is touched. After each refused call the 2 x 2 layout
// still has its 4 tiles and 2 rows, even though width and height already hold the refused values.
TEST(GridLayout, RefusesASizeBelowOneNamingTheFieldAndKeepsTheGrid) {
    GridOnly board(2, 2);
    struct Case {
        int Width;
        int Height;
        const char* Field;
    };
    // Each case has just one bad side, so the field named in the message can be only that one.
    for (const Case& c : {Case{0, 3, "width"}, Case{-1, 3, "width"}, Case{3, 0, "height"}, Case{2, -5, "height"}}) {
        board.Grid->SetWidth(c.Width);
        board.Grid->SetHeight(c.Height);
        try {
            board.Grid->CreateGrid();
            FAIL() << c.Width << " x " << c.Height << " was laid out";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.Field), std::string::npos) << error.what();
        }
        EXPECT_EQ(board.Grid->Tiles().size(), 4u);
        EXPECT_EQ(board.RowObjects(), 2);
    }
}

// Both lookups must check the coordinates themselves, not just the resulting index. On this 3 x 2
// board (3,0) works out to index 3, which is a real tile, (0,1), so an index check alone would
// return the wrong tile.
TEST(GridLookup, PositionsOffTheBoardFailNamingThePosition) {
    GridOnly board(3, 2);
    for (const BoardPosition& position : {BoardPosition(3, 0), BoardPosition(-1, 0), BoardPosition(0, 2),
                                          BoardPosition(0, -1), BoardPosition(5, 5)}) {
        try {
            board.Grid->GetGridTile(position);
            FAIL() << position.ToString() << " gave a tile";
        } catch (const std::out_of_range& error) {
            EXPECT_NE(std::string(error.what()).find(position.ToString()), std::string::npos) << error.what();
        }
        EXPECT_THROW(board.Grid->GetWorldPosition(position), std::out_of_range);
    }
}

// Moving the parent must move the answers with it. Tile (0,0) has the local position (-100,100),
// which added to (540,900) gives (440,1000); tile (2,1) has (100,0) and gives (640,900).
TEST(GridLookup, WorldPositionIsTheTilesWorldPosition) {
    GridOnly board(3, 3);
    board.Parent->SetLocalPosition({540.0f, 900.0f, 0.0f});
    EXPECT_EQ(board.Grid->GetWorldPosition(BoardPosition(0, 0)), (Engine::Vector3{440.0f, 1000.0f, 0.0f}));
    EXPECT_EQ(board.Grid->GetWorldPosition(BoardPosition(2, 1)), (Engine::Vector3{640.0f, 900.0f, 0.0f}));
}

// With no tile there is no free one either, so a caller looking for room is told there is none
// instead of getting an error.
TEST(GridLookup, AGridWithoutTilesCountsAsFull) {
    RegisterGameClasses();
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("Grid");
    object.SetShown(false);
    EXPECT_TRUE(object.AddComponent<GridManager>()->IsBoardFull());
}

// Each case starts from a fresh 3 x 3 grid that passes validation, then spoils one thing. The
// failure can therefore come only from that change, and the message must name the array and what
// is wrong with it.
TEST(GridValidation, AStoredGridThatDoesNotMatchItsSizeIsAContentError) {
    struct Case {
        const char* Name;
        void (*Spoil)(GridManager&);
        const char* Expected;
    };
    // In a 3 x 3 grid, index 1 belongs to (1,0) and index 3 to (0,1). After the swap, index 1
    // holds the tile storing (0,1), the first mismatch met. Index 4 is 1 * 3 + 1, so the emptied
    // reference is reported as tile (1,1).
    const Case cases[] = {
        {"wider", [](GridManager& g) { g.SetWidth(4); }, "'tiles' has 9 elements but width x height is 4 x 3"},
        {"one tile short", [](GridManager& g) { EditTiles(g, [](Tiles& t) { t.pop_back(); }); }, "'tiles' has 8 elements"},
        {"one row short",
         [](GridManager& g) {
             auto rows = TestSupport::FieldOf<std::vector<Engine::Ref<GridRow>>>(g, "gridRows");
             rows.pop_back();
             TestSupport::SetField(g, "gridRows", rows);
         },
         "'gridRows' has 2 elements"},
        {"swapped tiles", [](GridManager& g) { EditTiles(g, [](Tiles& t) { std::swap(t[1], t[3]); }); },
         "tiles[1] ('GridTile(0,1)') stores position (0,1) but its place in the array is (1,0)"},
        {"missing tile", [](GridManager& g) { EditTiles(g, [](Tiles& t) { t[4].Reset(); }); },
         "tiles[4] (tile (1,1)) is missing"},
    };
    for (const Case& c : cases) {
        GridOnly board(3, 3);
        EXPECT_NO_THROW(board.Grid->ValidateGrid());
        c.Spoil(*board.Grid);
        try {
            board.Grid->ValidateGrid();
            FAIL() << c.Name << " passed";
        } catch (const Engine::ContentError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Expected), std::string::npos) << c.Name << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find("Grid"), std::string::npos) << error.what();
        }
    }
}

// Runs the same checks through a scene file on disk, so a bad grid is caught on the way into the
// world without the test calling ValidateGrid.
TEST(GridValidation, ASceneFileWhoseTilesDoNotMatchIsReportedWhenLoaded) {
    GameContent content;
    // Writes a one-board scene as JSON. Ids must not clash: the board uses 1 and 2, rows take
    // pairs from 50, and tiles take pairs from 100, which leaves room for 25 rows. Width and
    // height are written as given while tileCount is separate, so the two can disagree.
    auto sceneText = [](int width, int height, int tileCount, int wrongTile) {
        std::string tiles;
        std::string refs;
        int id = 100;
        for (int i = 0; i < tileCount; ++i) {
            const int x = i % width;
            const int y = i / width;
            // Only the tile at index wrongTile gets a column one too high; -1 matches no index and
            // leaves the positions right.
            const int stored = i == wrongTile ? x + 1 : x;
            tiles += std::string(i ? "," : "") + "{\"id\": " + std::to_string(id) + ", \"name\": \"T" +
                     std::to_string(i) + "\", \"components\": [{\"id\": " + std::to_string(id + 1) +
                     ", \"class\": \"GridTile\", \"fields\": {\"cachedBoardPosition\": {\"xCoord\": " +
                     std::to_string(stored) + ", \"yCoord\": " + std::to_string(y) + "}}}]}";
            // References give the component's id, which is one above that of the object holding
            // it.
            refs += std::string(i ? "," : "") + "{\"component\": " + std::to_string(id + 1) + "}";
            id += 2;
        }
        std::string rows;
        std::string rowRefs;
        for (int y = 0; y < height; ++y) {
            rows += std::string(y ? "," : "") + "{\"id\": " + std::to_string(50 + 2 * y) + ", \"name\": \"Row(" +
                    std::to_string(y) + ")\", \"components\": [{\"id\": " + std::to_string(51 + 2 * y) +
                    ", \"class\": \"GridRow\"}]}";
            rowRefs += std::string(y ? "," : "") + "{\"component\": " + std::to_string(51 + 2 * y) + "}";
        }
        // Rows and tiles are written as siblings under the board, so only the two arrays tie them
        // to the grid. The comma between them is unconditional, so the JSON is well formed only
        // with at least one row and one tile.
        return "{\"objects\": [{\"id\": 1, \"name\": \"Board\", \"components\": [{\"id\": 2, \"class\": "
               "\"GridManager\", \"fields\": {\"width\": " + std::to_string(width) + ", \"height\": " +
               std::to_string(height) + ", \"tiles\": [" + refs + "], \"gridRows\": [" + rowRefs +
               "]}}], \"children\": [" + rows + "," + tiles + "]}]}";
    };
    struct Case {
        int Width, Height, TileCount, WrongTile;
        const char* Expected;
    };
    // A null expectation marks the grid that must load. In the last case tile 2 of a board two
    // wide belongs at (0,1) but stores column 0 + 1, hence (1,1).
    const Case cases[] = {
        {2, 2, 4, -1, nullptr},
        {2, 2, 3, -1, "'tiles' has 3 elements but width x height is 2 x 2"},
        {3, 2, 4, -1, "'tiles' has 4 elements but width x height is 3 x 2"},
        {2, 2, 4, 2, "tiles[2] ('T2') stores position (1,1) but its place in the array is (0,1)"},
    };
    for (const Case& c : cases) {
        const auto file =
            content.Write("scenes/Bad.scene.json", sceneText(c.Width, c.Height, c.TileCount, c.WrongTile));
        Engine::World world;
        TestSupport::LogCapture log;
        std::string error;
        try {
            // Loading and adopting share one try block, so the test accepts the error from either
            // step.
            world.AdoptScene(Engine::SceneFile::Load(file, "Bad"), Engine::LoadSceneMode::Single);
        } catch (const Engine::ContentError& thrown) {
            error = thrown.what();
        }
        if (!c.Expected) {
            // The sound scene shows that the generated text itself loads, so the failures in the
            // other cases come from the mismatch.
            EXPECT_EQ(error, "");
            EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << log.All();
            continue;
        }
        // The load fails as unreadable content does, saying why; whoever catches it reports it,
        // so it is not logged on the way as well.
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
        // The message must also carry the file name, so that whoever reads it knows which scene to
        // mend.
        EXPECT_NE(error.find("Bad.scene.json"), std::string::npos) << error;
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, c.Expected), 0u) << log.All();
    }
}

// The item rows are a second set of row objects under their own parent. Each must sit at local
// zero, and its sibling index must equal its board row, so row order can be read from either the
// list or the hierarchy.
TEST(ItemRows, OneNamedRowPerBoardRowAtLocalZero) {
    GameContent content;
    GameBoard board(GameBoard::Options{.Width = 2, .Height = 7});
    const auto& rows = board.ItemRows->ItemRows();
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->Name(), "Row(" + std::to_string(i) + ")");
        EXPECT_EQ(rows[i]->LocalPosition(), (Engine::Vector3{}));
        EXPECT_TRUE(rows[i]->IsShown());
        EXPECT_EQ(rows[i]->Parent(), board.ItemRowParent);
        EXPECT_EQ(rows[i]->SiblingIndex(), i);
    }
}

TEST(TileOccupancy, APlacedItemOccupiesItsTileUntilDraggedAway) {
    GameContent content;
    GameBoard board;
    GridTile& tile = board.Tile(1, 1);
    EXPECT_TRUE(tile.CanHoldItem());
    EXPECT_FALSE(board.Grid->IsBoardFull());
    MergeItem& item = board.Spawn("shell", 0, 1, 1);
    EXPECT_FALSE(tile.CanHoldItem());
    EXPECT_EQ(tile.OccupyingBoardItem(), &item);
    // Only the item is told about the drag; the tile must free itself by listening to its
    // occupant.
    item.ItemDragged();
    EXPECT_TRUE(tile.CanHoldItem());
    EXPECT_EQ(tile.OccupyingBoardItem(), nullptr);
    // The listener ran once and is gone: another drag step changes nothing.
    tile.ItemDroppedOn(&item);
    item.ItemDragged();
    item.ItemDragged();
    EXPECT_TRUE(tile.CanHoldItem());
}

// Three of four tiles filled is still not full, which rules out a check that stops at the first
// occupied tile. The items differ in kind and level, and neither matters to the count.
TEST(TileOccupancy, TheBoardIsFullOnlyWhenEveryTileHoldsAnItem) {
    GameContent content;
    GameBoard board(GameBoard::Options{.Width = 2, .Height = 2});
    board.Spawn("shell", 0, 0, 0);
    board.Spawn("shell", 0, 1, 0);
    board.Spawn("leaf", 0, 0, 1);
    EXPECT_FALSE(board.Grid->IsBoardFull());
    board.Spawn("leaf", 1, 1, 1);
    EXPECT_TRUE(board.Grid->IsBoardFull());
}

// The tile shows one of two objects, locked or not locked, and never both in these checks. Locking
// the item is followed by RefreshLockedState before the look is tested.
TEST(TileOccupancy, ALockedOccupantShowsTheLockedLookUntilItIsDestroyed) {
    GameContent content;
    GameBoard board;
    GridTile& tile = board.Tile(0, 2);
    MergeItem& item = board.Spawn("leaf", 1, 0, 2);
    EXPECT_FALSE(tile.IsLocked());
    EXPECT_TRUE(tile.NotLockedObject()->IsShownSelf());
    item.Lock(true);
    tile.RefreshLockedState();
    EXPECT_TRUE(tile.IsLocked());
    EXPECT_TRUE(tile.LockedObject()->IsShownSelf());
    EXPECT_FALSE(tile.NotLockedObject()->IsShownSelf());
    // No refresh or world step follows, so the tile must drop its occupant and restore the
    // unlocked look in response to Destroy itself.
    item.Destroy();
    EXPECT_FALSE(tile.IsOccupied());
    EXPECT_FALSE(tile.IsLocked());
    EXPECT_FALSE(tile.LockedObject()->IsShownSelf());
    EXPECT_TRUE(tile.NotLockedObject()->IsShownSelf());
}

// Dropping a second item on an occupied tile must also end the tile's interest in the first.
// Otherwise the first item's later drag would empty a tile that the second one still holds.
TEST(TileOccupancy, ATileFollowsOnlyItsCurrentOccupant) {
    GameContent content;
    GameBoard board;
    GridTile& tile = board.Tile(2, 0);
    MergeItem& first = board.Spawn("shell", 0, 2, 0);
    MergeItem& second = board.Spawn("leaf", 0, 0, 0);
    // Placed over the first (as a swap does): the tile now follows the second alone.
    tile.ItemDroppedOn(&second);
    first.ItemDragged();
    EXPECT_TRUE(tile.IsOccupied());
    EXPECT_EQ(tile.OccupyingBoardItem(), &second);
    second.ItemDragged();
    EXPECT_FALSE(tile.IsOccupied());
}

// The highlight follows the flag in both directions and starts off. A tile can be highlighted
// although it reports itself as neither draggable nor selectable.
TEST(TileSelection, SetToSelectedShowsAndHidesTheHighlight) {
    GameContent content;
    GameBoard board;
    GridTile& tile = board.Tile(1, 2);
    EXPECT_FALSE(tile.IsHighlighted());
    tile.SetToSelected(true);
    EXPECT_TRUE(tile.IsHighlighted());
    tile.SetToSelected(false);
    EXPECT_FALSE(tile.IsHighlighted());
    EXPECT_FALSE(tile.IsDraggable());
    EXPECT_FALSE(tile.IsSelectable());
}
