/*
 * Forwards typed reads and writes to the current preference store, asked for anew on each call, so
 * no store is held here. Reads fall back to the caller's default when the store returns no value.
 * Booleans take the integer path, so GetBool and GetInt on one key see the same number.
 */
#include "framework/LocalSave.h"

#include "engine/store/PreferenceStore.h"

using engine::PreferenceStore;

int LocalSave::GetInt(std::string_view key, int defaultValue) {
    // A stored 0 is a value and is returned; the default replaces only an absent one.
    return PreferenceStore::Current().GetInt(key).value_or(defaultValue);
}
void LocalSave::SetInt(std::string_view key, int value) { PreferenceStore::Current().SetInt(key, value); }
float LocalSave::GetFloat(std::string_view key, float defaultValue) {
    return PreferenceStore::Current().GetFloat(key).value_or(defaultValue);
}
void LocalSave::SetFloat(std::string_view key, float value) { PreferenceStore::Current().SetFloat(key, value); }
std::string LocalSave::GetString(std::string_view key, std::string_view defaultValue) {
    auto v = PreferenceStore::Current().GetString(key);
    return v ? *v : std::string(defaultValue);
}
void LocalSave::SetString(std::string_view key, std::string_view value) {
    PreferenceStore::Current().SetString(key, value);
}
// A stored 2 reads as false even when the default is true.
bool LocalSave::GetBool(std::string_view key, bool defaultValue) { return GetInt(key, defaultValue ? 1 : 0) == 1; }
void LocalSave::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }
bool LocalSave::HasKey(std::string_view key) { return PreferenceStore::Current().HasKey(key); }
void LocalSave::DeleteAll() { PreferenceStore::Current().DeleteAll(); }
