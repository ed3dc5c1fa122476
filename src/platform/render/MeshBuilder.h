// Procedural meshes for the game's own geometry: bevelled boxes, prisms (cylinders, cones, frusta), spheres,
// tori, extrusions, flat rings, road strips and heightfield terrain, plus appending a placed, coloured part
// to a model. Prisms are flat-shaded for the low-poly look; spheres and tori are smooth.
#pragma once

#include "platform/Color.h"
#include "platform/Quaternion.h"
#include "platform/render/Mesh.h"

#include <functional>
#include <vector>

namespace vh::MeshBuilder {

// Box of the given size centred on the origin, its edges and corners cut by `bevel` (clamped to fit).
Mesh BevelBox(Vector3 size, float bevel);
// A prism standing on y = 0: radius `bottom` at the base, `top` at `height` (0 gives a cone), `sides` flat
// faces (at least 3), closed at both ends.
Mesh Prism(float bottom, float top, float height, int sides);
// Sphere of the given radius centred on the origin.
Mesh Sphere(float radius, int segments = 16, int rings = 10);
// Ring lying in the x/z plane around the origin: `major` to the tube's centre, `minor` the tube's radius.
Mesh Torus(float major, float minor, int segments = 20, int sides = 8);
// A convex outline in x/z (counter-clockwise seen from above) raised from y = 0 to `height`, closed.
Mesh Extrude(const std::vector<Vector2>& outline, float height);
// Flat ring (disc when inner is 0) in the x/z plane facing up.
Mesh Ring(float inner, float outer, int segments = 48);
// A flat fan in the x/z plane facing up: `radius` from the origin, opening along +z over `angle` degrees
// (clamped to 1-360). Its rim (the outer `rim` of the radius and the two straight edges) is opaque white,
// the field inside white at `fieldAlpha`, so a tinted material shows a faint sector with a clear outline.
Mesh Sector(float radius, float angle, float rim, float fieldAlpha, int segments = 32);
// A flat band of the given width along a path in x/z, at the path's heights plus `lift`; joins are mitred
// so the band keeps its width round corners. Fewer than two distinct points give an empty mesh.
Mesh Strip(const std::vector<Vector3>& path, float width, float lift = 0.0f);
// A grid of cells x cells quads starting at `origin` (x/z), heights and colours from the callbacks per
// vertex; normals follow the surface.
Mesh Heightfield(int cellsX, int cellsZ, float cellSize, Vector3 origin,
                 const std::function<float(float, float)>& height,
                 const std::function<Color(float, float, float)>& color);

// Appends `part` to `model`, scaled, rotated and moved, with every vertex in `color` (times the part's own).
void Append(Mesh& model, const Mesh& part, Vector3 position, Quaternion rotation = Quaternion::identity(),
            Vector3 scale = Vector3::one(), Color color = Color::white());

} // namespace vh::MeshBuilder
