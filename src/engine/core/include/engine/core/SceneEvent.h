#pragma once

#include <string>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Guard.h"

namespace Engine {

/// One designer-bound listener: a component of the same file and the name of one of its
/// registered operations.
struct SceneEventBinding {
    Ref<Component> Target;
    std::string Operation;
    const OperationInfo* Resolved = nullptr;
};

/// A scene event with zero or one argument: listeners bound in the scene file, plus code
/// listeners (tests and tools). Raising calls the bound listeners in file order, then the code
/// listeners; a destroyed target is skipped; a listener that throws is logged and the rest run.
template <class... Args>
class SceneEvent {
    static_assert(sizeof...(Args) <= 1, "a scene event carries at most one argument");

public:
    void Invoke(const Args&... args) {
        for (std::size_t i = 0; i < Bindings.size(); ++i) {
            SceneEventBinding& binding = Bindings[i];
            Component* target = binding.Target.Get();
            if (!target || !binding.Resolved) {
                continue;
            }
            const OperationInfo* operation = binding.Resolved;
            GuardedCall([&] { return "scene event listener " + target->ClassName() + "." + operation->Name; },
                        [&] { InvokeOne(*operation, *target, args...); });
        }
        CodeListeners.Raise(args...);
    }

    /// A code listener that leaves when the subscription is destroyed (CallbackList::Subscribe).
    [[nodiscard]] Subscription Subscribe(typename CallbackList<Args...>::Callback callback) {
        return CodeListeners.Subscribe(std::move(callback));
    }

    std::vector<SceneEventBinding> Bindings;
    CallbackList<Args...> CodeListeners;

    /// The argument type listeners must accept (typeid(void) for none).
    static std::type_index ArgumentType() {
        if constexpr (sizeof...(Args) == 0) {
            return typeid(void);
        } else {
            return typeid(std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Args...>>>);
        }
    }

private:
    static void InvokeOne(const OperationInfo& operation, Component& target) { operation.Invoke(target, nullptr); }
    template <class A>
    static void InvokeOne(const OperationInfo& operation, Component& target, const A& argument) {
        operation.Invoke(target, &argument);
    }
};

}  // namespace Engine
