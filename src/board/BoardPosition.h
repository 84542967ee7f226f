#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ClassRegistry.h"

/// A tile coordinate: column XCoord (0 = leftmost) and row YCoord (0 = top row, rows go down).
/// Mutable: a board item's record is updated in place when the item is placed.
class BoardPosition {
public:
    BoardPosition() = default;
    BoardPosition(std::int32_t x, std::int32_t y) : xCoord(x), yCoord(y) {}
    BoardPosition(const BoardPosition& other) = default;
    BoardPosition& operator=(const BoardPosition& other) = default;

    std::int32_t XCoord() const { return xCoord; }
    std::int32_t YCoord() const { return yCoord; }
    void SetPosition(std::int32_t x, std::int32_t y);
    void SetPosition(const BoardPosition& other);

    /// "(x,y)", for messages.
    std::string ToString() const;

    friend bool operator==(const BoardPosition& a, const BoardPosition& b) {
        return a.xCoord == b.xCoord && a.yCoord == b.yCoord;
    }

    static void Describe(Engine::ClassBuilder<BoardPosition>& c);

private:
    std::int32_t xCoord = 0;
    std::int32_t yCoord = 0;
};
