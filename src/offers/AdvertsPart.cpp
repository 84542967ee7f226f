#include "offers/AdvertsPart.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "Zelk/Adverts/AdvertController.h"
#include "engine/content/StartupHooks.h"
#include "engine/ui/Button.h"
#include "offers/VideoOffer.h"

namespace {

using Json = nlohmann::json;

bool AdvertsSection(const Engine::Scene& scene, Json& out) {
    using Zelk::Adverts::AdvertController;
    if (!Engine::StartupHooks::HasRun("AdvertController")) {
        return false;
    }
    auto names = [](const std::vector<Zelk::Adverts::AdType>& types) {
        Json list = Json::array();
        for (const auto type : types) {
            list.push_back(Zelk::Adverts::AdTypeName(type));
        }
        return list;
    };
    Json section{{"initialized", AdvertController::IsInitialized()},
                 {"loaded", names(AdvertController::LoadedTypes())},
                 {"requested", names(AdvertController::RequestedTypes())},
                 {"displayed", names(AdvertController::DisplayedTypes())}};
    if (const VideoOffer* offer = GameParts::FindInScene<VideoOffer>(scene)) {
        const Engine::Button* button = offer->OfferButton();
        section["offerPos"] = GameParts::PositionOf(button ? button->Owner() : offer->Owner());
        section["offerEnabled"] = offer->IsOfferEnabled();
        section["rewardsPaid"] = offer->RewardsPaid();
    }
    out = std::move(section);
    return true;
}

}  // namespace

GamePart AdvertsPart() { return GamePart{.name = "adverts", .dump = {{"adverts", &AdvertsSection}}}; }
