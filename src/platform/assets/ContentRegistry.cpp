// Registry lookups and the readers of the built-in value kinds. Every reader reports a fault and leaves the
// default value in place, so the rest of the file is still checked.
#include "platform/assets/ContentRegistry.h"

#include <cmath>
#include <limits>

namespace vh {

// Compares exact names in order, so case counts and the first match wins. The result points into
// fields and must not be kept across a change of that list.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName)
            return &f;
    }
    return nullptr;
}

// Built on the first call, so code that registers types during static initialisation can use it
// whatever the order of the source files.
ContentRegistry& ContentRegistry::Default() {
    static ContentRegistry registry;
    return registry;
}

// Sets name, type and kind only; the rest is left to the caller through the returned reference.
// That reference stays valid as types are added, because types_ holds each TypeInfo in its own
// allocation and only the owning pointers move.
TypeInfo& ContentRegistry::Add(std::string name, std::type_index type, bool component) {
    VH_ASSERT(!byType_.contains(type), "type registered twice");
    VH_ASSERT(!name.empty(), "a registered type needs a name");
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    info->isComponent = component;
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byType_.emplace(type, raw);
    // Records get no entry by name and are found by C++ type alone, so FindComponent never returns
    // one.
    if (component) {
        VH_ASSERT(!components_.contains(name), "component name registered twice");
        components_.emplace(std::move(name), raw);
    }
    return *raw;
}

const TypeInfo* ContentRegistry::FindComponent(std::string_view name) const {
    auto it = components_.find(name);
    return it == components_.end() ? nullptr : it->second;
}

const TypeInfo* ContentRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* ContentRegistry::FindEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : it->second.get();
}

// Gives a name for messages even when the type is not registered. The last resort, type.name(),
// depends on the implementation and may be hard to read, so do not use the result as a lookup key.
std::string ContentRegistry::TypeName(std::type_index type) const {
    if (const TypeInfo* info = Find(type))
        return info->name;
    if (const EnumInfo* info = FindEnum(type))
        return info->name;
    if (type == std::type_index(typeid(Transform)))
        return "Transform";
    if (type == std::type_index(typeid(SceneObject)))
        return "SceneObject";
    return type.name();
}

std::vector<std::string> ContentRegistry::ComponentNames() const {
    std::vector<std::string> names;
    for (const auto& [name, info] : components_)
        names.push_back(name);
    return names;
}

namespace content {

// Makes an excerpt of at most 40 bytes. A text of 100 letters is first cut to 40, its dump with
// quotes has 42 bytes, and the result is the first 37 of them plus "...". The recursion ends after
// one step because the cut text is no longer above 40.
std::string Describe(const Json& value) {
    // A long text is cut before printing, so a huge value costs no more than a short one.
    if (value.is_string() && value.get_ref<const std::string&>().size() > 40)
        return Describe(Json(value.get_ref<const std::string&>().substr(0, 40)));
    // The cut above may split a UTF-8 character, and dump throws on invalid bytes by default;
    // replace writes a substitute character instead.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

std::string TextFault(const std::string& text, size_t maxBytes) {
    if (text.size() > maxBytes)
        return "the text is longer than " + std::to_string(maxBytes) + " bytes (" + std::to_string(text.size()) + ")";
    if (text.find('\0') != std::string::npos)
        return "the text contains a NUL byte";
    return "";
}

// Escapes the key as JSON Pointer demands, so a slash inside it is not taken for a level: below
// /objects the key "a/b~c" gives /objects/a~1b~0c. Working character by character keeps an
// inserted tilde from being escaped again.
std::string ChildPointer(const std::string& pointer, std::string_view key) {
    std::string out = pointer;
    out += '/';
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string ChildPointer(const std::string& pointer, size_t index) {
    return pointer + "/" + std::to_string(index);
}

void LoadNumber(const Json& j, double& out, LoadContext& ctx, const std::string& pointer) {
    if (!j.is_number()) {
        ctx.Fault(pointer, "expected a number, got " + Describe(j));
        return;
    }
    double v = j.get<double>();
    if (!std::isfinite(v)) {
        ctx.Fault(pointer, "expected a finite number, got " + Describe(j));
        return;
    }
    out = v;
}

void LoadInt(const Json& j, int& out, LoadContext& ctx, const std::string& pointer) {
    constexpr auto lo = static_cast<double>(std::numeric_limits<int>::min());
    constexpr auto hi = static_cast<double>(std::numeric_limits<int>::max());
    // Tested first because is_number_integer is true for unsigned values as well. Comparing as
    // uint64_t keeps a number such as 18446744073709551615 from becoming -1 in a signed type.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            out = static_cast<int>(j.get<uint64_t>());
            return;
        }
    } else if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v);
            return;
        }
    } else if (j.is_number_float()) {
        // 3.0 is a whole number too; 3.5 is not.
        double v = j.get<double>();
        // The range is checked before the cast, since converting a double that does not fit into
        // int is undefined. Both limits are exact as doubles: 2147483647.0 passes and 2147483648.0
        // does not.
        if (std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi) {
            out = static_cast<int>(v);
            return;
        }
    }
    ctx.Fault(pointer, "expected a whole number, got " + Describe(j));
}

