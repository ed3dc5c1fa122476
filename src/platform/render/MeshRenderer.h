// Draws a mesh (a built-in primitive or one built at run time) with its object's placement and material.
#pragma once

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

#include <memory>

namespace vh {

template <typename T> class TypeBuilder;

class MeshRenderer : public Renderer {
public:
    Kind kind() const override { return Kind::Mesh; }
    static void Describe(TypeBuilder<MeshRenderer>& t);

    PrimitiveType primitive() const { return primitive_; }
    void SetPrimitive(PrimitiveType type) {
        primitive_ = type;
        customMesh_.reset();
    }
    // A mesh of its own (merged children) replaces the primitive; null goes back to the primitive.
    void SetMesh(std::shared_ptr<const Mesh> mesh) { customMesh_ = std::move(mesh); }
    const std::shared_ptr<const Mesh>& customMesh() const { return customMesh_; }
    const Mesh& mesh() const { return customMesh_ ? *customMesh_ : PrimitiveMesh(primitive_); }

private:
    PrimitiveType primitive_ = PrimitiveType::Cube;
    std::shared_ptr<const Mesh> customMesh_;
};

} // namespace vh
