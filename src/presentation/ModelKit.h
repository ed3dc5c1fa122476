// The game's own models, composed from the mesh builders: a tower per family and tier (a static base, a head
// that turns, a barrel that pitches, a glowing part), a creep per shape, and the level's landmarks. Each
// mesh is built once and shared, so every tower of a family and tier draws in one instanced call.
#pragma once

#include "platform/Color.h"
#include "platform/Vector3.h"
#include "platform/render/Mesh.h"

#include <memory>

namespace vh {

// Which silhouette a tower gets; Auto picks it from the tower's type.
enum class _TowerLook {
    Auto = -1,
    Cannon = 0,
    Quake = 1,
    Beacon = 2,
    Mint = 3,
    Mine = 4,
    Barricade = 5,
    GunJet = 6,
    Frost = 7,
    Laser = 8,
    Bomb = 9,
    Sunray = 10,
    Beam = 11
};
// Which body a creep gets; Auto picks it from the creep (flying, shield, armour).
enum class _CreepLook { Auto = -1, Ground = 0, Flying = 1, Armoured = 2, Shielded = 3, Boss = 4 };

namespace ModelKit {

inline constexpr int kTiers = 4;
inline constexpr int kTowerLooks = 12;

struct TowerParts {
    std::shared_ptr<const Mesh> base;   // stands on the ground, never turns
    std::shared_ptr<const Mesh> head;   // turns about y at `headPivot`
    std::shared_ptr<const Mesh> barrel; // pitches at `barrelPivot` (in the head's space); may be null
    std::shared_ptr<const Mesh> glow;   // emissive, rides on the head; may be null
    Vector3 headPivot;
    Vector3 barrelPivot;
    // Where shots leave, in the barrel's space (the head's without a barrel).
    Vector3 muzzle;
    Color glowColor;
};

struct CreepParts {
    std::shared_ptr<const Mesh> body;
    std::shared_ptr<const Mesh> glow; // eyes and visors
    Color glowColor;
    float radius = 0.4f; // of the shield bubble and the blob shadow
    float hover = 0.0f;  // height of the body over its object (flyers)
};

// Tier is clamped to 1..4.
const TowerParts& Tower(_TowerLook look, int tier);
const CreepParts& Creep(_CreepLook look);
// A unit sphere for shield bubbles and a flat disc for blob shadows and range discs.
std::shared_ptr<const Mesh> Bubble();
std::shared_ptr<const Mesh> Disc();
std::shared_ptr<const Mesh> Scaffold();

} // namespace ModelKit

} // namespace vh
