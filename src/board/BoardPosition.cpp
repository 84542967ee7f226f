/*
 * Keeps a column and row pair and formats it for messages. Both setters change the record in
 * place, so whoever holds a reference to it sees the new coordinate.
 */
#include "board/BoardPosition.h"

#include "engine/content/Registry.h"

void BoardPosition::SetPosition(std::int32_t x, std::int32_t y) {
    xCoord = x;
    yCoord = y;
}

void BoardPosition::SetPosition(const BoardPosition& other) {
    // Read both first: `other` may be this very record.
    const std::int32_t x = other.xCoord;
    const std::int32_t y = other.yCoord;
    SetPosition(x, y);
}

std::string BoardPosition::ToString() const {
    return "(" + std::to_string(xCoord) + "," + std::to_string(yCoord) + ")";
}

void BoardPosition::Describe(Engine::ClassBuilder<BoardPosition>& c) {
    c.Field("xCoord", &BoardPosition::xCoord).Field("yCoord", &BoardPosition::yCoord);
}
