// The content type registry: every component, record and enumeration that content files may name, with the
// authored fields of each, declared once. The same declaration loads a field from JSON, copies it when an
// object is instantiated and names it in error messages.
//
// Example:
//
//     struct UnitStat {
//         float damageMin = 5;
//         std::vector<int> cost;
//         static void Describe(TypeBuilder<UnitStat>& t) {
//             t.Field("damageMin", &UnitStat::damageMin);
//             t.Field("cost", &UnitStat::cost);
//         }
//     };
//     void UnitTower::Describe(TypeBuilder<UnitTower>& t) {
//         t.Base<Unit>();                                   // the fields registered for Unit
//         t.Field("type", &UnitTower::type);               // a registered enum, by name or number
//         t.Field("stats", &UnitTower::stats);             // std::vector<UnitStat>, a registered record
//         t.Field("nextLevelTowerList", &UnitTower::nextLevelTowerList); // std::vector<Ref<UnitTower>>
//     }
//
//     ContentRegistry& r = ContentRegistry::Default();
//     r.RegisterEnum<_TowerType>("_TowerType", {{"Turret", 0}, {"AOE", 1}});
//     r.RegisterRecord<UnitStat>("UnitStat");
//     r.RegisterComponent<Unit>("Unit");          // abstract types register too, for Base<Unit>()
//     r.RegisterComponent<UnitTower>("UnitTower");
//
// Register a base before the types that derive from it, and records and enums before content is loaded.
// Field kinds: int, float, double, bool, std::string, registered enums, Vector2, Vector3, Quaternion, Color,
// AssetName, registered records (by value), Ref<SceneObject> and Ref<T> of a component type, and
// std::vector of any of these. The file format is described in content/README.md.
#pragma once

#include "platform/Assert.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Quaternion.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Vector2.h"
#include "platform/Vector3.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vh {

using Json = nlohmann::json;

class ContentRegistry;

// The name of a sprite, clip or material. Empty means none; a loaded name is never empty and never a path
// that climbs out of the content folder.
struct AssetName {
    std::string name;

    bool empty() const { return name.empty(); }
    bool operator==(const AssetName&) const = default;
};

// What a field loader needs from the file being loaded. Faults are collected, never thrown, so one pass
// reports every fault of a file.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual const ContentRegistry& registry() const = 0;
    virtual void Fault(const std::string& pointer, std::string reason) = 0;
    // Returns "" when the target fits, otherwise the reason it does not.
    using Assign = std::function<std::string(SceneObject& target)>;
    // References are resolved once the whole file is built, so they may point forward.
    virtual void ResolveObject(const std::string& pointer, std::string id, Assign assign) = 0;
    virtual void ResolvePrefab(const std::string& pointer, std::string path, Assign assign) = 0;
};

// Maps objects and components of a copied tree to their copies; everything else maps to itself.
class CopyContext {
public:
    virtual ~CopyContext() = default;
    virtual const ContentRegistry& registry() const = 0;
    virtual Object* Remap(Object* original) const = 0;
};

struct FieldInfo {
    std::string name;
    std::function<void(const Json& value, void* owner, LoadContext& ctx, const std::string& pointer)> load;
    std::function<void(const void* source, void* target, const CopyContext& ctx)> copy;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    bool isComponent = false;
    // Null for records and abstract component types.
    std::function<std::unique_ptr<Component>()> create;
    uint8_t hooks = 0;
    void* (*fromComponent)(Component*) = nullptr;
    std::vector<FieldInfo> fields;

    const FieldInfo* FindField(std::string_view fieldName) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
};

