/*
 * Turns field kinds into words, looks up fields and operations by name, and keeps the one store of
 * component classes that the registry's static functions share. A class enters through Add, which
 * hands its ownership to the store; the other functions then find it by name or by C++ type, or
 * list the whole store.
 */
#include "engine/core/ClassRegistry.h"

namespace Engine {

const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Integer: return "integer";
        case FieldKind::Float: return "float";
        case FieldKind::Boolean: return "boolean";
        case FieldKind::Text: return "text";
        case FieldKind::Enumeration: return "enumeration";
        case FieldKind::Vector: return "vector";
        case FieldKind::Color: return "colour";
        case FieldKind::Array: return "array";
        case FieldKind::Record: return "record";
        case FieldKind::ObjectRef: return "object reference";
        case FieldKind::ComponentRef: return "component reference";
        case FieldKind::AssetRef: return "asset reference";
        case FieldKind::SceneEvent: return "scene event";
    }
    // The switch has no default, so a compiler can warn when a new kind lacks a case; a value
    // outside the cases ends here.
    return "?";
}

// Scans in order, so of two fields with one name the first wins; null when none matches.
const FieldInfo* ClassInfo::FindField(const std::string& fieldName) const {
    for (const auto& field : Fields) {
        if (field.Name == fieldName) {
            return &field;
        }
    }
    return nullptr;
}

const OperationInfo* ComponentClass::FindOperation(const std::string& operationName) const {
    for (const auto& operation : Operations) {
        if (operation.Name == operationName) {
            return &operation;
        }
    }
    return nullptr;
}

namespace {

ClassStore<ComponentClass>& Components() {
    // Built on the first call, so classes may register during static initialisation whatever order
    // the source files are initialised in.
    static ClassStore<ComponentClass> store;
    return store;
}

}  // namespace

ComponentClass& ComponentRegistry::Add(std::unique_ptr<ComponentClass> info) { return Components().Add(std::move(info)); }
const ComponentClass* ComponentRegistry::Find(const std::string& name) { return Components().Find(name); }
ComponentClass* ComponentRegistry::FindByType(std::type_index type) { return Components().FindByType(type); }
std::vector<const ComponentClass*> ComponentRegistry::All() { return Components().All(); }

}  // namespace Engine
