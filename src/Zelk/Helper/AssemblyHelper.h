#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Zelk::Helper {

/// The classes the program declares, filled at start-up, for type discovery: each with the code
/// module that declares it (a library: "Zelk", "Game"), its base class, the interfaces it
/// implements, the open generic definition it is a closed form of, whether it is abstract, and
/// how to make one. The module's type order is the order of registration.
///
///   TypeRegistry::AddInterface<IAdvertPlatform>("Zelk");
///   TypeRegistry::Add<AdMobAdvertPlatform>("Zelk").Implements<IAdvertPlatform>();
///   TypeRegistry::AddGenericDefinition(typeid(PoolTag), "Zelk");
///   TypeRegistry::Add<Pool<int>>("Zelk").GenericOf(typeid(PoolTag));
///
/// Registering a class again keeps the first entry. Main thread, at start-up.
class TypeRegistry {
public:
    struct Entry {
        Entry(std::type_index type, std::string module, std::string name)
            : Type(type), Module(std::move(module)), Name(std::move(name)) {}
        std::type_index Type;
        std::string Module;
        std::string Name;
        bool IsAbstract = false;
        bool IsInterface = false;
        std::optional<std::type_index> BaseClass;
        std::vector<std::type_index> Interfaces;
        /// The open generic definition this class is a closed form of; the definition itself for
        /// a generic definition.
        std::optional<std::type_index> GenericDefinition;
        /// Null without a public parameterless constructor.
        std::function<void*()> Make;
        /// To the address of each direct base (class or interface) from this class's address.
        std::vector<std::pair<std::type_index, void* (*)(void*)>> Upcasts;
    };

    template <class T>
    class Builder {
    public:
        explicit Builder(Entry& entry) : entry(entry) {}
        template <class B>
        Builder& Base() {
            static_assert(std::is_base_of_v<B, T>);
            entry.BaseClass = std::type_index(typeid(B));
            AddUpcast<B>();
            return *this;
        }
        template <class I>
        Builder& Implements() {
            static_assert(std::is_base_of_v<I, T>);
            entry.Interfaces.emplace_back(typeid(I));
            AddUpcast<I>();
            return *this;
        }
        /// For a class meant only as a base that the language does not see as abstract (no pure
        /// operation, a protected constructor): discovery drops it and nothing makes one.
        Builder& Abstract() {
            entry.IsAbstract = true;
            entry.Make = nullptr;
            return *this;
        }
        Builder& GenericOf(std::type_index openDefinition) {
            entry.GenericDefinition = openDefinition;
            return *this;
        }

    private:
        template <class B>
        void AddUpcast() {
            entry.Upcasts.emplace_back(typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        }
        Entry& entry;
    };

    template <class T>
    static Builder<T> Add(const std::string& module) {
        Entry entry{typeid(T), module, NameOf(typeid(T))};
        entry.IsAbstract = std::is_abstract_v<T>;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            entry.Make = []() -> void* { return new T(); };
        }
        return Builder<T>(Insert(std::move(entry)));
    }
    template <class I>
    static Builder<I> AddInterface(const std::string& module) {
        Entry entry{typeid(I), module, NameOf(typeid(I))};
        entry.IsAbstract = true;
        entry.IsInterface = true;
        return Builder<I>(Insert(std::move(entry)));
    }
    /// An open generic definition, named by a tag type; it cannot be made, so discovery drops it.
    static void AddGenericDefinition(std::type_index tag, const std::string& module);

    static const Entry* Find(std::type_index type);
    /// Every type of the module, in registration order.
    static std::vector<const Entry*> TypesOf(const std::string& module);
    /// Forgets everything (tests).
    static void Clear();

    static std::string NameOf(std::type_index type);

private:
    static Entry& Insert(Entry entry);
};

/// Finds the concrete classes derived from, or implementing, a type within the module that
/// declares it, and makes one of each.
class AssemblyHelper {
public:
    AssemblyHelper() = delete;

    /// The concrete types of baseType's module that derive from it, implement it or are it (for
    /// an open generic definition: that derive from any closed form of it), in the module's type
    /// order; abstract types and interfaces are dropped. Throws std::invalid_argument for a type
    /// the registry does not hold.
    static std::vector<std::type_index> GetConcreteDerivedTypes(std::type_index baseType);

    /// One instance of each type GetConcreteDerivedTypes(T) finds. Throws std::runtime_error
    /// naming the first type without a public parameterless constructor (and makes none).
    /// T is deleted through a T pointer, so it needs a virtual destructor unless it is concrete.
    template <class T>
    static std::vector<std::unique_ptr<T>> CreateInstancesOf() {
        static_assert(std::has_virtual_destructor_v<T> || !std::is_polymorphic_v<T>,
                      "instances are deleted through T");
        std::vector<std::unique_ptr<T>> made;
        for (const std::type_index& type : CheckedConstructibles(typeid(T))) {
            made.emplace_back(static_cast<T*>(MakeAs(type, typeid(T))));
        }
        return made;
    }

private:
    static bool IsSubclassOfRawGeneric(std::type_index generic, std::type_index toCheck);
    static bool IsAssignableTo(std::type_index baseType, std::type_index toCheck);
    static std::vector<std::type_index> CheckedConstructibles(std::type_index baseType);
    static void* MakeAs(std::type_index type, std::type_index as);
};

}  // namespace Zelk::Helper