// Accepts an enumerator by exact name or by number. Numbers are looked up too, so a combination of
// flags without an entry of its own is refused, and so is 2.0, which LoadInt would take.
void LoadEnum(const Json& j, int64_t& out, std::type_index type, LoadContext& ctx, const std::string& pointer) {
    const EnumInfo* info = ctx.registry().FindEnum(type);
    if (!info) {
        ctx.Fault(pointer, std::string("enumeration ") + type.name() + " is not registered");
        return;
    }
    if (j.is_string()) {
        for (const auto& [name, value] : info->values) {
            if (name == j.get_ref<const std::string&>()) {
                out = value;
                return;
            }
        }
    } else if (j.is_number_integer()) {
        int64_t number =
            j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? -1 : j.get<int64_t>();
        for (const auto& [name, value] : info->values) {
            if (value == number) {
                out = value;
                return;
            }
        }
    }
    std::string names;
    for (const auto& [name, value] : info->values)
        names += (names.empty() ? "" : ", ") + name;
    ctx.Fault(pointer, "expected a value of " + info->name + " (" + names + ") or its number, got " + Describe(j));
}

// Fills the record in place through its field table. The pointer is untyped, so type must be the
// record's real type or the fields would write to wrong places. Absent keys leave their fields
// untouched.
void LoadRecord(const Json& j, void* record, std::type_index type, LoadContext& ctx, const std::string& pointer) {
    const TypeInfo* info = ctx.registry().Find(type);
    if (!info || info->isComponent) {
        ctx.Fault(pointer, "record type " + ctx.registry().TypeName(type) + " is not registered");
        return;
    }
    if (!j.is_object()) {
        ctx.Fault(pointer, "expected a " + info->name + " object, got " + Describe(j));
        return;
    }
    for (const auto& [key, value] : j.items()) {
        const FieldInfo* field = info->FindField(key);
        if (!field) {
            ctx.Fault(ChildPointer(pointer, key), info->name + " has no field '" + key + "'");
            continue;
        }
        field->load(value, record, ctx, ChildPointer(pointer, key));
    }
}

void CopyRecordFields(const void* source, void* target, std::type_index type, const CopyContext& ctx) {
    // The plain assignment already copied the record; its fields are copied again so references get remapped.
    const TypeInfo* info = ctx.registry().Find(type);
    // Without a field list nothing can be remapped, and the record keeps what the assignment gave
    // it.
    if (!info)
        return;
    for (const FieldInfo& field : info->fields)
        field.copy(source, target, ctx);
}

// Null is a valid reference to nothing: it returns true with kind None and leaves key as it was,
// so callers must look at kind before key. False means that a fault was recorded.
bool ParseReference(const Json& j, RefKind& kind, std::string& key, LoadContext& ctx, const std::string& pointer) {
    kind = RefKind::None;
    if (j.is_null())
        return true;
    // Exactly one key is allowed, so an object with both "ref" and "prefab" is refused instead of
    // one of them winning.
    if (j.is_object() && j.size() == 1) {
        auto it = j.begin();
        if ((it.key() == "ref" || it.key() == "prefab") && it.value().is_string() &&
            !it.value().get_ref<const std::string&>().empty()) {
            kind = it.key() == "ref" ? RefKind::Object : RefKind::Prefab;
            key = it.value().get<std::string>();
            return true;
        }
    }
    ctx.Fault(pointer, "expected {\"ref\": id}, {\"prefab\": path} or null, got " + Describe(j));
    return false;
}

} // namespace content

