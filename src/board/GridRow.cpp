/*
 * Registers the row's one field, the parent of its tiles.
 */
#include "board/GridRow.h"

#include "engine/content/Registry.h"

void GridRow::Describe(Engine::ClassBuilder<GridRow>& c) { c.Field("tileParent", &GridRow::tileParent); }
