#include "presentation/CombineMesh.h"

#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/render/MeshRenderer.h"

#include <memory>

namespace vh {

void CombineMesh::Start() {
    Transform& self = transform();
    // Every renderer below this object is a part; this object's own renderer (made when missing) receives
    // the merge and is never a part itself.
    std::vector<MeshRenderer*> parts;
    for (MeshRenderer* r : sceneObject().GetComponentsInChildren<MeshRenderer>(false)) {
        if (&r->sceneObject() != &sceneObject())
            parts.push_back(r);
    }
    if (parts.empty())
        return;
    auto merged = std::make_shared<Mesh>();
    for (MeshRenderer* part : parts) {
        const Mesh& mesh = part->mesh();
        Transform& t = part->transform();
        Color color = part->DrawColor();
        uint32_t base = static_cast<uint32_t>(merged->positions.size());
        // Vertices move into this object's space, so the merged mesh is drawn where the parts were.
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            merged->positions.push_back(self.InverseTransformPoint(t.TransformPoint(mesh.positions[i])));
            Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
            merged->normals.push_back(self.InverseTransformDirection(t.TransformDirection(n)).normalized());
            merged->uvs.push_back(i < mesh.uvs.size() ? mesh.uvs[i] : Vector2{});
            Color vertex = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
            merged->colors.push_back(
                Color(vertex.r * color.r, vertex.g * color.g, vertex.b * color.b, vertex.a * color.a));
        }
        for (uint32_t index : mesh.indices)
            merged->indices.push_back(base + index);
        part->SetEnabled(false);
    }
    MeshRenderer* own = GetComponent<MeshRenderer>();
    if (!own)
        own = sceneObject().AddComponent<MeshRenderer>();
    own->SetMesh(merged);
    // The part colours live in the mesh; the material is the first part's, drawn white so they show.
    if (auto material = parts.front()->sharedMaterial()) {
        auto copy = std::make_shared<Material>(*material);
        copy->SetColor("_Color", Color::white());
        own->SetMaterial(copy);
    }
    own->SetEnabled(true);
    combinedParts_ = static_cast<int>(parts.size());
}

} // namespace vh
