// The object-tree reader of content files and the registry-driven tree copy shared by prefab nesting and
// Instantiate.
#include "platform/assets/ContentLoader.h"

#include "platform/Log.h"
#include "platform/World.h"

#include <array>
#include <typeinfo>

namespace vh {

using content::ChildPointer;
using content::Describe;

namespace {

// Deep enough for any authored hierarchy; deeper input is refused before it can exhaust the stack.
constexpr int kMaxDepth = 64;

// Copies a tree in two passes that share this state. CopyStructure creates objects and components
// and enters each original with its copy in map; CopyObjectTree then works through jobs to copy
// the fields, with this object as their context for references. If A refers to B in the same tree,
// the copy of A gets the copy of B. Remap can be relied on only after the first pass, since
// something not copied yet looks like something outside the tree.
class TreeCopy final : public CopyContext {
public:
    explicit TreeCopy(const ContentRegistry& registry) : registry_(registry) {}
    const ContentRegistry& registry() const override { return registry_; }
    Object* Remap(Object* original) const override {
        auto it = map.find(original);
        return it == map.end() ? original : it->second;
    }

    struct Job {
        const Component* source;
        Component* target;
        const TypeInfo* info;
    };
    std::unordered_map<const Object*, Object*> map;
    std::vector<Job> jobs;

private:
    const ContentRegistry& registry_;
};

// Creates the dormant copy of one object, then recurses into its children; registered fields are
// left to the jobs. A parent takes precedence over a scene, which is why the recursion can pass no
// scene.
SceneObject* CopyStructure(const SceneObject& source, TreeCopy& copy, Scene* scene, Transform* parent) {
    World& world = source.world();
    SceneObject* object = parent  ? world.CreateObject(source.name, parent, Creation::Dormant)
                          : scene ? world.CreateObjectInScene(*scene, source.name, Creation::Dormant)
                                  : world.CreateObject(source.name, nullptr, Creation::Dormant);
    object->layer = source.layer;
    object->tag = source.tag;
    object->SetActive(source.activeSelf());
    Transform& from = source.transform();
    Transform& to = object->transform();
    to.SetLocalPosition(from.localPosition());
    to.SetLocalRotation(from.localRotation());
    to.SetLocalScale(from.localScale());
    copy.map[&source] = object;
    copy.map[&from] = &to;
    for (const auto& component : source.components()) {
        // The new object already has its Transform, filled just above, so the one in the list must
        // not be attached as well.
        if (dynamic_cast<const Transform*>(component.get()))
            continue;
        const Component& c = *component;
        // typeid of the reference gives the dynamic type, so the lookup is by exact class. A
        // subclass that is not registered itself is left out, not copied as its registered base.
        const TypeInfo* info = copy.registry().Find(std::type_index(typeid(c)));
        if (!info || !info->create) {
            Log::Warning("Instantiate: component " + copy.registry().TypeName(typeid(c)) + " of '" + source.name +
                             "' is not registered and was not copied",
                         &source);
            continue;
        }
        Component* target = object->AttachComponent(info->create(), info->hooks);
        target->SetEnabled(c.enabled());
        copy.map[&c] = target;
        copy.jobs.push_back({&c, target, info});
    }
    for (Transform* child : from.children())
        CopyStructure(child->sceneObject(), copy, nullptr, &to);
    return object;
}

} // namespace

SceneObject* CopyObjectTree(const SceneObject& original, const ContentRegistry& registry, Scene* scene,
                            Transform* parent) {
    // Structure first, so references to any object or component of the tree find their copy.
    TreeCopy copy(registry);
    SceneObject* root = CopyStructure(original, copy, scene, parent);
    for (const TreeCopy::Job& job : copy.jobs) {
        // fromComponent turns the base pointer into the address that the field functions of this
        // type expect. It takes a non-const pointer, hence the cast; the source is passed on as
        // const.
        const void* source = job.info->fromComponent(const_cast<Component*>(job.source));
        void* target = job.info->fromComponent(job.target);
        for (const FieldInfo& field : job.info->fields)
            field.copy(source, target, copy);
    }
    return root;
}

ContentLoader::ContentLoader(World& world, const ContentRegistry& registry, TemplateSource& templates,
                             std::string fileLabel)
    : world_(world), registry_(registry), templates_(templates), file_(std::move(fileLabel)) {}

// Records the fault and returns, so the caller has to skip the bad value itself. With the label
// a.json and the pointer /objects/0/layer the entry reads "a.json: /objects/0/layer: reason"; an
// empty pointer, meaning the whole document, drops the middle part.
void ContentLoader::Fault(const std::string& pointer, std::string reason) {
    faults_.push_back(file_ + ": " + (pointer.empty() ? "" : pointer + ": ") + reason);
}

// Joins the faults without removing them, so failed() still answers the same afterwards. Without
// faults the message is empty, so ask failed() first.
Error ContentLoader::TakeError() const {
    std::string message;
    for (const std::string& f : faults_)
        message += (message.empty() ? "" : "\n") + f;
    return MakeError(message);
}

// Only queues the reference, because the id may belong to an object further down the file. The
// pointer is kept so that a fault found in ResolveReferences still names the place of the
// reference.
void ContentLoader::ResolveObject(const std::string& pointer, std::string id, Assign assign) {
    pending_.push_back({pointer, std::move(id), std::move(assign), false});
}

void ContentLoader::ResolvePrefab(const std::string& pointer, std::string path, Assign assign) {
    pending_.push_back({pointer, std::move(path), std::move(assign), true});
}

// Builds every entry it can, so the result may be shorter than the list. Roots are returned even
// when faults were recorded; the caller has to ask failed() before using them.
std::vector<SceneObject*> ContentLoader::BuildScene(const Json& document, Scene& scene) {
    std::vector<SceneObject*> roots;
    if (!document.is_object()) {
        Fault("", "expected a scene {\"objects\": [...]}, got " + Describe(document));
        return roots;
    }
    for (const auto& [key, value] : document.items()) {
        if (key != "objects")
            Fault(ChildPointer("", key), "unknown key '" + key + "' of a scene (expected \"objects\")");
    }
    auto it = document.find("objects");
    // A scene without the key counts as empty, not as faulty.
    if (it == document.end())
        return roots;
    if (!it->is_array()) {
        Fault("/objects", "expected a list of objects, got " + Describe(*it));
        return roots;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        if (SceneObject* root = BuildObject((*it)[i], ChildPointer("/objects", i), &scene, nullptr, 0, nullptr))
            roots.push_back(root);
    }
    return roots;
}

// Starts from an empty pointer, so faults read /name or /children/0. Returns null, without calling
// onRoot, when the document is not an object.
SceneObject* ContentLoader::BuildPrefab(const Json& document, Scene& holder,
                                        const std::function<void(SceneObject&)>& onRoot) {
    return BuildObject(document, "", &holder, nullptr, 0, &onRoot);
}

// Creates or copies the object, records it, then applies the keys and recurses into the children.
// Null comes back only for a value that is no object or is nested too deep; after other faults the
// partly filled object is returned so that checking can go on.
SceneObject* ContentLoader::BuildObject(const Json& j, const std::string& pointer, Scene* scene, Transform* parent,
                                        int depth, const std::function<void(SceneObject&)>* onRoot) {
    if (!j.is_object()) {
        Fault(pointer, "expected an object, got " + Describe(j));
        return nullptr;
    }
    // The root has depth 0 and each child list adds 1, so depth 64 is still built and 65 is
    // refused with everything below it.
    if (depth > kMaxDepth) {
        Fault(pointer, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return nullptr;
    }
    static constexpr std::array<std::string_view, 9> kKeys = {"name",      "id",         "layer",    "tag",   "active",
                                                              "transform", "components", "children", "prefab"};
    for (const auto& [key, value] : j.items()) {
        if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end())
            Fault(ChildPointer(pointer, key), "unknown key '" + key + "' of an object");
    }

    // A prefab instance starts as a copy of the finished template; the entry's keys then override it.
    SceneObject* object = nullptr;
    bool isInstance = false;
    if (auto it = j.find("prefab"); it != j.end()) {
        std::string at = ChildPointer(pointer, "prefab");
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            Fault(at, "expected a prefab path, got " + Describe(*it));
        } else {
            // Nest asks for a finished template, since the copy is taken at once and would miss
            // whatever the template gained later.
            auto loaded = templates_.LoadTemplate(it->get_ref<const std::string&>(), TemplateSource::Use::Nest);
            if (loaded.IsError())
                Fault(at, loaded.GetError().message);
            else
                object = CopyObjectTree(*loaded.Value(), registry_, parent ? nullptr : scene, parent);
            isInstance = true;
        }
    }
    if (!object) {
        // Also the stand-in for a prefab that failed, so the rest of the entry is still checked.
        object = parent ? world_.CreateObject("SceneObject", parent, Creation::Dormant)
                        : world_.CreateObjectInScene(*scene, "SceneObject", Creation::Dormant);
    }
    // Only roots are recorded, as children hang under them. This comes before the other keys are
    // read, so DiscardBuilt reaches the root however many faults follow.
    if (!parent)
        built_.emplace_back(object);
    if (onRoot)
        (*onRoot)(*object);

