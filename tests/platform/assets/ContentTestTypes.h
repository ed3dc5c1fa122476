// Component, record and enum types that exercise every field kind of the content loader; shared by the
// content tests and the content fuzzer.
#pragma once

#include "platform/Component.h"
#include "platform/assets/ContentRegistry.h"

#include <string>
#include <vector>

namespace vh::test {

// Gives the content loader something to fill: an enum, nested records and components whose fields
// cover numbers, text, vectors, colours, lists and references. A type's Describe binds the keys
// used in content files to its members, and RegisterTestTypes enters the types in a registry under
// the names those files use. Probe also writes its lifecycle calls to one shared list, from which
// tests read the order of waking, starting and destruction.
enum class _Kind { Alpha = 0, Beta = 1, Gamma = 5 };

struct Critical {
    float chance = 0.0f;
    float dmgMultiplier = 2.0f;
    static void Describe(TypeBuilder<Critical>& t) {
        t.Field("chance", &Critical::chance);
        t.Field("dmgMultiplier", &Critical::dmgMultiplier);
    }
};

// Puts a list, a record and a reference inside a record. Since Probe holds a list of these,
// redirecting references on a copy has to reach down to stats[0].effect as well.
struct Stat {
    float damage = 1.0f;
    std::vector<int> cost;
    Critical crit;
    Ref<SceneObject> effect;
    static void Describe(TypeBuilder<Stat>& t) {
        t.Field("damage", &Stat::damage);
        t.Field("cost", &Stat::cost);
        t.Field("crit", &Stat::crit);
        t.Field("effect", &Stat::effect);
    }
};

// Every lifecycle call of every probe, in order ("Awake Turret", "Start Turret", ...).
inline std::vector<std::string>& ProbeEvents() {
    // One list for the whole process, shared by all files that include this header. It outlives a
    // single test, so it has to be cleared before events are counted.
    static std::vector<std::string> events;
    return events;
}

class Probe : public Component {
public:
    int count = 0;
    float range = 1.0f;
    double precise = 0.0;
    bool flag = false;
    std::string label;
    _Kind kind = _Kind::Alpha;
    Vector2 size;
    Vector3 offset;
    Quaternion turn;
    Color tint = Color::white();
    AssetName icon;
    std::vector<Stat> stats;
    std::vector<std::vector<float>> grid;
    Ref<SceneObject> target;
    Ref<Probe> partner;
    std::vector<Ref<Probe>> list;
    Ref<Transform> anchor;
    // Left out of Describe on purpose of the copy test: Instantiate does not carry it over, and a
    // copy starts again at 0.
    int notAuthored = 0;

    // Events carry the object's name alone, so probes on the same object or on two copies of a
    // prefab cannot be told apart.
    void Awake() override { ProbeEvents().push_back("Awake " + sceneObject().name); }
    void Start() override { ProbeEvents().push_back("Start " + sceneObject().name); }
    void OnDisable() override { ProbeEvents().push_back("Disable " + sceneObject().name); }
    void OnDestroy() override { ProbeEvents().push_back("Destroy " + sceneObject().name); }

    static void Describe(TypeBuilder<Probe>& t) {
        t.Field("count", &Probe::count);
        t.Field("range", &Probe::range);
        t.Field("precise", &Probe::precise);
        t.Field("flag", &Probe::flag);
        t.Field("label", &Probe::label);
        t.Field("kind", &Probe::kind);
        t.Field("size", &Probe::size);
        t.Field("offset", &Probe::offset);
        t.Field("turn", &Probe::turn);
        t.Field("tint", &Probe::tint);
        t.Field("icon", &Probe::icon);
        t.Field("stats", &Probe::stats);
        t.Field("grid", &Probe::grid);
        t.Field("target", &Probe::target);
        t.Field("partner", &Probe::partner);
        t.Field("list", &Probe::list);
        t.Field("anchor", &Probe::anchor);
    }
};

// An abstract base with its own fields, and a type that takes them over.
class BaseUnit : public Component {
public:
    // The pure virtual method keeps this type from being created by itself; it is still
    // registered, with fields for derived types.
    virtual int Kind() const = 0;
    std::string unitName = "unit";
    float defaultHP = 10.0f;
    static void Describe(TypeBuilder<BaseUnit>& t) {
        t.Field("unitName", &BaseUnit::unitName);
        t.Field("defaultHP", &BaseUnit::defaultHP);
    }
};

class Tower : public BaseUnit {
public:
    int Kind() const override { return 1; }
    std::vector<Ref<Tower>> nextLevelTowerList;
    Ref<Tower> prevLevelTower;
    int level = 1;
    static void Describe(TypeBuilder<Tower>& t) {
        // Without this line unitName and defaultHP would not be among Tower's described fields.
        t.Base<BaseUnit>();
        t.Field("nextLevelTowerList", &Tower::nextLevelTowerList);
        t.Field("prevLevelTower", &Tower::prevLevelTower);
        t.Field("level", &Tower::level);
    }
};

inline void RegisterTestTypes(ContentRegistry& r) {
    RegisterPlatformTypes(r);
    // These pairs repeat the enumerators by hand, so a change to the enum has to be made here too.
    r.RegisterEnum<_Kind>("_Kind", {{"Alpha", 0}, {"Beta", 1}, {"Gamma", 5}});
    r.RegisterRecord<Critical>("Critical");
    r.RegisterRecord<Stat>("Stat");
    r.RegisterComponent<Probe>("Probe");
    r.RegisterComponent<BaseUnit>("BaseUnit");
    r.RegisterComponent<Tower>("Tower");
}

} // namespace vh::test