template <typename T> class TypeBuilder {
public:
    TypeBuilder(const ContentRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

    // M may be a member of a base of T (`&UnitTower::unitName` declared in Unit).
    template <typename C, typename M> TypeBuilder& Field(std::string name, M C::*member);
    // A number that may not be negative (counts, intervals, delays): a value below 0 is a fault.
    template <typename C, typename M> TypeBuilder& NonNegative(std::string name, M C::*member);
    // Takes over every field registered for B, a registered base of T.
    template <typename B> TypeBuilder& Base();

private:
    void Add(FieldInfo field);
    const ContentRegistry& registry_;
    TypeInfo& info_;
};

class ContentRegistry {
public:
    ContentRegistry() = default;
    ContentRegistry(const ContentRegistry&) = delete;
    ContentRegistry& operator=(const ContentRegistry&) = delete;

    // The game's registry; tests build their own.
    static ContentRegistry& Default();

    template <typename T> void RegisterComponent(std::string name, void (*describe)(TypeBuilder<T>&) = nullptr);
    template <typename T> void RegisterRecord(std::string name, void (*describe)(TypeBuilder<T>&) = nullptr);
    template <typename E>
    void RegisterEnum(std::string name, std::initializer_list<std::pair<std::string, int64_t>> values);

    const TypeInfo* FindComponent(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <typename T> const TypeInfo* Find() const { return Find(std::type_index(typeid(T))); }
    const EnumInfo* FindEnum(std::type_index type) const;
    // The registered name, or a readable fallback for unregistered types.
    std::string TypeName(std::type_index type) const;
    std::vector<std::string> ComponentNames() const;

private:
    TypeInfo& Add(std::string name, std::type_index type, bool component);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::map<std::string, TypeInfo*, std::less<>> components_;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
    std::map<std::string, std::type_index, std::less<>> enumNames_;
};

// Platform types that content may name (the transform is built into the object format).
void RegisterPlatformTypes(ContentRegistry& registry);

namespace content {

// How one kind of value is read from JSON and copied. The primary template covers enums and records.
template <typename T> struct Value;

std::string Describe(const Json& value);
// Longer than any authored text; a name is far shorter still.
inline constexpr size_t kMaxTextBytes = 4096;
inline constexpr size_t kMaxNameBytes = 256;
// "" when the text fits, else what is wrong with it ("the text contains a NUL byte").
std::string TextFault(const std::string& text, size_t maxBytes);
std::string ChildPointer(const std::string& pointer, std::string_view key);
std::string ChildPointer(const std::string& pointer, size_t index);
void LoadEnum(const Json& j, int64_t& out, std::type_index type, LoadContext& ctx, const std::string& pointer);
void LoadRecord(const Json& j, void* record, std::type_index type, LoadContext& ctx, const std::string& pointer);
void CopyRecordFields(const void* source, void* target, std::type_index type, const CopyContext& ctx);
// Parses {"ref": id} or {"prefab": path}; null is no reference. False after a fault.
enum class RefKind { None, Object, Prefab };
bool ParseReference(const Json& j, RefKind& kind, std::string& key, LoadContext& ctx, const std::string& pointer);
void LoadNumber(const Json& j, double& out, LoadContext& ctx, const std::string& pointer);
void LoadInt(const Json& j, int& out, LoadContext& ctx, const std::string& pointer);

template <typename T> struct Value {
    static_assert(std::is_enum_v<T> ||
                      (std::is_class_v<T> && std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>),
                  "a content field must be a number, bool, string, enum, math type, AssetName, Ref, vector or "
                  "a registered record");
    static void Load(const Json& j, T& out, LoadContext& ctx, const std::string& pointer) {
        if constexpr (std::is_enum_v<T>) {
            int64_t v = static_cast<int64_t>(out);
            LoadEnum(j, v, typeid(T), ctx, pointer);
            out = static_cast<T>(v);
        } else {
            LoadRecord(j, &out, typeid(T), ctx, pointer);
        }
    }
    static void Copy(const T& source, T& target, const CopyContext& ctx) {
        target = source;
        if constexpr (!std::is_enum_v<T>)
            CopyRecordFields(&source, &target, typeid(T), ctx);
    }
};

template <typename T> struct Plain {
    static void Copy(const T& source, T& target, const CopyContext&) { target = source; }
};

template <> struct Value<int> : Plain<int> {
    static void Load(const Json& j, int& out, LoadContext& ctx, const std::string& p) { LoadInt(j, out, ctx, p); }
};
template <> struct Value<double> : Plain<double> {
    static void Load(const Json& j, double& out, LoadContext& ctx, const std::string& p) { LoadNumber(j, out, ctx, p); }
};
template <> struct Value<float> : Plain<float> {
    static void Load(const Json& j, float& out, LoadContext& ctx, const std::string& p);
};
template <> struct Value<bool> : Plain<bool> {
    static void Load(const Json& j, bool& out, LoadContext& ctx, const std::string& p);
};
template <> struct Value<std::string> : Plain<std::string> {
    static void Load(const Json& j, std::string& out, LoadContext& ctx, const std::string& p);
};
template <> struct Value<Vector2> : Plain<Vector2> {
    static void Load(const Json& j, Vector2& out, LoadContext& ctx, const std::string& p);
};
template <> struct Value<Vector3> : Plain<Vector3> {
    static void Load(const Json& j, Vector3& out, LoadContext& ctx, const std::string& p);
};
template <> struct Value<Quaternion> : Plain<Quaternion> {
    static void Load(const Json& j, Quaternion& out, LoadContext& ctx, const std::string& p);
};
template <> struct Value<Color> : Plain<Color> {
    static void Load(const Json& j, Color& out, LoadContext& ctx, const std::string& p);
};
template <> struct Value<AssetName> : Plain<AssetName> {
    static void Load(const Json& j, AssetName& out, LoadContext& ctx, const std::string& p);
};

template <typename U> struct Value<std::vector<U>> {
    static void Load(const Json& j, std::vector<U>& out, LoadContext& ctx, const std::string& pointer) {
        if (!j.is_array()) {
            ctx.Fault(pointer, "expected a list, got " + Describe(j));
            return;
        }
        // Sized once: elements are loaded in place and pending references keep their addresses.
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            Value<U>::Load(j[i], out[i], ctx, ChildPointer(pointer, i));
    }
    static void Copy(const std::vector<U>& source, std::vector<U>& target, const CopyContext& ctx) {
        target.clear();
        target.resize(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            Value<U>::Copy(source[i], target[i], ctx);
    }
};

template <typename U> struct Value<Ref<U>> {
    static_assert(std::is_same_v<U, SceneObject> || std::is_base_of_v<Component, U>,
                  "a reference field points at a scene object or a component");
    static void Load(const Json& j, Ref<U>& out, LoadContext& ctx, const std::string& pointer) {
        out = nullptr;
        RefKind kind = RefKind::None;
        std::string key;
        if (!ParseReference(j, kind, key, ctx, pointer) || kind == RefKind::None)
            return;
        Ref<U>* target = &out;
        const ContentRegistry* registry = &ctx.registry();
        LoadContext::Assign assign = [target, registry](SceneObject& object) -> std::string {
            if constexpr (std::is_same_v<U, SceneObject>) {
                (void)registry; // only component references name their type in the message
                *target = &object;
            } else {
                U* component = object.GetComponent<U>();
                if (!component)
                    return "'" + object.name + "' has no " + registry->TypeName(typeid(U)) + " component";
                *target = component;
            }
            return {};
        };
        if (kind == RefKind::Object)
            ctx.ResolveObject(pointer, std::move(key), std::move(assign));
        else
            ctx.ResolvePrefab(pointer, std::move(key), std::move(assign));
    }
    static void Copy(const Ref<U>& source, Ref<U>& target, const CopyContext& ctx) {
        U* original = source.Get();
        target = original ? static_cast<U*>(ctx.Remap(original)) : nullptr;
    }
};

} // namespace content

template <typename T> void TypeBuilder<T>::Add(FieldInfo field) {
    VH_ASSERT(!info_.FindField(field.name), "field registered twice");
    VH_ASSERT(!info_.isComponent || (field.name != "component" && field.name != "enabled"),
              "'component' and 'enabled' are keys of the component entry itself");
    info_.fields.push_back(std::move(field));
}

template <typename T>
template <typename C, typename M>
TypeBuilder<T>& TypeBuilder<T>::Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
    FieldInfo field;
    field.name = std::move(name);
    field.load = [member](const Json& j, void* owner, LoadContext& ctx, const std::string& pointer) {
        C& object = *static_cast<T*>(owner);
        content::Value<M>::Load(j, object.*member, ctx, pointer);
    };
    field.copy = [member](const void* source, void* target, const CopyContext& ctx) {
        const C& from = *static_cast<const T*>(source);
        C& to = *static_cast<T*>(target);
        content::Value<M>::Copy(from.*member, to.*member, ctx);
    };
    Add(std::move(field));
    return *this;
}

template <typename T>
template <typename C, typename M>
TypeBuilder<T>& TypeBuilder<T>::NonNegative(std::string name, M C::*member) {
    static_assert(std::is_arithmetic_v<M>, "NonNegative takes a number field");
    Field(std::move(name), member);
    FieldInfo& field = info_.fields.back();
    field.load = [load = field.load](const Json& j, void* owner, LoadContext& ctx, const std::string& pointer) {
        if (j.is_number() && j.get<double>() < 0.0) {
            ctx.Fault(pointer, "may not be negative, got " + content::Describe(j));
            return;
        }
        load(j, owner, ctx, pointer);
    };
    return *this;
}

template <typename T> template <typename B> TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>() takes a base class of the type");
    const TypeInfo* base = registry_.template Find<B>();
    VH_ASSERT(base, "register the base type before the types derived from it");
    for (const FieldInfo& inherited : base->fields) {
        FieldInfo field;
        field.name = inherited.name;
        auto load = inherited.load;
        auto copy = inherited.copy;
        field.load = [load](const Json& j, void* owner, LoadContext& ctx, const std::string& pointer) {
            load(j, static_cast<B*>(static_cast<T*>(owner)), ctx, pointer);
        };
        field.copy = [copy](const void* source, void* target, const CopyContext& ctx) {
            copy(static_cast<const B*>(static_cast<const T*>(source)), static_cast<B*>(static_cast<T*>(target)), ctx);
        };
        Add(std::move(field));
    }
    return *this;
}

template <typename T> void ContentRegistry::RegisterComponent(std::string name, void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponent takes a component type");
    TypeInfo& info = Add(std::move(name), typeid(T), true);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.hooks = detail::HookMask<T>();
    }
    info.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    TypeBuilder<T> builder(*this, info);
    if (describe)
        describe(builder);
    else if constexpr (requires { T::Describe(builder); })
        T::Describe(builder);
}

template <typename T> void ContentRegistry::RegisterRecord(std::string name, void (*describe)(TypeBuilder<T>&)) {
    static_assert(!std::is_base_of_v<Object, T>, "scene objects and components are not records");
    static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>, "a record is a plain struct");
    TypeInfo& info = Add(std::move(name), typeid(T), false);
    TypeBuilder<T> builder(*this, info);
    if (describe)
        describe(builder);
    else if constexpr (requires { T::Describe(builder); })
        T::Describe(builder);
}

template <typename E>
void ContentRegistry::RegisterEnum(std::string name, std::initializer_list<std::pair<std::string, int64_t>> values) {
    static_assert(std::is_enum_v<E>, "RegisterEnum takes an enumeration");
    VH_ASSERT(!enums_.contains(typeid(E)) && !enumNames_.contains(name), "enum registered twice");
    auto info = std::make_unique<EnumInfo>();
    info->name = name;
    info->values.assign(values.begin(), values.end());
    enumNames_.emplace(std::move(name), std::type_index(typeid(E)));
    enums_.emplace(std::type_index(typeid(E)), std::move(info));
}

} // namespace vh
