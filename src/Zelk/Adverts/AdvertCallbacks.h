#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Zelk::Adverts {

/// The callback kinds of the advert framework. Any of them may be empty (absent); every place
/// that invokes one checks first.
using PlainCallback = std::function<void()>;
/// Takes the failure's message.
using ErrorCallback = std::function<void(const std::string& message)>;
/// Takes the reward's type text and its amount.
using RewardCallback = std::function<void(const std::string& rewardType, double amount)>;

/// A text that may be absent (an identifier without an entry, a placement tag not given).
using OptionalText = std::optional<std::string>;

}  // namespace Zelk::Adverts
