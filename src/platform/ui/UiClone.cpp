// Copying UI element trees.
#include "platform/ui/UiClone.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"

#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace vh {

namespace {

UiObjectCloner& InstalledCloner() {
    static UiObjectCloner cloner;
    return cloner;
}

struct Copied {
    Component* source;
    Component* copy;
};

// Builds the copy depth first. Each object, transform and component copied here goes into the map,
// but references are left alone, since their targets may not have been copied yet.
SceneObject* CopyTree(SceneObject& source, Transform* parent, CloneMap& map, std::vector<Copied>& copied) {
    World& world = source.world();
    SceneObject* copy = world.CreateObject(source.name, parent, Creation::Dormant);
    copy->layer = source.layer;
    copy->tag = source.tag;
    copy->SetActive(source.activeSelf());
    Transform& st = source.transform();
    Transform& ct = copy->transform();
    ct.SetLocalPosition(st.localPosition());
    ct.SetLocalRotation(st.localRotation());
    ct.SetLocalScale(st.localScale());
    map.Add(&source, copy);
    map.Add(&st, &ct);
    for (const auto& c : source.components()) {
        if (c.get() == &st)
            continue;
        // Handled before the UiCloneable case and left out of the copied list, so a RectTransform
        // never gets a RemapReferences call.
        if (auto* rect = dynamic_cast<RectTransform*>(c.get())) {
            auto* r = copy->AddComponent<RectTransform>();
            r->CopyFrom(*rect);
            map.Add(rect, r);
            continue;
        }
        if (auto* cloneable = dynamic_cast<UiCloneable*>(c.get())) {
            Component* made = cloneable->CloneInto(*copy);
            map.Add(c.get(), made);
            copied.push_back({c.get(), made});
            continue;
        }
        // Static, so a type is reported once per process and not once per clone.
        static std::set<std::string> warned;
        const Component& uncopied = *c;
        std::string type = typeid(uncopied).name();
        if (warned.insert(type).second)
            Log::Warning("UI clone: component type " + type +
                         " cannot be copied by the built-in cloner; the copy "
                         "has none");
    }
    std::vector<Transform*> children = st.children().ToVector();
    for (Transform* child : children)
        CopyTree(child->sceneObject(), &ct, map, copied);
    return copy;
}

SceneObject* BuiltInClone(SceneObject& source, Transform* parent) {
    CloneMap map;
    std::vector<Copied> copied;
    SceneObject* root = CopyTree(source, parent, map, copied);
    // A second pass, because a component may refer to one that the walk reached later. Only
    // components that passed the same cast in CopyTree are listed, so the cast cannot give null
    // here.
    for (const Copied& c : copied)
        dynamic_cast<UiCloneable*>(c.source)->RemapReferences(*c.copy, map);
    return root;
}

} // namespace

void SetUiObjectCloner(UiObjectCloner cloner) {
    InstalledCloner() = std::move(cloner);
}

SceneObject* CloneUIObject(SceneObject& source, std::string_view name, Vector3 posOffset) {
    Transform* parent = source.transform().parent();
    const UiObjectCloner& installed = InstalledCloner();
    SceneObject* copy = installed ? installed(source, parent) : BuiltInClone(source, parent);
    if (!copy)
        return nullptr;
    // An installed cloner may have put the copy elsewhere. The parent has to be right before the
    // local position is set below.
    if (copy->transform().parent() != parent)
        copy->transform().SetParent(parent, false);
    copy->name = name.empty() ? source.name : std::string(name);
    copy->transform().SetLocalPosition(source.transform().localPosition() + posOffset);
    copy->transform().SetLocalScale(Vector3::one());
    // A new tree is still dormant. It is woken only under an awake parent or at the root; under a
    // dormant parent it stays dormant too.
    if (copy->IsDormant() && (!parent || !parent->sceneObject().IsDormant()))
        source.world().Wake(*copy);
    return copy;
}

} // namespace vh
