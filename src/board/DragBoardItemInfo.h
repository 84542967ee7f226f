#pragma once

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
    /// Set by a listener that destroyed the dragged item (the merge handler); later listeners
    /// leave the items alone.
    bool FlaggedAsDestroyed = false;
};
