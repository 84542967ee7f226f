#pragma once

#include <cstdint>
#include <string>

namespace Zelk::Save {

/// A key-value store that a platform backs with cloud storage. Has no float getter.
class CloudAccessor {
public:
    virtual ~CloudAccessor() = default;

    virtual void Synchronize() = 0;
    virtual void ResetData() = 0;
    virtual void SetInt(const std::string& key, std::int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual std::int32_t GetInt(const std::string& key) = 0;
    virtual std::string GetString(const std::string& key) = 0;

protected:
    CloudAccessor() = default;
};

}  // namespace Zelk::Save