using content::Describe;

void content::Value<float>::Load(const Json& j, float& out, LoadContext& ctx, const std::string& p) {
    double v = out;
    // LoadNumber refuses both of these cases, so it is called here just for its fault and v is
    // dropped.
    if (!j.is_number() || !std::isfinite(j.get<double>())) {
        LoadNumber(j, v, ctx, p);
        return;
    }
    v = j.get<double>();
    // A finite double can still be too large for a float: 1e39 passes the test above but exceeds
    // the limit of about 3.4e38.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        ctx.Fault(p, "number out of range: " + Describe(j));
        return;
    }
    out = static_cast<float>(v);
}

void content::Value<bool>::Load(const Json& j, bool& out, LoadContext& ctx, const std::string& p) {
    if (!j.is_boolean()) {
        ctx.Fault(p, "expected true or false, got " + Describe(j));
        return;
    }
    out = j.get<bool>();
}

void content::Value<std::string>::Load(const Json& j, std::string& out, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) {
        ctx.Fault(p, "expected a text, got " + Describe(j));
        return;
    }
    if (std::string fault = content::TextFault(j.get_ref<const std::string&>(), content::kMaxTextBytes);
        !fault.empty()) {
        ctx.Fault(p, fault);
        return;
    }
    out = j.get<std::string>();
}

