#include "board/GridRow.h"

void GridRow::Describe(Engine::ClassBuilder<GridRow>& c) { c.Field("tileParent", &GridRow::tileParent); }
