/*
 * Supplies the adverts' GamePart: a state dump section and a content check. AdvertsSection reads
 * the running advert controller and the scene's first shown offer, while CheckContent looks at the
 * offers held by the loaded scenes and templates. Neither keeps state between calls, so they need
 * no order between them.
 */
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
    // The controller is read only after its startup hook has run; until then false leaves the
    // section out, with out untouched.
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
    // The search skips hidden objects, so a hidden offer leaves its three keys out.
    if (const VideoOffer* offer = GameParts::FindInScene<VideoOffer>(scene)) {
        const Engine::Button* button = offer->OfferButton();
        section["offerPos"] = GameParts::PositionOf(button ? button->Owner() : offer->Owner());
        section["offerEnabled"] = offer->IsOfferEnabled();
        section["rewardsPaid"] = offer->RewardsPaid();
    }
    out = std::move(section);
    return true;
}

std::vector<ContentFault> CheckContent(const ContentView& content) {
    std::vector<ContentFault> faults;
    for (const auto& [file, offer] : content.ComponentsOf<VideoOffer>(true, true)) {
        // 0 passes, since it turns the offer off; -1 is reported as "-1 videos a hour, below 0".
        if (offer->VideosPerHour() < 0) {
            faults.push_back({file, ContentView::Where(*offer, "VideoOffer", "videosPerHour"),
                              std::to_string(offer->VideosPerHour()) + " videos a hour, below 0"});
        }
    }
    return faults;
}

}  // namespace

GamePart AdvertsPart() {
    return GamePart{.Name = "adverts", .Dump = {{"adverts", &AdvertsSection}}, .CheckContent = &CheckContent};
}
