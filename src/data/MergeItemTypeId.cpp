#include "data/MergeItemTypeId.h"

void MergeItemTypeId::Describe(Engine::ClassBuilder<MergeItemTypeId>& c) { DescribeDataItemId(c); }
