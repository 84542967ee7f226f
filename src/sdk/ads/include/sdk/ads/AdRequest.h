#pragma once

#include <string>
#include <vector>

namespace Sdk::Ads {

/// One load request. Built with AdRequest::Builder; fixed once built.
class AdRequest {
public:
    class Builder {
    public:
        /// Devices on which only test adverts are served; duplicates are kept.
        Builder& AddTestDevice(std::string deviceId);
        Builder& AddKeyword(std::string keyword);
        AdRequest Build() const;

    private:
        std::vector<std::string> testDevices;
        std::vector<std::string> keywords;
    };

    const std::vector<std::string>& TestDevices() const { return testDevices; }
    const std::vector<std::string>& Keywords() const { return keywords; }
    /// "testDevices=[a, b]" for the call log.
    std::string Describe() const;

private:
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
};

}  // namespace Sdk::Ads
