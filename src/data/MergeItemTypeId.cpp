/*
 * Registers the item type id through the description shared by data item ids.
 */
#include "data/MergeItemTypeId.h"

#include "engine/content/Registry.h"

void MergeItemTypeId::Describe(Engine::ClassBuilder<MergeItemTypeId>& c) { DescribeDataItemId(c); }
