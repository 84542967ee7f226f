/*
 * Connects the resource totals, the HUD and the info panel to saving, the state dump, content
 * checks and content reloads. Totals are saved by resource name; Check refuses names that are
 * unknown or repeated, and Apply relies on that when it turns names back into types. The content
 * check loads the resource catalogue first, then looks for resources without icons and tries the
 * texts the info panel can show on its own label. After a reload, the panel is refreshed only if
 * it was describing the selected item.
 */
#include "resources/ResourcesPart.h"

#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "Zelk/Serialization/ReflectionJson.h"
#include "data/MergeItemVariantDataAsset.h"
#include "data/PlayerResourceDataAccessor.h"
#include "data/PlayerResourceDataAsset.h"
#include "engine/content/Registry.h"
#include "engine/ui/TextLabel.h"
#include "merge/BoardPart.h"
#include "merge/ItemSelectedHandler.h"
#include "merge/MergeHandler.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemInfo.h"
#include "progress/SavePart.h"
#include "resources/HUDEnergyCountdown.h"
#include "resources/HUDResourceElement.h"
#include "resources/InfoWindow.h"
#include "resources/PlayerResourcesController.h"

using Json = nlohmann::json;
using GameParts::FindInScene;
using GameParts::Quoted;

void SavedResource::DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedResource>& c) {
    c.Field("resource", &SavedResource::resource).Field("value", &SavedResource::value);
}

// Compares whole names with case, so "gems" doesn't find "Gems". Both the save's check and its
// restoring use this lookup, which keeps them in agreement on what a known name is.
std::optional<PlayerResourceType> ResourceNamed(const std::string& name) {
    for (const auto& [type, text] : Engine::EnumNames<PlayerResourceType>::Values()) {
        if (text == name) {
            return type;
        }
    }
    return std::nullopt;
}