    if (auto it = j.find("name"); it != j.end()) {
        std::string fault = it->is_string()
                                ? content::TextFault(*it->get_ptr<const std::string*>(), content::kMaxNameBytes)
                                : "expected a text, got " + Describe(*it);
        if (fault.empty())
            object->name = it->get<std::string>();
        else
            Fault(ChildPointer(pointer, "name"), fault);
    }
    // emplace does not replace, so with a duplicate id the first object keeps it and references go
    // there. Ids written inside a nested prefab are not entered, because copying its template does
    // not touch ids_.
    if (auto it = j.find("id"); it != j.end()) {
        std::string at = ChildPointer(pointer, "id");
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            Fault(at, "expected an id text, got " + Describe(*it));
        else if (!ids_.emplace(it->get<std::string>(), object).second)
            Fault(at, "id '" + it->get<std::string>() + "' is used twice in this file");
    }
    if (auto it = j.find("layer"); it != j.end()) {
        int layer = object->layer;
        // LoadInt returns nothing, so the fault count shows whether it failed. For 3.5 the count
        // has grown and the old layer is written back; for 32 it has not, and the range fault is
        // added.
        size_t before = faults_.size();
        content::LoadInt(*it, layer, *this, ChildPointer(pointer, "layer"));
        if (faults_.size() == before && (layer < 0 || layer > 31))
            Fault(ChildPointer(pointer, "layer"), "a layer is 0 to 31, got " + Describe(*it));
        else
            object->layer = layer;
    }
    if (auto it = j.find("tag"); it != j.end())
        content::Value<std::string>::Load(*it, object->tag, *this, ChildPointer(pointer, "tag"));
    if (auto it = j.find("active"); it != j.end()) {
        bool active = object->activeSelf();
        content::Value<bool>::Load(*it, active, *this, ChildPointer(pointer, "active"));
        object->SetActive(active);
    }
    if (auto it = j.find("transform"); it != j.end())
        LoadTransform(*it, ChildPointer(pointer, "transform"), object->transform());
    if (auto it = j.find("components"); it != j.end())
        BuildComponents(*it, ChildPointer(pointer, "components"), *object, isInstance);
    if (auto it = j.find("children"); it != j.end()) {
        std::string at = ChildPointer(pointer, "children");
        if (!it->is_array()) {
            Fault(at, "expected a list of objects, got " + Describe(*it));
        } else {
            // Children are new objects even on an instance: they join those copied from the
            // template and do not override them. A refused child returns null, which needs no
            // handling because its fault is already recorded.
            for (size_t i = 0; i < it->size(); ++i)
                BuildObject((*it)[i], ChildPointer(at, i), nullptr, &object->transform(), depth + 1, nullptr);
        }
    }
    return object;
}

