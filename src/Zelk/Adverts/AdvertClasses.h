#pragma once

namespace Zelk::Adverts {

/// Registers the advert framework's content classes (the settings asset, the DummyAd and
/// StandInAdScreen components) so the resources folder can load them, and the platform interface
/// with its one implementation for type discovery. Calling it again does nothing more.
void RegisterAdvertClasses();

}  // namespace Zelk::Adverts
