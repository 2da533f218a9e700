// The frame's walks over components: each list entry carries a function made for its component's exact
// type, which calls that type's hook directly (no virtual call, often inlined) for the whole run of
// neighbouring entries of the same type.
#pragma once

#include "platform/core/component.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace hh {

struct WalkEntry;

/// Serves the entries from `i` while they share this function (at least entry `i`), up to `n`;
/// returns where it stopped. It indexes the list afresh each time: a hook may append to it.
using WalkRun = std::size_t (*)(std::vector<WalkEntry>& list, std::size_t i, std::size_t n);

struct WalkEntry {
    Component* component; // null once the component left the list (disabled, destroyed)
    WalkRun run;
};

/// The walk functions of one component type; null for a hook the type does not override.
struct WalkRuns {
    WalkRun update = nullptr;
    WalkRun fixedUpdate = nullptr;
    WalkRun lateUpdate = nullptr;
};

enum class WalkHook { Update, FixedUpdate, LateUpdate };

template <class T, WalkHook H>
void callHook(T& c) {
    // A qualified call names the final override of the exact type, so the compiler can inline it;
    // a hook the walk cannot name (not public) goes through the virtual call.
    if constexpr (H == WalkHook::Update) {
        if constexpr (requires(T& t) { t.T::update(); }) c.T::update();
        else static_cast<Component&>(c).update();
    } else if constexpr (H == WalkHook::FixedUpdate) {
        if constexpr (requires(T& t) { t.T::fixedUpdate(); }) c.T::fixedUpdate();
        else static_cast<Component&>(c).fixedUpdate();
    } else {
        if constexpr (requires(T& t) { t.T::lateUpdate(); }) c.T::lateUpdate();
        else static_cast<Component&>(c).lateUpdate();
    }
}

template <class T, WalkHook H>
std::size_t walkRun(std::vector<WalkEntry>& list, std::size_t i, std::size_t n) {
    constexpr WalkRun self = &walkRun<T, H>;
    do {
        if (Component* c = list[i].component) callHook<T, H>(*static_cast<T*>(c));
    } while (++i < n && list[i].run == self);
    return i;
}

template <class T>
inline constexpr WalkRuns kWalkRuns{
    !std::is_same_v<decltype(&T::update), decltype(&Component::update)> ? &walkRun<T, WalkHook::Update> : nullptr,
    !std::is_same_v<decltype(&T::fixedUpdate), decltype(&Component::fixedUpdate)> ? &walkRun<T, WalkHook::FixedUpdate>
                                                                                  : nullptr,
    !std::is_same_v<decltype(&T::lateUpdate), decltype(&Component::lateUpdate)> ? &walkRun<T, WalkHook::LateUpdate>
                                                                                : nullptr,
};

} // namespace hh
