// Value assets: a named value shared by reference among components; the remote configuration
// overwrites them by asset name. Values set at run time last for the run and are not saved.
#pragma once

#include "platform/core/assets.h"

#include <cstdint>
#include <string>

namespace hh {

template <class T>
class ValueAsset : public DataAsset {
public:
    T value{};
    T GetValue() const { return value; }
    void SetValue(T input) { value = std::move(input); }
};

class BoolValue : public ValueAsset<bool> {};
class FloatValue : public ValueAsset<float> {};
class IntValue : public ValueAsset<std::int32_t> {};
class StringValue : public ValueAsset<std::string> {};

} // namespace hh