// Each part starts from its current value, so absent keys and refused values keep what a template
// set. Vectors may also name single axes: with a position of (1, 0, 3), {"y": 2} gives (1, 2, 3).
void ContentLoader::LoadTransform(const Json& j, const std::string& pointer, Transform& transform) {
    if (!j.is_object()) {
        Fault(pointer, "expected {\"position\", \"rotation\", \"scale\"}, got " + Describe(j));
        return;
    }
    for (const auto& [key, value] : j.items()) {
        std::string at = ChildPointer(pointer, key);
        if (key == "position") {
            Vector3 p = transform.localPosition();
            content::Value<Vector3>::Load(value, p, *this, at);
            transform.SetLocalPosition(p);
        } else if (key == "rotation") {
            Quaternion q = transform.localRotation();
            content::Value<Quaternion>::Load(value, q, *this, at);
            transform.SetLocalRotation(q);
        } else if (key == "scale") {
            Vector3 s = transform.localScale();
            content::Value<Vector3>::Load(value, s, *this, at);
            transform.SetLocalScale(s);
        } else {
            Fault(at, "unknown key '" + key + "' of a transform (position, rotation, scale)");
        }
    }
}

void ContentLoader::BuildComponents(const Json& list, const std::string& pointer, SceneObject& object,
                                    bool isInstance) {
    if (!list.is_array()) {
        Fault(pointer, "expected a list of components, got " + Describe(list));
        return;
    }
    // On a prefab instance the k-th entry of a type overrides the k-th component of that type, so no
    // component is loaded twice; entries beyond those add components.
    std::unordered_map<const TypeInfo*, size_t> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string at = ChildPointer(pointer, i);
        const Json& entry = list[i];
        if (!entry.is_object()) {
            Fault(at, "expected a component {\"component\": type, ...}, got " + Describe(entry));
            continue;
        }
        auto typeIt = entry.find("component");
        if (typeIt == entry.end() || !typeIt->is_string()) {
            Fault(ChildPointer(at, "component"), "expected the component type name");
            continue;
        }
        const std::string& typeName = typeIt->get_ref<const std::string&>();
        const TypeInfo* info = registry_.FindComponent(typeName);
        if (!info) {
            Fault(ChildPointer(at, "component"), "unknown component type '" + typeName + "'");
            continue;
        }
        Component* component = nullptr;
        if (isInstance) {
            // Number of earlier entries of this type. If the template has two such components, the
            // first entry gets 0 and takes the first, the second gets 1 and takes the second, and
            // the third gets 2, finds no match and attaches a new one.
            size_t wanted = seen[info]++;
            for (const auto& c : object.components()) {
                const Component& existing = *c;
                if (std::type_index(typeid(existing)) == info->type && wanted-- == 0) {
                    component = c.get();
                    break;
                }
            }
        }
        if (!component) {
            if (!info->create) {
                Fault(ChildPointer(at, "component"), typeName + " is abstract and cannot be placed on an object");
                continue;
            }
            component = object.AttachComponent(info->create(), info->hooks);
        }
        // The field readers take an untyped owner, so it must come from the same TypeInfo as the
        // fields.
        void* owner = info->fromComponent(component);
        for (const auto& [key, value] : entry.items()) {
            if (key == "component")
                continue;
            std::string fieldAt = ChildPointer(at, key);
            // Handled before FindField, so a registered field called "enabled" could not be
            // reached from a file.
            if (key == "enabled") {
                bool enabled = component->enabled();
                content::Value<bool>::Load(value, enabled, *this, fieldAt);
                component->SetEnabled(enabled);
                continue;
            }
            const FieldInfo* field = info->FindField(key);
            if (!field) {
                Fault(fieldAt, typeName + " has no field '" + key + "'");
                continue;
            }
            field->load(value, owner, *this, fieldAt);
        }
    }
}

