/*
 * Exposes the list of id texts to content as "objectIds".
 */
#include "Zelk/Data/DataObjectIds.h"

#include "engine/content/Registry.h"

namespace Zelk::Data {

void DataObjectIds::Describe(Engine::ClassBuilder<DataObjectIds>& c) { c.Field("objectIds", &DataObjectIds::objectIds); }

}  // namespace Zelk::Data
