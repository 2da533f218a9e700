// Data assets: named objects (events, shared values) that live for the whole run, independent of scenes.
// Every scene that asks for the same type and name shares one instance.
#pragma once

#include "platform/core/object.h"

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace hh {

class DataAsset : public Object {
public:
    /// The asset's own name; the remote configuration looks values up by it.
    std::string name;
};

class Assets {
public:
    /// The asset of this type and name, created on first use.
    template <class T>
    T& get(const std::string& name) {
        auto key = std::make_pair(std::type_index(typeid(T)), name);
        auto it = m_assets.find(key);
        if (it == m_assets.end()) {
            auto a = std::make_unique<T>();
            a->name = name;
            it = m_assets.emplace(key, std::move(a)).first;
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* find(const std::string& name) const {
        auto it = m_assets.find(std::make_pair(std::type_index(typeid(T)), name));
        return it == m_assets.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    /// Every asset of exactly this type, in name order.
    template <class T>
    std::vector<T*> all() const {
        std::vector<T*> out;
        for (const auto& [key, a] : m_assets) {
            if (key.first == std::type_index(typeid(T))) out.push_back(static_cast<T*>(a.get()));
        }
        return out;
    }

private:
    std::map<std::pair<std::type_index, std::string>, std::unique_ptr<DataAsset>> m_assets;
};

} // namespace hh
