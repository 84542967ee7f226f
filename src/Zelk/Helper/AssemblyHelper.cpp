/*
 * Keeps one process-wide list of registered classes, finds the concrete ones that derive from a
 * given type, and builds them as pointers to that type. Registration stores entries in order and
 * indexes them by type. A query looks up the base type, scans the entries of its module, tests
 * each against the base along the recorded base classes or interfaces, and drops abstract ones. A
 * walk cannot pass beyond a type that has no entry, so registration has to be complete before the
 * first query.
 */
#include "Zelk/Helper/AssemblyHelper.h"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>

namespace Zelk::Helper {
namespace {

struct RegistryState {
    // Held by pointer so that an entry keeps its address when the vector grows; ByType and the
    // builders refer to entries by address.
    std::vector<std::unique_ptr<TypeRegistry::Entry>> Entries;
    std::unordered_map<std::type_index, TypeRegistry::Entry*> ByType;
};

RegistryState& State() {
    // Built on the first call, so registrations that run during static initialization work
    // whatever order the source files are initialized in.
    static RegistryState state;
    return state;
}

const TypeRegistry::Entry& Require(std::type_index type) {
    const TypeRegistry::Entry* entry = TypeRegistry::Find(type);
    if (entry == nullptr) {
        throw std::invalid_argument("AssemblyHelper: the type " + TypeRegistry::NameOf(type) +
                                    " is not registered with Zelk::Helper::TypeRegistry");
    }
    return *entry;
}

/// From `address` of a `from` object to the address of its `to` part, along registered bases.
void* Upcast(const TypeRegistry::Entry& from, void* address, std::type_index to) {
    if (from.Type == to) {
        return address;
    }
    // Depth-first search. Each cast works on the address the previous one returned, because with
    // several bases a base part can lie at a different offset inside the object.
    for (const auto& [base, cast] : from.Upcasts) {
        if (const TypeRegistry::Entry* next = TypeRegistry::Find(base)) {
            if (void* found = Upcast(*next, cast(address), to)) {
                return found;
            }
        } else if (base == to) {
            // A base without an entry cannot be searched further, but its cast is recorded, so it
            // can still be the target itself.
            return cast(address);
        }
    }
    return nullptr;
}

}  // namespace

std::string TypeRegistry::NameOf(std::type_index type) {
    int status = 0;
    // The demangled name is allocated with malloc and has to be released with free, which also
    // accepts the null of a failure; in that case the mangled name is returned.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

TypeRegistry::Entry& TypeRegistry::Insert(Entry entry) {
    RegistryState& state = State();
    auto found = state.ByType.find(entry.Type);
    if (found != state.ByType.end()) {
        // A second registration keeps the first; its builder calls land on a scratch entry.
        static Entry scratch{typeid(void), "", ""};
        scratch = std::move(entry);
        return scratch;
    }
    state.Entries.push_back(std::make_unique<Entry>(std::move(entry)));
    Entry& stored = *state.Entries.back();
    state.ByType.emplace(stored.Type, &stored);
    return stored;
}

void TypeRegistry::AddGenericDefinition(std::type_index tag, const std::string& module) {
    Entry entry{tag, module, NameOf(tag)};
    entry.IsAbstract = true;
    // Refers to itself: GetConcreteDerivedTypes recognizes an open definition by this.
    entry.GenericDefinition = tag;
    Insert(std::move(entry));
}

const TypeRegistry::Entry* TypeRegistry::Find(std::type_index type) {
    const auto& byType = State().ByType;
    auto found = byType.find(type);
    return found == byType.end() ? nullptr : found->second;
}

std::vector<const TypeRegistry::Entry*> TypeRegistry::TypesOf(const std::string& module) {
    std::vector<const Entry*> types;
    for (const auto& entry : State().Entries) {
        if (entry->Module == module) {
            types.push_back(entry.get());
        }
    }
    return types;
}

void TypeRegistry::Clear() {
    State().Entries.clear();
    State().ByType.clear();
}

bool AssemblyHelper::IsSubclassOfRawGeneric(std::type_index generic, std::type_index toCheck) {
    const TypeRegistry::Entry* current = TypeRegistry::Find(toCheck);
    // The chain of base classes only; interfaces are not followed.
    for (int depth = 0; current != nullptr && depth < 256; ++depth) {
        // A closed form compares as its open definition. For a class derived from Pool<int>, the
        // first step compares the class itself, the second finds Pool<int> and compares its
        // PoolTag.
        const std::type_index raw = current->GenericDefinition.value_or(current->Type);
        if (raw == generic) {
            return true;
        }
        current = current->BaseClass ? TypeRegistry::Find(*current->BaseClass) : nullptr;
    }
    return false;
}

bool AssemblyHelper::IsAssignableTo(std::type_index baseType, std::type_index toCheck) {
    // Compared before the lookup, so a base or interface that is named by an entry but not
    // registered itself still matches.
    if (baseType == toCheck) {
        return true;
    }
    const TypeRegistry::Entry* entry = TypeRegistry::Find(toCheck);
    if (entry == nullptr) {
        return false;
    }
    for (const std::type_index& implemented : entry->Interfaces) {
        if (IsAssignableTo(baseType, implemented)) {
            return true;
        }
    }
    return entry->BaseClass && IsAssignableTo(baseType, *entry->BaseClass);
}

std::vector<std::type_index> AssemblyHelper::GetConcreteDerivedTypes(std::type_index baseType) {
    const TypeRegistry::Entry& base = Require(baseType);
    // Closed forms record an open definition as GenericDefinition, not as a base or interface, so
    // only the raw walk can find it.
    const bool isGeneric = base.GenericDefinition && *base.GenericDefinition == base.Type;
    std::vector<std::type_index> found;
    for (const TypeRegistry::Entry* entry : TypeRegistry::TypesOf(base.Module)) {
        const bool kept = isGeneric ? IsSubclassOfRawGeneric(baseType, entry->Type)
                                    : IsAssignableTo(baseType, entry->Type);
        if (kept && !entry->IsAbstract) {
            found.push_back(entry->Type);
        }
    }
    return found;
}

std::vector<std::type_index> AssemblyHelper::CheckedConstructibles(std::type_index baseType) {
    std::vector<std::type_index> types = GetConcreteDerivedTypes(baseType);
    for (const std::type_index& type : types) {
        if (!Require(type).Make) {
            throw std::runtime_error("AssemblyHelper.CreateInstancesOf: " + TypeRegistry::NameOf(type) +
                                     " has no public parameterless constructor");
        }
    }
    return types;
}

void* AssemblyHelper::MakeAs(std::type_index type, std::type_index as) {
    const TypeRegistry::Entry& entry = Require(type);
    void* made = entry.Make();
    // Make returns the address of the complete object. CreateInstancesOf casts the void pointer
    // straight to T*, which is valid only if it already points at the T part.
    void* cast = Upcast(entry, made, as);
    if (cast == nullptr) {
        throw std::logic_error("AssemblyHelper: no registered path from " + entry.Name + " to " +
                               TypeRegistry::NameOf(as));
    }
    return cast;
}

}  // namespace Zelk::Helper
