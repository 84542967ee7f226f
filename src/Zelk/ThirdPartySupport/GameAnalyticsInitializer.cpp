/*
 * Defines a flag that starts false and an initializer whose empty body leaves it so.
 */
#include "Zelk/ThirdPartySupport/GameAnalyticsInitializer.h"

namespace Zelk::ThirdPartySupport {

bool GameAnalyticsInitializer::HasCalledInitialize = false;

void GameAnalyticsInitializer::Initialize() {}

}  // namespace Zelk::ThirdPartySupport
