#pragma once

namespace Zelk::Adverts {

/// Registers the advert framework's content classes (the settings asset) so the resources folder
/// can load them. Calling it again does nothing.
void RegisterAdvertClasses();

}  // namespace Zelk::Adverts
