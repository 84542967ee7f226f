/*
 * Describes the ordered list of handler class names to the engine as one field.
 */
#include "Zelk/Save/SaveOrderSettings.h"

#include "engine/content/Registry.h"

namespace Zelk::Save {

void SaveOrderSettings::Describe(Engine::ClassBuilder<SaveOrderSettings>& c) {
    c.Field("saveHandlerTypesOrder", &SaveOrderSettings::saveHandlerTypesOrder);
}

}  // namespace Zelk::Save
