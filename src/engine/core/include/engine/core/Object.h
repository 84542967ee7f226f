#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace Engine {

/// Common base of scene objects and components: an identity, and a life token that weak
/// references watch, so a reference to a destroyed object tests as none instead of dangling.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique for the run; never reused.
    std::int64_t InstanceId() const { return instanceId_; }

    /// The token weak references hold; it expires when the object is freed.
    std::weak_ptr<void> LifeToken() const { return lifeToken_; }

private:
    std::shared_ptr<void> lifeToken_;
    std::int64_t instanceId_;
};

/// A weak reference to a scene object or component. Tests as none (Get() == nullptr) once the
/// referenced object has been freed; copying is cheap. Kept across frames wherever the game holds
/// on to something it does not own (an occupant, a dragged item, a target of a scene event).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : pointer_(other.pointer_), token_(other.token_) {}

    void Reset(T* object = nullptr) {
        pointer_ = object;
        token_ = object ? static_cast<const Object*>(object)->LifeToken() : std::weak_ptr<void>{};
    }

    T* Get() const { return token_.expired() ? nullptr : pointer_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    /// Same referenced object (both none counts as the same).
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    template <class U>
    friend class Ref;
    T* pointer_ = nullptr;
    std::weak_ptr<void> token_;
};

/// A listener for a callback list that calls `method` on `object` while the object lives and does
/// nothing once it is freed, so a list may outlive the components that listen to it.
template <class T, class... Params>
auto WeakCallback(T* object, void (T::*method)(Params...)) {
    return [target = Ref<T>(object), method](Params... args) {
        if (T* live = target.Get()) {
            (live->*method)(std::forward<Params>(args)...);
        }
    };
}

}  // namespace Engine
