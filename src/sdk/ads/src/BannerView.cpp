#include "sdk/ads/BannerView.h"

#include "Runtime.h"

namespace Sdk::Ads {

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
    Runtime::Get().Note("BannerView.Create(unit=" + adUnitId + ", size=" + size.ToString() +
                        ", position=" + AdPositionName(position) + ")");
    return std::make_shared<BannerView>(std::move(adUnitId), size, position);
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

std::string BannerView::ToString() const { return "BannerView(" + adUnitId_ + ")"; }

void BannerView::LoadAd(const AdRequest& request) { Runtime::LoadUnit(*this, "BannerView", request); }

void BannerView::Show() {
    Runtime::Get().Note("BannerView.Show");
    std::lock_guard lock(mutex_);
    hidden_ = false;
}

void BannerView::Hide() {
    Runtime::Get().Note("BannerView.Hide");
    std::lock_guard lock(mutex_);
    hidden_ = true;
}

void BannerView::SetPosition(AdPosition position) {
    Runtime::Get().Note(std::string("BannerView.SetPosition(") + AdPositionName(position) + ")");
    std::lock_guard lock(mutex_);
    position_ = position;
}

void BannerView::Destroy() {
    Runtime::Get().Note("BannerView.Destroy");
    std::lock_guard lock(mutex_);
    destroyed_ = true;
    loading_ = false;
    loaded_ = false;
}

AdPosition BannerView::Position() const {
    std::lock_guard lock(mutex_);
    return position_;
}

bool BannerView::IsVisible() const {
    std::lock_guard lock(mutex_);
    return loaded_ && !hidden_ && !destroyed_;
}

bool BannerView::IsDestroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

std::shared_ptr<const ResponseInfo> BannerView::GetResponseInfo() const {
    std::lock_guard lock(mutex_);
    return response_;
}

}  // namespace Sdk::Ads
