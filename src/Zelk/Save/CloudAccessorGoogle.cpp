/*
 * Forwards each read and write to the engine's static preference store and keeps no state of its
 * own, so all instances see the same data.
 */
#include "Zelk/Save/CloudAccessorGoogle.h"

#include "engine/core/PreferenceStore.h"

namespace Zelk::Save {

void CloudAccessorGoogle::Synchronize() { Engine::PreferenceStore::Save(); }

void CloudAccessorGoogle::ResetData() {}

void CloudAccessorGoogle::SetInt(const std::string& key, std::int32_t value) {
    Engine::PreferenceStore::SetInt(key, value);
}

void CloudAccessorGoogle::SetFloat(const std::string& key, float value) { Engine::PreferenceStore::SetFloat(key, value); }

void CloudAccessorGoogle::SetString(const std::string& key, const std::string& value) {
    Engine::PreferenceStore::SetString(key, value);
}

// The fallback makes a missing key look the same as a stored 0.
std::int32_t CloudAccessorGoogle::GetInt(const std::string& key) { return Engine::PreferenceStore::GetInt(key, 0); }

std::string CloudAccessorGoogle::GetString(const std::string& key) { return Engine::PreferenceStore::GetString(key, ""); }

}  // namespace Zelk::Save