namespace {

// Reads `count` numbers from an array of exactly that length or an object with the given keys.
bool LoadComponents(const Json& j, float* out, std::initializer_list<const char*> keys, size_t minCount,
                    LoadContext& ctx, const std::string& p, const char* what) {
    // Works on a copy that starts with the current values, so components not given keep theirs and
    // a bad last component does not leave the first ones changed.
    std::vector<float> values(keys.size(), 0.0f);
    for (size_t i = 0; i < keys.size(); ++i)
        values[i] = out[i];
    bool ok = true;
    auto read = [&](const Json& v, float& target) {
        if (!v.is_number() || !std::isfinite(v.get<double>()) ||
            std::fabs(v.get<double>()) > static_cast<double>(std::numeric_limits<float>::max())) {
            ok = false;
            return;
        }
        target = static_cast<float>(v.get<double>());
    };
    // An array may stop early, down to minCount. A colour has four keys and a minCount of 3, so
    // [1, 0, 0] leaves the fourth value as the caller set it; the vectors ask for their full
    // length.
    if (j.is_array() && j.size() >= minCount && j.size() <= keys.size()) {
        for (size_t i = 0; i < j.size(); ++i)
            read(j[i], values[i]);
    } else if (j.is_object()) {
        size_t i = 0;
        size_t found = 0;
        for (const char* key : keys) {
            if (j.contains(key)) {
                read(j[key], values[i]);
                ++found;
            }
            ++i;
        }
        // Counting the known keys catches unknown ones: {"x": 1, "q": 2} finds 1 of 2 and is
        // refused. Missing keys are allowed, so {"y": 2} sets one axis and {} changes nothing.
        ok = ok && found == j.size();
    } else {
        ok = false;
    }
    if (!ok) {
        ctx.Fault(p, std::string("expected ") + what + ", got " + Describe(j));
        return false;
    }
    for (size_t i = 0; i < keys.size(); ++i)
        out[i] = values[i];
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void content::Value<Vector2>::Load(const Json& j, Vector2& out, LoadContext& ctx, const std::string& p) {
    float v[2] = {out.x, out.y};
    if (LoadComponents(j, v, {"x", "y"}, 2, ctx, p, "a vector [x, y]"))
        out = {v[0], v[1]};
}

void content::Value<Vector3>::Load(const Json& j, Vector3& out, LoadContext& ctx, const std::string& p) {
    float v[3] = {out.x, out.y, out.z};
    if (LoadComponents(j, v, {"x", "y", "z"}, 3, ctx, p, "a vector [x, y, z]"))
        out = {v[0], v[1], v[2]};
}

// The JSON form decides the meaning: an array is Euler angles, an object the quaternion itself.
// Neither builds on the current rotation, so a partial form such as {"y": 90} is refused, unlike
// for a vector.
void content::Value<Quaternion>::Load(const Json& j, Quaternion& out, LoadContext& ctx, const std::string& p) {
    if (j.is_array()) {
        float e[3] = {0, 0, 0};
        if (LoadComponents(j, e, {"x", "y", "z"}, 3, ctx, p, "euler angles [x, y, z] in degrees"))
            out = Quaternion::Euler(e[0], e[1], e[2]);
        return;
    }
    float q[4] = {0, 0, 0, 1};
    // The size test and the refusal of unknown keys in LoadComponents together ensure that x, y, z
    // and w are all given.
    if (!j.is_object() || j.size() != 4) {
        ctx.Fault(p, "expected euler angles [x, y, z] or a quaternion {x, y, z, w}, got " + Describe(j));
        return;
    }
    if (!LoadComponents(j, q, {"x", "y", "z", "w"}, 4, ctx, p, "a quaternion {x, y, z, w}"))
        return;
    // The squares are summed as doubles, because the square of a large float such as 1e30 would
    // overflow a float.
    double length = std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
    if (!(length > 1e-6) || !std::isfinite(length)) {
        ctx.Fault(p, "a quaternion needs a non-zero length, got " + Describe(j));
        return;
    }
    // Scales to length 1, so the parts 0, 0, 0, 2 are stored as 0, 0, 0, 1.
    auto n = [&](float c) { return static_cast<float>(c / length); };
    out = Quaternion(n(q[0]), n(q[1]), n(q[2]), n(q[3]));
}

void content::Value<Color>::Load(const Json& j, Color& out, LoadContext& ctx, const std::string& p) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float channels[4] = {0, 0, 0, 1};
            bool ok = true;
            // Reads one channel per pair of digits: "#FF8000" gives 255, 128 and 0, so 1.0, about
            // 0.502 and 0, and alpha stays 1. A bad digit yields a meaningless channel, which ok
            // keeps from being used.
            for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
                int hi = HexDigit(s[i]);
                int lo = HexDigit(s[i + 1]);
                ok = ok && hi >= 0 && lo >= 0;
                channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = Color(channels[0], channels[1], channels[2], channels[3]);
                return;
            }
        }
        ctx.Fault(p, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Describe(j));
        return;
    }
    // Alpha starts at 1, not at out.a, so [r, g, b] gives an opaque colour even where the previous
    // one was translucent.
    float c[4] = {out.r, out.g, out.b, 1.0f};
    if (!j.is_array()) {
        ctx.Fault(p, "expected a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\", got " + Describe(j));
        return;
    }
    if (LoadComponents(j, c, {"r", "g", "b", "a"}, 3, ctx, p, "a colour [r, g, b] or [r, g, b, a]"))
        out = Color(c[0], c[1], c[2], c[3]);
}

// Null clears the name, while an empty text is refused, so a missing asset is written in one way
// only.
void content::Value<AssetName>::Load(const Json& j, AssetName& out, LoadContext& ctx, const std::string& p) {
    if (j.is_null()) {
        out = {};
        return;
    }
    bool ok =
        j.is_string() && !j.get_ref<const std::string&>().empty() && j.get_ref<const std::string&>().size() <= 200;
    if (ok) {
        // The loop reads bytes as unsigned so that those of UTF-8 letters, 0x80 and above, pass
        // the lower bound; as signed chars they would be negative and fail.
        const std::string& s = j.get_ref<const std::string&>();
        // Names may become file names later: no control characters, no absolute paths, no climbing out.
        for (unsigned char c : s)
            ok = ok && c >= 0x20 && c != '\\' && c != ':';
        // front() needs a non-empty text, which the first test has ensured. The search for ".."
        // looks at the plain text, so "a..b" is refused just like "../x".
        ok = ok && s.front() != '/' && s.find("..") == std::string::npos;
    }
    if (!ok) {
        ctx.Fault(p, "expected an asset name, got " + Describe(j));
        return;
    }
    out.name = j.get<std::string>();
}

} // namespace vh
