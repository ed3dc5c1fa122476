// Proportions grow with the tier: every tier adds height, a trim ring or parts, the top tier gold and a
// glowing cap, so a tier-4 tower covers clearly more of the screen than its tier-1 twin.
#include "presentation/ModelKit.h"

#include "platform/Quaternion.h"
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vh::ModelKit {

namespace {

namespace MB = MeshBuilder;

constexpr Color kStone{0.60f, 0.60f, 0.63f};
constexpr Color kStoneDark{0.42f, 0.43f, 0.47f};
constexpr Color kSteel{0.30f, 0.45f, 0.80f};
constexpr Color kSteelDark{0.20f, 0.30f, 0.58f};
constexpr Color kIvory{0.92f, 0.90f, 0.82f};
// Trim colour of the fourth tier; the coins of BuildMint and the petals of BuildSunray wear it at
// every tier.
constexpr Color kGold{0.95f, 0.75f, 0.25f};
constexpr Color kIron{0.22f, 0.23f, 0.27f};
constexpr Color kBronze{0.78f, 0.55f, 0.28f};

// Turns a mesh nobody added to into null, so an absent part is a null pointer in the finished
// parts and users have to check for it. The argument is moved from.
std::shared_ptr<const Mesh> Share(Mesh m) {
    return m.positions.empty() ? nullptr : std::make_shared<const Mesh>(std::move(m));
}

// Tips a shape built along +y over to point along +z, the direction the barrels and muzzles use.
const Quaternion kAlongZ = Quaternion::Euler(90, 0, 0);

// The square stepped plinth every tower stands on; returns the height of its top.
float Plinth(Mesh& m, int tier) {
    // From 1.33 wide at tier 1 to 1.57 at tier 4.
    float w = 1.25f + 0.08f * tier;
    MB::Append(m, MB::BevelBox({w, 0.28f, w}, 0.07f), {0, 0.14f, 0}, Quaternion::identity(), Vector3::one(),
               kStoneDark);
    float top = 0.28f;
    // The second step is inset by 0.125 on each side and raises the top from 0.28 to 0.44.
    if (tier >= 2) {
        MB::Append(m, MB::BevelBox({w - 0.25f, 0.16f, w - 0.25f}, 0.05f), {0, top + 0.08f, 0}, Quaternion::identity(),
                   Vector3::one(), kStone);
        top += 0.16f;
    }
    // The posts span 0.21 to 0.63 in height, rooted 0.07 deep in the lower step, and stand just
    // inside its corners.
    if (tier >= 3) {
        // Corner posts.
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                MB::Append(m, MB::BevelBox({0.16f, 0.42f, 0.16f}, 0.04f),
                           {sx * (w * 0.5f - 0.1f), 0.42f, sz * (w * 0.5f - 0.1f)}, Quaternion::identity(),
                           Vector3::one(), tier >= 4 ? kGold : kIvory);
    }
    // The corner posts are left out of this height, since the body stands between them.
    return top;
}

// Shows the pattern the other builders follow: y climbs as parts are stacked, and its final value
// becomes the head's pivot. Head and glow are modelled around that pivot, the barrel around
// barrelPivot, which is itself measured from the head, and muzzle from the barrel. At tier 1 the
// pivot is at 0.28 + 0.67 = 0.95, at tier 4 at 0.44 + 1.33 = 1.77.
TowerParts BuildCannon(int t) {
    TowerParts p;
    Mesh base, head, barrel, glow;
    float y = Plinth(base, t);
    float bodyH = 0.45f + 0.22f * t;
    MB::Append(base, MB::Prism(0.52f + 0.03f * t, 0.42f + 0.03f * t, bodyH, 8), {0, y, 0}, Quaternion::identity(),
               Vector3::one(), kSteel);
    y += bodyH;
    // The trim ring is centred 0.05 below the body's top, so it wraps the rim instead of resting
    // on it.
    if (t >= 2)
        MB::Append(base, MB::Torus(0.44f + 0.03f * t, 0.06f, 16, 6), {0, y - 0.05f, 0}, Quaternion::identity(),
                   Vector3::one(), t >= 4 ? kGold : kIvory);
    p.headPivot = {0, y, 0};
    float hr = 0.36f + 0.05f * t;
    // The dome is flattened to 0.8 in height, and its centre lies above the pivot, so part of it
    // sinks into the body and no gap shows as it turns.
    MB::Append(head, MB::Sphere(hr, 14, 8), {0, hr * 0.55f, 0}, Quaternion::identity(), {1, 0.8f, 1}, kSteel);
    MB::Append(head, MB::Torus(hr * 0.98f, 0.05f, 16, 6), {0, hr * 0.35f, 0}, Quaternion::identity(), Vector3::one(),
               t >= 4 ? kGold : kIvory);
    if (t >= 3)
        MB::Append(head, MB::BevelBox({hr * 1.2f, 0.14f, 0.3f}, 0.04f), {0, hr * 1.05f, -0.12f}, Quaternion::identity(),
                   Vector3::one(), kSteelDark);
    // The same height as the dome's centre, so a pitching barrel swings about the middle of the
    // ball.
    p.barrelPivot = {0, hr * 0.55f, 0};
    float len = 0.65f + 0.14f * t, r = 0.08f + 0.012f * t;
    // One centred barrel up to tier 2, a pair at -0.11 and 0.11 from tier 3.
    const float offsets[2] = {t >= 3 ? -0.11f : 0.0f, 0.11f};
    for (int i = 0; i < (t >= 3 ? 2 : 1); ++i) {
        Vector3 at{offsets[i] * (t >= 3 ? 1.0f : 0.0f), 0, 0};
        MB::Append(barrel, MB::Prism(r, r * 0.9f, len, 8), at, kAlongZ, Vector3::one(), kIron);
        // The band is 0.1 long and starts 0.1 before the end, so it finishes flush with the
        // barrel.
        MB::Append(barrel, MB::Prism(r * 1.35f, r * 1.35f, 0.1f, 8), at + Vector3{0, 0, len - 0.1f}, kAlongZ,
                   Vector3::one(), t >= 4 ? kGold : kIvory);
    }
    // Slightly past the barrel's end, so that what appears here does not start inside the metal.
    p.muzzle = {0, 0, len + 0.05f};
    // Below tier 4 the glow mesh stays empty and Share makes it null, although glowColor is set
    // either way.
    if (t >= 4)
        MB::Append(glow, MB::Sphere(0.11f, 10, 6), {0, hr * 1.15f, 0}, Quaternion::identity(), Vector3::one());
    p.glowColor = {1.0f, 0.55f, 0.15f};
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.barrel = Share(std::move(barrel));
    p.glow = Share(std::move(glow));
    return p;
}

// A squat drum with a turning head and no barrel, so barrel and barrelPivot keep their defaults.
// The glow is present at every tier.
TowerParts BuildQuake(int t) {
    TowerParts p;
    Mesh base, head, glow;
    float y = Plinth(base, t);
    float drumH = 0.35f + 0.14f * t, drumR = 0.62f + 0.04f * t;
    MB::Append(base, MB::Prism(drumR, drumR * 0.92f, drumH, 12), {0, y, 0}, Quaternion::identity(), Vector3::one(),
               kSteel);
    // The hoop is 4% wider than the drum's foot and begins at half height, where the drum has
    // already narrowed, so it stands out all round.
    MB::Append(base, MB::Prism(drumR * 1.04f, drumR * 1.04f, 0.08f, 12), {0, y + drumH * 0.5f, 0},
               Quaternion::identity(), Vector3::one(), t >= 4 ? kGold : kIvory);
    y += drumH;
    // The head is the ring and hammer that spin and thump.
    p.headPivot = {0, y, 0};
    MB::Append(head, MB::Torus(drumR * 0.78f, 0.07f + 0.01f * t, 20, 6), {0, 0.22f, 0}, Quaternion::identity(),
               Vector3::one(), kIvory);
    MB::Append(head, MB::Prism(0.22f + 0.03f * t, 0.14f, 0.35f + 0.12f * t, 6), {0, 0, 0}, Quaternion::identity(),
               Vector3::one(), kSteelDark);
    // Tier 1 has 3 spokes 120 degrees apart, tier 4 has 6 at 60.
    for (int i = 0; i < 2 + t; ++i) {
        Quaternion q = Quaternion::Euler(0, 360.0f * i / (2 + t), 0);
        // The offset and the box are turned by the same q, which keeps each spoke radial. It runs
        // from the axis out to 0.8 of the drum's radius, just meeting the ring at 0.78.
        MB::Append(head, MB::BevelBox({0.12f, 0.12f, drumR * 0.8f}, 0.03f), q * Vector3{0, 0.22f, drumR * 0.4f}, q,
                   Vector3::one(), t >= 4 ? kGold : kStone);
    }
    // The centre rides 0.07 above the hammer's top at every tier, as both heights grow by 0.12 a
    // tier; change them together.
    MB::Append(glow, MB::Sphere(0.12f + 0.03f * t, 10, 6), {0, 0.42f + 0.12f * t, 0}, Quaternion::identity(),
               Vector3::one());
    p.glowColor = {0.35f, 0.85f, 1.0f};
    p.muzzle = {0, 0.2f, 0};
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.glow = Share(std::move(glow));
    return p;
}

// A spire with an orb above it. The orb is the glow mesh and the halos are the head, both centred
// on headPivot, so turning them never makes them wobble.
TowerParts BuildBeacon(int t) {
    TowerParts p;
    Mesh base, head, glow;
    float y = Plinth(base, t);
    float spireH = 1.0f + 0.35f * t;
    MB::Append(base, MB::Prism(0.3f + 0.06f * t, 0.1f + 0.02f * t, spireH, 6), {0, y, 0}, Quaternion::identity(),
               Vector3::one(), kIvory);
    // Fins brace the spire, longer and wider each tier.
    for (int i = 0; i < 3; ++i) {
        // The 30 degree offset turns the three fins off the z axis.
        Quaternion q = Quaternion::Euler(0, 120.0f * i + 30.0f, 0);
        float depth = 0.26f + 0.07f * t;
        // Their centre is at 0.27 of the spire's height and their length is 0.55 of it, which sets
        // the foot a hair into the plinth.
        MB::Append(base, MB::BevelBox({0.1f + 0.015f * t, spireH * 0.55f, depth}, 0.03f),
                   q * Vector3{0, y + spireH * 0.27f, 0.2f + depth * 0.4f}, q, Vector3::one(), kSteel);
    }
    y += spireH;
    // The gap of 0.35 holds the orb clear of the spire up to tier 3, where its radius is 0.335; at
    // tier 4 the radius is 0.38 and the tip touches it.
    p.headPivot = {0, y + 0.35f, 0};
    float orb = 0.2f + 0.045f * t;
    MB::Append(glow, MB::Sphere(orb, 14, 8), Vector3::zero(), Quaternion::identity(), Vector3::one());
    // At tier 1 there are no halos, so the head is null while headPivot still places the orb.
    if (t >= 2)
        MB::Append(head, MB::Torus(orb + 0.14f, 0.035f, 20, 5), Vector3::zero(), Quaternion::Euler(70, 0, 0),
                   Vector3::one(), t >= 4 ? kGold : kIvory);
    // Wider than the first halo and tilted the other way, so the two cross without sharing a path.
    if (t >= 3)
        MB::Append(head, MB::Torus(orb + 0.24f, 0.03f, 20, 5), Vector3::zero(), Quaternion::Euler(-60, 40, 0),
                   Vector3::one(), t >= 4 ? kGold : kIvory);
    if (t >= 4) {
        // A gold crown of spikes under the orb.
        for (int i = 0; i < 6; ++i) {
            // The lean of 20 degrees is applied before q, so each spike tilts away from the spire.
            // With the factors swapped they would all lean toward +z. The spikes belong to the
            // base and stay still when the head moves.
            Quaternion q = Quaternion::Euler(0, 60.0f * i, 0);
            MB::Append(base, MB::Prism(0.07f, 0.0f, 0.4f, 4), q * Vector3{0, y - 0.05f, 0.22f},
                       q * Quaternion::Euler(20, 0, 0), Vector3::one(), kGold);
        }
    }
    p.glowColor = {0.45f, 1.0f, 0.7f};
    p.muzzle = Vector3::zero();
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.glow = Share(std::move(glow));
    return p;
}

// A stack of coins on a round tray. The stack is the head mesh, and its height gives both the
// muzzle and the place of the tier 4 glow.
TowerParts BuildMint(int t) {
    TowerParts p;
    Mesh base, head, glow;
    float y = Plinth(base, t);
    MB::Append(base, MB::Prism(0.5f, 0.5f, 0.1f, 16), {0, y, 0}, Quaternion::identity(), Vector3::one(), kStone);
    y += 0.1f;
    p.headPivot = {0, y, 0};
    // The coin stack pumps as a whole.
    int coins = 2 + 2 * t;
    // From 4 coins at tier 1 to 10 at tier 4. Each is 0.1 thick but set 0.115 above the last, so a
    // thin gap keeps them apart to the eye, and the alternating jitter makes the pile look
    // hand-stacked.
    for (int i = 0; i < coins; ++i) {
        float jitter = (i % 2 ? 0.04f : -0.03f);
        // Coins 2, 5, 8 and so on, counted from 0, are bronze.
        MB::Append(head, MB::Prism(0.4f, 0.4f, 0.1f, 16), {jitter, 0.115f * i, -jitter}, Quaternion::identity(),
                   Vector3::one(), i % 3 == 2 ? kBronze : kGold);
    }
    // 0.46 at tier 1 and 1.15 at tier 4, just above the last coin's upper face.
    float top = 0.115f * coins;
    MB::Append(head, MB::BevelBox({0.1f, 0.5f, 0.1f}, 0.02f), {0.55f, 0.25f, 0}, Quaternion::identity(), Vector3::one(),
               kSteel);
    if (t >= 4)
        MB::Append(glow, MB::Prism(0.16f, 0.0f, 0.3f, 4), {0, top + 0.02f, 0}, Quaternion::identity(), Vector3::one());
    p.glowColor = {1.0f, 0.85f, 0.35f};
    p.muzzle = {0, top, 0};
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.glow = Share(std::move(glow));
    return p;
}

// Stands directly on y = 0, with the head pivot on the disc's upper face, so the whole shape stays
// low at any tier.
TowerParts BuildMine(int t) {
    TowerParts p;
    Mesh base, head, glow;
    // Mines lie flat: no plinth, a wider disc each tier.
    float r = 0.42f + 0.08f * t;
    MB::Append(base, MB::Prism(r, r * 0.85f, 0.16f, 10), Vector3::zero(), Quaternion::identity(), Vector3::one(),
               kIron);
    // Tier 1 has 4 spikes and tier 4 has 7, at three quarters of the radius. They begin at height
    // 0.1 inside the 0.16 thick disc, so their feet are hidden.
    for (int i = 0; i < 3 + t; ++i) {
        Quaternion q = Quaternion::Euler(0, 360.0f * i / (3 + t), 0);
        MB::Append(base, MB::Prism(0.06f, 0.0f, 0.14f + 0.03f * t, 4), q * Vector3{0, 0.1f, r * 0.75f}, q,
                   Vector3::one(), t >= 4 ? kGold : kStone);
    }
    p.headPivot = {0, 0.16f, 0};
    MB::Append(head, MB::Prism(r * 0.45f, r * 0.35f, 0.08f, 10), Vector3::zero(), Quaternion::identity(),
               Vector3::one(), kSteelDark);
    MB::Append(glow, MB::Sphere(0.07f + 0.015f * t, 8, 5), {0, 0.1f, 0}, Quaternion::identity(), Vector3::one());
    p.glowColor = {1.0f, 0.2f, 0.1f};
    p.muzzle = {0, 0.1f, 0};
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.glow = Share(std::move(glow));
    return p;
}

// Fills the base alone: head, barrel and glow stay null. The wall keeps its width of 1.35 and
// grows only in height, by 0.2 a tier.
TowerParts BuildBarricade(int t) {
    TowerParts p;
    Mesh base;
    float h = 0.55f + 0.2f * t, w = 1.35f;
    MB::Append(base, MB::BevelBox({w, 0.2f, 0.7f}, 0.05f), {0, 0.1f, 0}, Quaternion::identity(), Vector3::one(),
               kStoneDark);
    MB::Append(base, MB::BevelBox({w - 0.1f, h, 0.45f}, 0.06f), {0, 0.2f + h * 0.5f, 0}, Quaternion::identity(),
               Vector3::one(), kStone);
    // Two teeth at tier 1, five at tier 4.
    int teeth = 1 + t;
    for (int i = 0; i < teeth; ++i) {
        // Spreads the teeth evenly from -0.475 to 0.475; three of them land at -0.475, 0 and
        // 0.475. The max keeps the divisor from being zero if there were ever a single tooth.
        float x = -w * 0.5f + 0.2f + (w - 0.4f) * i / std::max(teeth - 1, 1);
        // The centre is 0.1 above the wall's top at 0.2 + h, so the 0.2 high tooth rests exactly
        // on it.
        MB::Append(base, MB::BevelBox({0.22f, 0.2f, 0.5f}, 0.04f), {x, 0.3f + h, 0}, Quaternion::identity(),
                   Vector3::one(), t >= 4 ? kGold : kIvory);
    }
    if (t >= 2)
        MB::Append(base, MB::BevelBox({w - 0.05f, 0.08f, 0.5f}, 0.02f), {0, 0.2f + h * 0.5f, 0}, Quaternion::identity(),
                   Vector3::one(), kSteel);
    p.headPivot = {0, h, 0};
    p.base = Share(std::move(base));
    return p;
}

// The turret families share the plinth and a body; each has its own head, barrel and glow.
TowerParts BuildGunJet(int t) {
    TowerParts p;
    Mesh base, head, barrel, glow;
    // Plinth has to run first, since it draws the foot and returns the height the body starts
    // from.
    float y = Plinth(base, t);
    float bodyH = 0.4f + 0.2f * t;
    MB::Append(base, MB::Prism(0.42f + 0.03f * t, 0.3f + 0.03f * t, bodyH, 6), {0, y, 0}, Quaternion::identity(),
               Vector3::one(), kSteel);
    y += bodyH;
    if (t >= 2)
        MB::Append(base, MB::Torus(0.34f + 0.03f * t, 0.05f, 16, 6), {0, y - 0.04f, 0}, Quaternion::identity(),
                   Vector3::one(), t >= 4 ? kGold : kIvory);
    p.headPivot = {0, y, 0};
    // A boxy gun housing with an ammunition drum on the side.
    MB::Append(head, MB::BevelBox({0.5f + 0.04f * t, 0.3f + 0.03f * t, 0.55f}, 0.06f), {0, 0.2f, -0.05f},
               Quaternion::identity(), Vector3::one(), kSteel);
    // Turned onto its side, the drum reaches inward from this x. It sticks out 0.05 beyond the
    // housing at every tier, because the offset and the housing's half width both grow by 0.02.
    MB::Append(head, MB::Prism(0.16f, 0.16f, 0.22f, 10), {0.3f + 0.02f * t, 0.2f, -0.05f}, Quaternion::Euler(0, 0, 90),
               Vector3::one(), t >= 4 ? kGold : kBronze);
    // The housing's front face is at z = 0.225, so the barrels start slightly inside it and show
    // no gap.
    p.barrelPivot = {0, 0.2f, 0.2f};
    // One thin barrel a tier, side by side.
    const int barrels = std::min(t + 1, 4);
    float len = 0.5f + 0.08f * t;
    for (int i = 0; i < barrels; ++i) {
        // Centres the row on x = 0 for any count: two barrels at -0.045 and 0.045, four at -0.135,
        // -0.045, 0.045 and 0.135. The count is 2, 3, 4 and 4 for tiers 1 to 4.
        float x = (static_cast<float>(i) - (barrels - 1) * 0.5f) * 0.09f;
        MB::Append(barrel, MB::Prism(0.035f, 0.035f, len, 6), {x, 0, 0}, kAlongZ, Vector3::one(), kIron);
    }
    // The clamp's radius grows with the count so that it encloses the row: four barrels reach out
    // to 0.17 and the clamp to 0.20.
    MB::Append(barrel, MB::Prism(0.05f * barrels, 0.05f * barrels, 0.06f, 8), {0, 0, len * 0.6f}, kAlongZ,
               Vector3::one(), t >= 4 ? kGold : kIvory);
    p.muzzle = {0, 0, len + 0.05f};
    if (t >= 4)
        MB::Append(glow, MB::Sphere(0.09f, 10, 6), {0, 0.42f, -0.2f}, Quaternion::identity(), Vector3::one());
    p.glowColor = {1.0f, 0.85f, 0.3f};
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.barrel = Share(std::move(barrel));
    p.glow = Share(std::move(glow));
    return p;
}

// A tapering column with a floating crystal and no barrel. It carries one coil ring per tier, at
// 0.3, 0.5, 0.7 and 0.9 of its height, each narrower than the one below to follow the taper.
TowerParts BuildFrost(int t) {
    TowerParts p;
    Mesh base, head, glow;
    float y = Plinth(base, t);
    float bodyH = 0.5f + 0.22f * t;
    MB::Append(base, MB::Prism(0.46f + 0.03f * t, 0.3f, bodyH, 8), {0, y, 0}, Quaternion::identity(), Vector3::one(),
               kSteel);
    // Coil rings up the column.
    for (int i = 0; i < t; ++i)
        MB::Append(base, MB::Torus(0.36f + 0.02f * t - 0.03f * i, 0.04f, 16, 5), {0, y + bodyH * (0.3f + 0.2f * i), 0},
                   Quaternion::identity(), Vector3::one(), t >= 4 ? kGold : kIvory);
    y += bodyH;
    // The crystal is modelled around this point, 0.3 above the column. At tier 1 its lower tip
    // reaches down 0.288 and hangs free; from tier 2 on it dips into the column.
    p.headPivot = {0, y + 0.3f, 0};
    // A floating ice crystal: two pyramids point to point.
    float c = 0.2f + 0.04f * t;
    // The wide ends of both pyramids meet at the pivot, with the upper one longer, 1.6 against 1.2
    // times c.
    MB::Append(glow, MB::Prism(c, 0.0f, c * 1.6f, 4), Vector3::zero(), Quaternion::identity(), Vector3::one());
    MB::Append(glow, MB::Prism(c, 0.0f, c * 1.2f, 4), Vector3::zero(), Quaternion::Euler(180, 0, 0), Vector3::one());
    // A halo under the crystal, a second, tilted one from the third tier.
    MB::Append(head, MB::Torus(c + 0.1f, 0.03f, 20, 5), {0, -c * 0.9f, 0}, Quaternion::identity(), Vector3::one(),
               t >= 4 ? kGold : kIvory);
    // Larger than the first halo and centred on the crystal itself, so the tilted ring passes
    // around it.
    if (t >= 3)
        MB::Append(head, MB::Torus(c + 0.16f, 0.03f, 20, 5), Vector3::zero(), Quaternion::Euler(75, 0, 0),
                   Vector3::one(), t >= 4 ? kGold : kIvory);
    p.glowColor = {0.45f, 0.85f, 1.0f};
    p.muzzle = Vector3::zero();
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.glow = Share(std::move(glow));
    return p;
}

// A lens housing held in a fork. The fork is the head and turns with it, while the housing is the
// barrel and can pitch between the prongs.
TowerParts BuildLaser(int t) {
    TowerParts p;
    Mesh base, head, barrel, glow;
    float y = Plinth(base, t);
    float bodyH = 0.5f + 0.24f * t;
    MB::Append(base, MB::Prism(0.34f + 0.03f * t, 0.26f + 0.02f * t, bodyH, 12), {0, y, 0}, Quaternion::identity(),
               Vector3::one(), kSteel);
    y += bodyH;
    // Unlike the trim rings of the cannon, gun and bomb towers, this collar is there from tier 1.
    MB::Append(base, MB::Torus(0.3f + 0.03f * t, 0.05f, 16, 6), {0, y - 0.04f, 0}, Quaternion::identity(),
               Vector3::one(), t >= 4 ? kGold : kIvory);
    p.headPivot = {0, y, 0};
    // A lens housing on a fork.
    float hr = 0.26f + 0.04f * t;
    // A prong's inner face lies at hr + 0.02, which leaves 0.02 of clearance to the housing of
    // radius hr.
    for (float s : {-1.0f, 1.0f})
        MB::Append(head, MB::BevelBox({0.08f, hr * 1.8f, 0.18f}, 0.03f), {s * (hr + 0.06f), hr * 0.8f, 0},
                   Quaternion::identity(), Vector3::one(), kSteelDark);
    p.barrelPivot = {0, hr * 1.1f, 0};
    // Starts 0.2 behind the pivot, so the housing balances on the fork, and ends at 0.3 + 0.06 *
    // t, where the lens ring below sits.
    MB::Append(barrel, MB::Prism(hr, hr * 0.8f, 0.5f + 0.06f * t, 12), {0, 0, -0.2f}, kAlongZ, Vector3::one(), kIvory);
    MB::Append(barrel, MB::Torus(hr * 0.85f, 0.04f, 16, 5), {0, 0, 0.3f + 0.06f * t}, kAlongZ, Vector3::one(),
               t >= 4 ? kGold : kSteelDark);
    // The glow is placed from the head's pivot and not the barrel's, so it repeats the barrelPivot
    // height hr * 1.1; change both together. Flattening it in z turns the ball into a lens.
    MB::Append(glow, MB::Sphere(hr * 0.55f, 12, 8), {0, hr * 1.1f, 0.32f + 0.06f * t}, Quaternion::identity(),
               {1, 1, 0.4f});
    p.muzzle = {0, 0, 0.4f + 0.06f * t};
    p.glowColor = {1.0f, 0.3f, 0.25f};
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.barrel = Share(std::move(barrel));
    p.glow = Share(std::move(glow));
    return p;
}

// A low drum with a mortar tube. The 45 degree tilt is built into the barrel mesh, so at rest,
// with no rotation on the barrel, the tube already points up and forward.
TowerParts BuildBomb(int t) {
    TowerParts p;
    Mesh base, head, barrel, glow;
    float y = Plinth(base, t);
    float bodyH = 0.3f + 0.14f * t, r = 0.56f + 0.04f * t;
    MB::Append(base, MB::Prism(r, r * 0.9f, bodyH, 10), {0, y, 0}, Quaternion::identity(), Vector3::one(), kSteel);
    y += bodyH;
    if (t >= 2)
        MB::Append(base, MB::Torus(r * 0.85f, 0.06f, 18, 6), {0, y - 0.05f, 0}, Quaternion::identity(), Vector3::one(),
                   t >= 4 ? kGold : kIvory);
    p.headPivot = {0, y, 0};
    MB::Append(head, MB::Prism(r * 0.7f, r * 0.6f, 0.22f, 10), Vector3::zero(), Quaternion::identity(), Vector3::one(),
               kSteelDark);
    // A short, wide mortar tube that points up and forward.
    p.barrelPivot = {0, 0.2f, 0};
    // The tube widens by 15% toward the mouth.
    float tube = 0.17f + 0.025f * t, len = 0.5f + 0.1f * t;
    MB::Append(barrel, MB::Prism(tube, tube * 1.15f, len, 10), Vector3::zero(), Quaternion::Euler(45, 0, 0),
               Vector3::one(), kIron);
    // The mouth's position is the tube's length turned by the same 45 degrees: at tier 1, 0.6
    // becomes about 0.42 up and 0.42 forward. The ring and the muzzle have to follow any change of
    // this angle.
    MB::Append(barrel, MB::Torus(tube * 1.15f, 0.045f, 14, 5), Quaternion::Euler(45, 0, 0) * Vector3{0, len, 0},
               Quaternion::Euler(45, 0, 0), Vector3::one(), t >= 4 ? kGold : kIvory);
    p.muzzle = Quaternion::Euler(45, 0, 0) * Vector3{0, len + 0.05f, 0};
    // Sits behind the tube, on the -z side, so the barrel does not cover it.
    if (t >= 4)
        MB::Append(glow, MB::Sphere(0.1f, 10, 6), {0, 0.2f, -r * 0.5f}, Quaternion::identity(), Vector3::one());
    p.glowColor = {1.0f, 0.5f, 0.15f};
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.barrel = Share(std::move(barrel));
    p.glow = Share(std::move(glow));
    return p;
}

// A dish with a small sun hovering over it and no barrel; the sun is the glow mesh and is there at
// every tier.
TowerParts BuildSunray(int t) {
    TowerParts p;
    Mesh base, head, glow;
    float y = Plinth(base, t);
    float bodyH = 0.35f + 0.16f * t;
    MB::Append(base, MB::Prism(0.38f + 0.03f * t, 0.3f, bodyH, 8), {0, y, 0}, Quaternion::identity(), Vector3::one(),
               kSteel);
    y += bodyH;
    p.headPivot = {0, y, 0};
    // A gold dish of mirrors around a small sun; more petals each tier.
    float dish = 0.5f + 0.05f * t;
    // The smaller radius comes first, so the dish opens upward.
    MB::Append(head, MB::Prism(dish * 0.45f, dish, 0.12f, 16), Vector3::zero(), Quaternion::identity(), Vector3::one(),
               t >= 4 ? kGold : kIvory);
    // From 6 petals at tier 1 to 12 at tier 4.
    const int petals = 4 + 2 * t;
    for (int i = 0; i < petals; ++i) {
        // q spreads the petals around the rim, and the -25 degree tilt, applied before it, lifts
        // each outer end so that they cup the sun.
        Quaternion q = Quaternion::Euler(0, 360.0f * i / petals, 0);
        MB::Append(head, MB::BevelBox({0.1f, 0.04f, dish * 0.5f}, 0.015f), q * Vector3{0, 0.1f, dish * 0.7f},
                   q * Quaternion::Euler(-25, 0, 0), Vector3::one(), kGold);
    }
    MB::Append(glow, MB::Sphere(0.16f + 0.03f * t, 14, 8), {0, 0.38f + 0.05f * t, 0}, Quaternion::identity(),
               Vector3::one());
    p.glowColor = {1.0f, 0.8f, 0.3f};
    // The height is the same for every tier but stays inside the sun: at tier 4 the ball spans
    // 0.30 to 0.86.
    p.muzzle = {0, 0.4f, 0};
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.glow = Share(std::move(glow));
    return p;
}

// A tall, slim spire, 1.1 high at tier 1 and 2.0 at tier 4, with a ring, a thin barrel and a
// glowing ball gathered at one point above its top.
TowerParts BuildBeam(int t) {
    TowerParts p;
    Mesh base, head, barrel, glow;
    float y = Plinth(base, t);
    float bodyH = 0.8f + 0.3f * t;
    MB::Append(base, MB::Prism(0.32f + 0.03f * t, 0.16f + 0.02f * t, bodyH, 6), {0, y, 0}, Quaternion::identity(),
               Vector3::one(), kIvory);
    for (int i = 0; i < 3; ++i) {
        Quaternion q = Quaternion::Euler(0, 120.0f * i, 0);
        // The centre is at 0.3 of the body's height and the length is 0.6 of it, so each fin
        // stands exactly on the plinth.
        MB::Append(base, MB::BevelBox({0.08f, bodyH * 0.6f, 0.22f + 0.05f * t}, 0.03f),
                   q * Vector3{0, y + bodyH * 0.3f, 0.24f + 0.03f * t}, q, Vector3::one(), kSteel);
    }
    y += bodyH;
    p.headPivot = {0, y, 0};
    MB::Append(head, MB::Torus(0.26f + 0.03f * t, 0.05f, 18, 6), {0, 0.12f, 0}, Quaternion::identity(), Vector3::one(),
               t >= 4 ? kGold : kSteelDark);
    // The ring and the glow use this same height of 0.12, which makes the barrel come out of the
    // ball at the ring's centre. Move all three together.
    p.barrelPivot = {0, 0.12f, 0};
    float len = 0.45f + 0.08f * t;
    MB::Append(barrel, MB::Prism(0.09f, 0.05f, len, 6), Vector3::zero(), kAlongZ, Vector3::one(), kSteelDark);
    MB::Append(glow, MB::Sphere(0.12f + 0.02f * t, 12, 8), {0, 0.12f, 0}, Quaternion::identity(), Vector3::one());
    p.muzzle = {0, 0, len + 0.04f};
    p.glowColor = {0.35f, 0.9f, 1.0f};
    p.base = Share(std::move(base));
    p.head = Share(std::move(head));
    p.barrel = Share(std::move(barrel));
    p.glow = Share(std::move(glow));
    return p;
}

// Eyes on the body's front (+z), in the glow mesh.
void Eyes(Mesh& glow, float radius, float height, float spread) {
    // spread is a fraction of the radius, while height is absolute. A radius of 0.36 with spread
    // 0.38 puts the eyes at x = -0.137 and 0.137 and z = 0.31, close to the body's surface.
    for (float s : {-1.0f, 1.0f})
        MB::Append(glow, MB::Sphere(radius * 0.16f, 8, 5), {s * spread * radius, height, radius * 0.86f},
                   Quaternion::identity(), Vector3::one());
}

// Builds the body with its own colours and the eyes or visor as a separate glow mesh that takes
// glowColor. Walking looks stand on y = 0; the flying one is centred on the origin and sets hover.
// Looks that leave hover alone keep its default.
CreepParts BuildCreep(_CreepLook look) {
    CreepParts c;
    Mesh body, glow;
    const Color red{0.85f, 0.25f, 0.20f}, purple{0.55f, 0.25f, 0.70f}, darkRed{0.55f, 0.12f, 0.12f};
    switch (look) {
    // These three share one shape; only Shielded differs, with a purple skin.
    case _CreepLook::Auto:
    case _CreepLook::Ground:
    case _CreepLook::Shielded: {
        Color skin = look == _CreepLook::Shielded ? purple : red;
        float r = 0.36f;
        MB::Append(body, MB::Sphere(r, 14, 9), {0, r + 0.08f, 0}, Quaternion::identity(), {1, 0.92f, 1}, skin);
        for (float s : {-1.0f, 1.0f})
            MB::Append(body, MB::Sphere(0.12f, 8, 5), {s * 0.18f, 0.08f, 0.04f}, Quaternion::identity(),
                       {1, 0.7f, 1.3f}, kIron);
        // The body's top is at about 0.77 and the horn starts at 0.74, so its foot is hidden.
        MB::Append(body, MB::Prism(0.08f, 0.0f, 0.2f, 5), {0, 2 * r + 0.02f, -0.05f}, Quaternion::identity(),
                   Vector3::one(), kIron);
        Eyes(glow, r, r + 0.16f, 0.38f);
        c.glowColor = {1.0f, 0.95f, 0.6f};
        c.radius = 0.62f;
        break;
    }
    case _CreepLook::Flying: {
        float r = 0.3f;
        MB::Append(body, MB::Sphere(r, 12, 8), Vector3::zero(), Quaternion::identity(), {1, 0.85f, 1.25f}, purple);
        // The mirrored sign makes both wings droop toward their tips by the same 14 degrees.
        for (float s : {-1.0f, 1.0f})
            MB::Append(body, MB::BevelBox({0.7f, 0.04f, 0.32f}, 0.015f), {s * 0.52f, 0.06f, -0.02f},
                       Quaternion::Euler(0, 0, s * -14.0f), Vector3::one(), Color{0.75f, 0.55f, 0.85f});
        // Turned by -90 degrees the spike points along -z, as a tail behind the body.
        MB::Append(body, MB::Prism(0.1f, 0.0f, 0.35f, 4), {0, 0, -r * 1.1f}, Quaternion::Euler(-90, 0, 0),
                   Vector3::one(), purple);
        // The enlarged radius moves the eyes forward, because this body is stretched to 1.25 in z
        // and would otherwise swallow them.
        Eyes(glow, r * 1.1f, 0.06f, 0.4f);
        c.glowColor = {1.0f, 0.4f, 0.9f};
        c.radius = 0.5f;
        c.hover = 1.1f;
        break;
    }
    case _CreepLook::Armoured: {
        MB::Append(body, MB::BevelBox({0.7f, 0.55f, 0.8f}, 0.08f), {0, 0.4f, 0}, Quaternion::identity(), Vector3::one(),
                   Color{0.35f, 0.32f, 0.35f});
        MB::Append(body, MB::BevelBox({0.8f, 0.14f, 0.9f}, 0.04f), {0, 0.18f, 0}, Quaternion::identity(),
                   Vector3::one(), kIron);
        MB::Append(body, MB::BevelBox({0.5f, 0.18f, 0.5f}, 0.05f), {0, 0.74f, -0.05f}, Quaternion::identity(),
                   Vector3::one(), Color{0.45f, 0.4f, 0.42f});
        // A single slit in place of Eyes. The hull's front face is at z = 0.40 and the slit
        // reaches 0.44, so it stands out from the armour.
        MB::Append(glow, MB::BevelBox({0.46f, 0.08f, 0.06f}, 0.02f), {0, 0.52f, 0.41f}, Quaternion::identity(),
                   Vector3::one());
        c.glowColor = {1.0f, 0.25f, 0.15f};
        c.radius = 0.7f;
        break;
    }
    case _CreepLook::Boss: {
        float r = 0.72f;
        MB::Append(body, MB::Sphere(r, 16, 10), {0, r + 0.12f, 0}, Quaternion::identity(), {1.05f, 0.95f, 1}, darkRed);
        MB::Append(body, MB::BevelBox({1.0f, 0.3f, 0.7f}, 0.08f), {0, r * 1.55f, -0.1f}, Quaternion::identity(),
                   Vector3::one(), kIron);
        // The sign mirrors each pair: the horns splay outward by 30 degrees, and the feet sit
        // below them.
        for (float s : {-1.0f, 1.0f}) {
            MB::Append(body, MB::Prism(0.14f, 0.0f, 0.6f, 6), {s * 0.42f, r * 1.7f, 0.1f},
                       Quaternion::Euler(0, 0, s * -30.0f), Vector3::one(), kIvory);
            MB::Append(body, MB::Sphere(0.24f, 8, 5), {s * 0.38f, 0.14f, 0.05f}, Quaternion::identity(),
                       {1, 0.7f, 1.3f}, kIron);
        }
        Eyes(glow, r, r * 1.2f + 0.1f, 0.36f);
        c.glowColor = {1.0f, 0.8f, 0.1f};
        c.radius = 1.15f;
        break;
    }
    }
    c.body = Share(std::move(body));
    c.glow = Share(std::move(glow));
    return c;
}

} // namespace

// Builds a model on first request and returns a reference into a static cache, valid until the
// program ends. Out-of-range arguments are clamped: tier 0 gives tier 1, and a tier above kTiers
// gives the top one. The cells are filled without a lock, so keep calls on one thread.
const TowerParts& Tower(_TowerLook look, int tier) {
    static std::array<std::array<TowerParts, kTiers>, kTowerLooks> cache;
    // A separate flag is needed because null parts are normal, as in BuildBarricade, so an empty
    // part cannot mean that the cell is still unbuilt.
    static std::array<std::array<bool, kTiers>, kTowerLooks> built{};
    int f = std::clamp(static_cast<int>(look), 0, kTowerLooks - 1);
    int t = std::clamp(tier, 1, kTiers);
    // Tiers count from 1 and the arrays from 0, hence the t - 1 throughout.
    if (!built[f][t - 1]) {
        switch (static_cast<_TowerLook>(f)) {
        case _TowerLook::Quake:
            cache[f][t - 1] = BuildQuake(t);
            break;
        case _TowerLook::Beacon:
            cache[f][t - 1] = BuildBeacon(t);
            break;
        case _TowerLook::Mint:
            cache[f][t - 1] = BuildMint(t);
            break;
        case _TowerLook::Mine:
            cache[f][t - 1] = BuildMine(t);
            break;
        case _TowerLook::Barricade:
            cache[f][t - 1] = BuildBarricade(t);
            break;
        case _TowerLook::GunJet:
            cache[f][t - 1] = BuildGunJet(t);
            break;
        case _TowerLook::Frost:
            cache[f][t - 1] = BuildFrost(t);
            break;
        case _TowerLook::Laser:
            cache[f][t - 1] = BuildLaser(t);
            break;
        case _TowerLook::Bomb:
            cache[f][t - 1] = BuildBomb(t);
            break;
        case _TowerLook::Sunray:
            cache[f][t - 1] = BuildSunray(t);
            break;
        case _TowerLook::Beam:
            cache[f][t - 1] = BuildBeam(t);
            break;
        // Also catches a look without a case of its own, so a newly added one shows as a cannon
        // until it gets a builder.
        default:
            cache[f][t - 1] = BuildCannon(t);
            break;
        }
        built[f][t - 1] = true;
    }
    return cache[f][t - 1];
}

// Cached in the same way as Tower, but with one cell per look, as creeps have no tiers. The array
// size and the clamp's upper bound must be changed together.
const CreepParts& Creep(_CreepLook look) {
    static std::array<CreepParts, 5> cache;
    static std::array<bool, 5> built{};
    int i = std::clamp(static_cast<int>(look), 0, 4);
    if (!built[i]) {
        cache[i] = BuildCreep(static_cast<_CreepLook>(i));
        built[i] = true;
    }
    return cache[i];
}

// Sphere of radius 1, so an object's scale equals the radius it shows. All callers share one mesh,
// built on the first call.
std::shared_ptr<const Mesh> Bubble() {
    static auto mesh = std::make_shared<const Mesh>(MB::Sphere(1.0f, 20, 12));
    return mesh;
}

// An inner radius of 0 closes the ring into a full disc; its outer radius of 1 again makes the
// scale the radius.
std::shared_ptr<const Mesh> Disc() {
    static auto mesh = std::make_shared<const Mesh>(MB::Ring(0.0f, 1.0f, 40));
    return mesh;
}

std::shared_ptr<const Mesh> Scaffold() {
    // The lambda is called on the spot, so the whole assembly is part of the static's initialiser
    // and runs once.
    static auto mesh = [] {
        Mesh m;
        const Color wood{0.62f, 0.45f, 0.26f};
        // Four posts, 1.6 high and centred at 0.8, so their feet are on y = 0.
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                MB::Append(m, MB::BevelBox({0.07f, 1.6f, 0.07f}, 0.01f), {sx * 0.62f, 0.8f, sz * 0.62f},
                           Quaternion::identity(), Vector3::one(), wood);
        // Three levels of rails join the posts on all four sides. At 1.3 long they reach almost to
        // the posts' outer faces at 0.655, which closes the corners.
        for (float y : {0.5f, 1.1f, 1.55f}) {
            for (float s : {-1.0f, 1.0f}) {
                MB::Append(m, MB::BevelBox({1.3f, 0.06f, 0.06f}, 0.01f), {0, y, s * 0.62f}, Quaternion::identity(),
                           Vector3::one(), wood);
                MB::Append(m, MB::BevelBox({0.06f, 0.06f, 1.3f}, 0.01f), {s * 0.62f, y, 0}, Quaternion::identity(),
                           Vector3::one(), wood);
            }
        }
        return std::make_shared<const Mesh>(std::move(m));
    }();
    return mesh;
}

} // namespace vh::ModelKit
