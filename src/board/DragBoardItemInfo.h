#pragma once

#include "board/DropOutcome.h"

class BoardItem;

/// The record of one finished drag, made at pointer up and passed by reference to every
/// listener of DragItemEndAction in turn. Its pointers are valid for that raise only.
class DragBoardItemInfo {
public:
    DragBoardItemInfo(BoardItem* draggedItem, BoardItem* droppedOnItem)
        : DraggedItem(draggedItem), DroppedOnItem(droppedOnItem) {}

    /// The item that was dragged.
    BoardItem* DraggedItem;
    /// The board item under the pointer at release, or none.
    BoardItem* DroppedOnItem;
    /// Set when the drop destroyed the dragged item (a merge); later listeners leave the items alone.
    bool FlaggedAsDestroyed = false;
    /// What the drop did, decided once by the drag-and-drop handler before it acted; listeners
    /// after it read the decision here (Kind None until then).
    DropOutcome Outcome;
};
