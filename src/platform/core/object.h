// Life tokens and Ref<T>: the handle through which the game keeps references to scene objects and
// components past the frame in which it got them. A Ref reads as empty once its target is destroyed.
#pragma once

#include <cassert>
#include <memory>
#include <string>

namespace hh {

/// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct LifeToken {
    bool alive = true;
};

/// Base of everything a Ref can point at: scene objects, components and data assets.
class Object {
public:
    Object() : m_token(std::make_shared<LifeToken>()) {}
    virtual ~Object() { m_token->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeToken>& lifeToken() const { return m_token; }
    bool isAlive() const { return m_token->alive; }

protected:
    void markDead() { m_token->alive = false; }

private:
    std::shared_ptr<LifeToken> m_token;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_ptr(target), m_token(target ? target->lifeToken() : nullptr) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : m_ptr(other.get()), m_token(other.get() ? other.get()->lifeToken() : nullptr) {}

    T* get() const { return (m_token && m_token->alive) ? m_ptr : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "Ref used after its target was destroyed or while empty");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() {
        m_ptr = nullptr;
        m_token.reset();
    }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<LifeToken> m_token;
};

} // namespace hh
