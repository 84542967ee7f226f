#pragma once

#include "Zelk/Save/CloudAccessor.h"

namespace Zelk::Save {

/// The Google Play build's accessor: everything lives in the engine's preference store, which
/// persists across runs and writes every change through atomically.
class CloudAccessorGoogle : public CloudAccessor {
public:
    CloudAccessorGoogle() = default;

    /// Asks the store to write now whatever is not on disk yet (after a failed write).
    void Synchronize() override;
    /// Nothing: the data stays.
    void ResetData() override;
    void SetInt(const std::string& key, std::int32_t value) override;
    /// A float that is not finite is refused by the store with a warning.
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    /// 0 when the key holds no integer.
    std::int32_t GetInt(const std::string& key) override;
    /// The empty string when the key holds no string.
    std::string GetString(const std::string& key) override;
};

}  // namespace Zelk::Save
