/*
 * Collects test devices and keywords in a builder and copies them into a request.
 */
#include "sdk/ads/AdRequest.h"

namespace Sdk::Ads {

AdRequest::Builder& AdRequest::Builder::AddTestDevice(std::string deviceId) {
    testDevices.push_back(std::move(deviceId));
    return *this;
}

AdRequest::Builder& AdRequest::Builder::AddKeyword(std::string keyword) {
    keywords.push_back(std::move(keyword));
    return *this;
}

// Copies the lists, so the builder can be reused without changing requests already built.
AdRequest AdRequest::Builder::Build() const {
    AdRequest request;
    request.testDevices = testDevices;
    request.keywords = keywords;
    return request;
}

// Lists no keywords; without devices it gives "testDevices=[]".
std::string AdRequest::Describe() const {
    std::string text = "testDevices=[";
    for (std::size_t i = 0; i < testDevices.size(); ++i) {
        text += (i == 0 ? "" : ", ") + testDevices[i];
    }
    return text + "]";
}

}  // namespace Sdk::Ads
