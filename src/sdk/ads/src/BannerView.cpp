/*
 * Keeps a banner's state as flags under its mutex and logs the calls that change it through
 * Runtime. Loading is handed to Runtime::LoadUnit, and IsVisible derives the visible state from
 * the flags. The log is written before the mutex is taken, so Runtime::Note does not run under the
 * banner's lock.
 */
#include "sdk/ads/BannerView.h"

#include "Runtime.h"

namespace Sdk::Ads {

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
    // The log text must be built first, because the id is moved away in the return.
    Runtime::Get().Note("BannerView.Create(unit=" + adUnitId + ", size=" + size.ToString() +
                        ", position=" + AdPositionName(position) + ")");
    return std::make_shared<BannerView>(std::move(adUnitId), size, position);
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId(std::move(adUnitId)), size(size), position(position) {}

std::string BannerView::ToString() const { return "BannerView(" + adUnitId + ")"; }

void BannerView::LoadAd(const AdRequest& request) { Runtime::LoadUnit(*this, "BannerView", request); }

void BannerView::Show() {
    Runtime::Get().Note("BannerView.Show");
    std::lock_guard lock(mutex);
    // Only clears the flag, so it may come before the load; the banner then counts as visible once
    // loaded.
    hidden = false;
}

void BannerView::Hide() {
    Runtime::Get().Note("BannerView.Hide");
    std::lock_guard lock(mutex);
    hidden = true;
}

void BannerView::SetPosition(AdPosition position) {
    Runtime::Get().Note(std::string("BannerView.SetPosition(") + AdPositionName(position) + ")");
    std::lock_guard lock(mutex);
    this->position = position;
}

void BannerView::Destroy() {
    Runtime::Get().Note("BannerView.Destroy");
    std::lock_guard lock(mutex);
    // Nothing here clears this flag again, so a later Show cannot bring the banner back. The
    // response stays readable.
    destroyed = true;
    loading = false;
    loaded = false;
}

AdPosition BannerView::Position() const {
    std::lock_guard lock(mutex);
    return position;
}

bool BannerView::IsVisible() const {
    std::lock_guard lock(mutex);
    return loaded && !hidden && !destroyed;
}

bool BannerView::IsDestroyed() const {
    std::lock_guard lock(mutex);
    return destroyed;
}

std::shared_ptr<const ResponseInfo> BannerView::GetResponseInfo() const {
    std::lock_guard lock(mutex);
    return response;
}

}  // namespace Sdk::Ads
