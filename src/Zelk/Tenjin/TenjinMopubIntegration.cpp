/*
 * Provides a false flag and an empty listener function that ignores its argument.
 */
#include "Zelk/Tenjin/TenjinMopubIntegration.h"

namespace Zelk::Tenjin {

bool TenjinMopubIntegration::_subscribed = false;

void TenjinMopubIntegration::ListenForImpressions(const std::function<void(const std::string&)>& /*callback*/) {}

}  // namespace Zelk::Tenjin
