#pragma once

#include <string>
#include <tuple>
#include <typeindex>
#include <vector>

#include "engine/CallbackList.h"
#include "engine/Guard.h"
#include "engine/Registry.h"

namespace Engine {

/// One designer-bound listener: a component of the same file and the name of one of its
/// registered operations.
struct SceneEventBinding {
    Ref<Component> target;
    std::string operation;
    const OperationInfo* resolved = nullptr;
};

/// A scene event with zero or one argument: listeners bound in the scene file, plus code
/// listeners (tests and tools). Raising calls the bound listeners in file order, then the code
/// listeners; a destroyed target is skipped; a listener that throws is logged and the rest run.
template <class... Args>
class SceneEvent {
    static_assert(sizeof...(Args) <= 1, "a scene event carries at most one argument");

public:
    void Invoke(const Args&... args) {
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            SceneEventBinding& binding = bindings[i];
            Component* target = binding.target.Get();
            if (!target || !binding.resolved) {
                continue;
            }
            const OperationInfo* operation = binding.resolved;
            GuardedCall([&] { return "scene event listener " + target->ClassName() + "." + operation->name; },
                        [&] { InvokeOne(*operation, *target, args...); });
        }
        CodeListeners.Raise(args...);
    }

    std::vector<SceneEventBinding> bindings;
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
    static void InvokeOne(const OperationInfo& operation, Component& target) { operation.invoke(target, nullptr); }
    template <class A>
    static void InvokeOne(const OperationInfo& operation, Component& target, const A& argument) {
        operation.invoke(target, &argument);
    }
};

/// Reads and writes the bindings of any scene event; checks each operation exists on the target
/// and takes the event's argument (or none).
void ReadSceneEventBindings(std::vector<SceneEventBinding>& out, std::type_index argumentType, const Json& in,
                            ReadContext& context);
Json WriteSceneEventBindings(const std::vector<SceneEventBinding>& bindings, WriteContext& context);
void CopySceneEventBindings(std::vector<SceneEventBinding>& out, const std::vector<SceneEventBinding>& in,
                            CopyContext& context);

template <class... Args>
struct FieldTraits<SceneEvent<Args...>> {
    static FieldKind Kind() { return FieldKind::SceneEvent; }
    static void Read(SceneEvent<Args...>& out, const Json& in, ReadContext& context) {
        ReadSceneEventBindings(out.bindings, SceneEvent<Args...>::ArgumentType(), in, context);
    }
    static Json Write(const SceneEvent<Args...>& value, WriteContext& context) {
        return WriteSceneEventBindings(value.bindings, context);
    }
    static void Copy(SceneEvent<Args...>& out, const SceneEvent<Args...>& in, CopyContext& context) {
        CopySceneEventBindings(out.bindings, in.bindings, context);
    }
};

}  // namespace Engine
