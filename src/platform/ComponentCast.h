// The type test behind every component lookup, remembered per pair of the component's own type and the type
// asked for.
#pragma once

#include "platform/Component.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace vh {

namespace detail {

// dynamic_cast climbs the class tree and compares type names as strings (most of a headless level frame
// went there: the UI asks every element for its rect, canvas, group and graphic). Its answer for one pair of
// dynamic type and target type never changes, and with no virtual bases anywhere the pointer always moves by
// the same amount, so each pair is cast once and remembered. The key is the object's current dynamic type,
// the same thing dynamic_cast looks at, so an object under construction or destruction gets its answer too.
template <typename T> class CastMemo {
public:
    static T* Cast(Component* c) {
        thread_local CastMemo memo;
        return memo.Find(c);
    }

private:
    static constexpr size_t kSlots = 128; // a power of two; more types than that fall back to dynamic_cast
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t shift = kNotA;
    };

    T* Find(Component* c) {
        const std::type_info* type = &typeid(*c);
        const size_t home = (reinterpret_cast<uintptr_t>(type) >> 4) & (kSlots - 1);
        for (size_t probe = 0; probe < kSlots; ++probe) {
            Entry& e = entries_[(home + probe) & (kSlots - 1)];
            if (e.type == type)
                return e.shift == kNotA
                           ? nullptr
                           : reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(c) + static_cast<uintptr_t>(e.shift));
            if (!e.type) {
                T* t = dynamic_cast<T*>(c);
                e.type = type;
                e.shift =
                    t ? static_cast<std::ptrdiff_t>(reinterpret_cast<uintptr_t>(t) - reinterpret_cast<uintptr_t>(c))
                      : kNotA;
                return t;
            }
        }
        return dynamic_cast<T*>(c);
    }

    std::array<Entry, kSlots> entries_{};
};

} // namespace detail

// The component as a T (a derived component or an interface it implements), or null.
template <typename T> T* ComponentAs(Component* c) {
    if (!c)
        return nullptr;
    return detail::CastMemo<T>::Cast(c);
}

template <typename T> const T* ComponentAs(const Component* c) {
    return ComponentAs<T>(const_cast<Component*>(c));
}

} // namespace vh
