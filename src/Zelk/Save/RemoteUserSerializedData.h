#pragma once

#include <map>
#include <memory>
#include <string>

/// The user's data entries as stored remotely.
class RemoteUserSerializedData {
public:
    using Entries = std::map<std::string, std::string>;

    /// Shares the map given: changes through either side are seen by both.
    explicit RemoteUserSerializedData(std::shared_ptr<Entries> dataEntries) : DataEntries(std::move(dataEntries)) {}

    std::shared_ptr<Entries> DataEntries;
};