bool ResourceHasIcon(PlayerResourceType type) {
    // The catalogue lookup can throw; that counts as having no icon, so a content check can report
    // the resource and go on with the rest.
    try {
        return PlayerResourceDataAccessor::GetResourceSprite(type) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ResourceAssetFile() { return std::string(PlayerResourceDataAccessor::AssetPath) + ".asset.json"; }

namespace {

using SavedResources = std::vector<SavedResource>;

// ---- the saved game ----

SavedResources Capture(const Engine::Scene& scene) {
    SavedResources saved;
    if (const PlayerResourcesController* resources = GameParts::Find<PlayerResourcesController>(scene)) {
        for (const auto& [type, name] : Engine::EnumNames<PlayerResourceType>::Values()) {
            saved.push_back(SavedResource{name, resources->GetResourceValue(type)});
        }
    }
    return saved;
}

// Returns the first problem as text, or an empty string when the list can be restored. Values
// aren't tested, since totals have no bounds, and a list that leaves out some resources passes.
std::string Check(const SavedResources& saved, const Engine::Scene& scene) {
    if (!GameParts::Find<PlayerResourcesController>(scene)) {
        return "the scene " + Quoted(scene.Name()) + " has no PlayerResourcesController for the resources it restores";
    }
    std::set<std::string> names;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const std::string& name = saved[i].resource;
        if (!ResourceNamed(name)) {
            return "resources[" + std::to_string(i) + "] names the unknown resource " + Quoted(name);
        }
        // insert reports false for a name already in the set. Without this test the later of two
        // entries would silently win.
        if (!names.insert(name).second) {
            return "resources[" + std::to_string(i) + "] names " + Quoted(name) + " a second time";
        }
    }
    return {};
}

void Apply(const SavedResources& saved, Engine::Scene& scene) {
    // Neither dereference here is tested: the controller and each name must have passed Check.
    // SetResource announces each total as a jump, so restoring 50 is reported as 50 to 50 and not
    // as a gain. A resource missing from the list keeps the total it has.
    PlayerResourcesController& resources = *GameParts::Find<PlayerResourcesController>(scene);
    for (const SavedResource& entry : saved) {
        resources.SetResource(*ResourceNamed(entry.resource), entry.value);
    }
}

// ---- the state dump ----

/// {"XP": ..., "Gold": ..., ...} in resource order.
template <class Value>
Json PerResource(Value&& value) {
    Json out = Json::object();
    for (const auto& [type, name] : Engine::EnumNames<PlayerResourceType>::Values()) {
        out[name] = value(type);
    }
    return out;
}

/// The four resource totals by name.
bool ResourcesSection(const Engine::Scene& scene, Json& out) {
    const PlayerResourcesController* resources = FindInScene<PlayerResourcesController>(scene);
    if (!resources) {
        return false;
    }
    out = PerResource([&](PlayerResourceType type) { return resources->GetResourceValue(type); });
    return true;
}

/// The info panel's text, or null while its default view shows.
bool InfoSection(const Engine::Scene& scene, Json& out) {
    const InfoWindow* info = FindInScene<InfoWindow>(scene);
    if (!info) {
        return false;
    }
    const Engine::TextLabel* label = info->TextInfo();
    // Null stands for two cases: the default view is showing, or the panel has no label to read.
    out = info->IsShowingInfo() && label ? Json(label->Text()) : Json(nullptr);
    return true;
}

/// The texts the HUD numbers show now, by resource name, and the energy's wait ("energyNext").
bool HudSection(const Engine::Scene& scene, Json& out) {
    const auto elements = GameParts::AllInScene<HUDResourceElement>(scene);
    if (elements.empty()) {
        return false;
    }
    Json hud = Json::object();
    for (const HUDResourceElement* element : elements) {
        const UiTextCountUp* number = element->TextCountUp();
        const Engine::TextLabel* label = number ? number->TextComponent() : nullptr;
        const std::string& name = PlayerResourceTypeName(element->ResourceType());
        // When several elements show the same resource, the first one found supplies the text. An
        // element without a number or a label still gets its key, with an empty text, so the dump
        // shows that the element exists.
        if (!hud.contains(name)) {
            hud[name] = label ? label->Text() : std::string();
        }
    }
    // The key "energyNext" appears only when the scene has a countdown; a countdown without a
    // label gives an empty text.
    if (const HUDEnergyCountdown* countdown = FindInScene<HUDEnergyCountdown>(scene, true)) {
        const Engine::TextLabel* label = countdown->TextComponent();
        hud["energyNext"] = label ? label->Text() : std::string();
    }
    out = std::move(hud);
    return true;
}

// ---- the content ----

std::vector<ContentFault> CheckContent(const ContentView& content) {
    std::vector<ContentFault> faults;
    // The catalogue's one fault of its own is a missing asset; one that does not load was reported
    // with its file already.
    try {
        // The catalogue is loaded before the ResourceHasIcon calls below, which read it.
        PlayerResourceDataAccessor::Initialize();
    } catch (const std::exception& error) {
        if (!content.Files().count(ResourceAssetFile())) {
            faults.push_back({".", ResourceAssetFile(), std::string("the resource asset is missing: ") + error.what()});
        }
    }
    for (const auto& [file, asset] : content.AssetsOf<PlayerResourceDataAsset>()) {
        const auto& datas = asset->PlayerResourceDatas();
        for (std::size_t i = 0; i < datas.size(); ++i) {
            if (!datas[i].Sprite()) {
                faults.push_back({file, "playerResourceDatas[" + std::to_string(i) + "].sprite",
                                  "the resource '" + PlayerResourceTypeName(datas[i].PlayerResourceType()) +
                                      "' has no icon"});
            }
        }
    }
    for (const auto& [file, asset] : content.AssetsOf<MergeItemVariantDataAsset>()) {
        // An item type whose resource is missing from the catalogue is reported the same way as
        // one whose resource has no icon, since ResourceHasIcon answers false to both.
        if (!ResourceHasIcon(asset->ItemPlayerResourceType())) {
            faults.push_back({file, "itemPlayerResourceType",
                              "the resource '" + PlayerResourceTypeName(asset->ItemPlayerResourceType()) +
                                  "' is not one " + ResourceAssetFile() + " lists with an icon"});
        }
    }
    // What the info panel shows of the items: each type's name at each level, locked or not.
    const ContentItemTypes types = ItemTypesOf(content);
    for (const auto& [file, window] : content.ComponentsOf<InfoWindow>(true, true)) {
        const Engine::TextLabel* label = window->TextInfo();
        if (!label) {
            continue;
        }
        for (const auto& [id, asset] : types.Loaded) {
            // Levels count from 0 here and index the variant list directly, so that list must hold
            // at least TotalLevels() entries. The work multiplies: two windows and three item
            // types of five levels make 30 texts to check.
            for (std::int32_t level = 0; level < asset->TotalLevels(); ++level) {
                const auto& data = asset->MergeItemVariantDatas()[static_cast<std::size_t>(level)];
                const MergeItemInfo info(asset->MergeItemTypeId(), level, asset->ItemPlayerResourceType(), data.Value(),
                                         data.Description(), [] { return true; });
                // The fault is filed under the item's asset, where the description is written,
                // while the label and the file it sits in are named in the field text. A
                // description can therefore be reported once for each window it doesn't suit.
                if (auto fault = content.TextFault(asset->Path() + ".asset.json", *label,
                                                   "mergeItemVariantDatas[" + std::to_string(level) +
                                                       "].description (shown by '" + label->Owner().Path() + "' in " +
                                                       file + ")",
                                                   InfoWindow::TextFor(info))) {
                    faults.push_back(std::move(*fault));
                }
            }
        }
        // What a merge that cannot happen says there.
        if (auto fault = content.TextFault(file, *label,
                                           ContentView::Where(*label, "TextLabel", "text") + " (a merge's message)",
                                           MergeHandler::HighestLevelText)) {
            faults.push_back(std::move(*fault));
        }
    }
    return faults;
}

/// New content: the info panel describes the selected item with its new name, if it described it.
void ShowContent(Engine::Scene& scene) {
    InfoWindow* info = GameParts::Find<InfoWindow>(scene);
    const ItemSelectedHandler* selection = GameParts::Find<ItemSelectedHandler>(scene);
    const MergeItem* selected = selection ? selection->SelectedItem() : nullptr;
    // DescribesSelection keeps the refresh from replacing something else the panel shows, such as
    // its default view. The selected item and its info are tested as well, because either may be
    // absent.
    if (info && info->DescribesSelection() && selected && selected->ItemInfo()) {
        info->OnSelectedMergeItem(*selected->ItemInfo());
    }
}

}  // namespace

// The three sections of the dump are separate functions, so a scene without an info panel still
// reports its totals and HUD texts.
GamePart ResourcesPart() {
    return GamePart{
        .Name = "resources",
        .Save = {MakeSavePart<SavedResources>("resources", &Capture, &Check, &Apply)},
        .Dump = {{"resources", &ResourcesSection}, {"hud", &HudSection}, {"info", &InfoSection}},
        .CheckContent = &CheckContent,
        .ShowContent = &ShowContent,
    };
}