// Has to run after the build, when ids_ holds every id of the file, and before DiscardBuilt, which
// empties the queue. A failed reference does not stop the ones after it.
void ContentLoader::ResolveReferences() {
    // Loading a prefab may fault; walk by index since nothing appends to this file's list meanwhile.
    for (size_t i = 0; i < pending_.size(); ++i) {
        PendingRef& ref = pending_[i];
        SceneObject* target = nullptr;
        if (!ref.prefab) {
            auto it = ids_.find(ref.key);
            if (it == ids_.end()) {
                Fault(ref.pointer, "no object with id '" + ref.key + "' in this file");
                continue;
            }
            target = it->second;
        } else {
            // Unlike nesting, this may give a template that is still being built, so assign cannot
            // count on its fields being filled in.
            auto loaded = templates_.LoadTemplate(ref.key, TemplateSource::Use::Reference);
            if (loaded.IsError()) {
                Fault(ref.pointer, loaded.GetError().message);
                continue;
            }
            target = loaded.Value();
        }
        // assign answers with the reason for a refusal; an empty text means that it accepted the
        // target.
        std::string reason = ref.assign(*target);
        if (!reason.empty())
            Fault(ref.pointer, reason);
    }
    pending_.clear();
}

// Undoes phase 1 but keeps the faults, so TakeError still works afterwards. Ids and pending
// references are dropped too, because they would lead to destroyed objects.
void ContentLoader::DiscardBuilt() {
    for (Ref<SceneObject>& root : built_) {
        if (SceneObject* object = root.Get())
            world_.DestroyDormant(object);
    }
    built_.clear();
    ids_.clear();
    pending_.clear();
}

} // namespace vh
