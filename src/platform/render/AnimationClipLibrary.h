// Named animation clips, shared by every animator of a run. Content names clips; code (or a clip file
// loader) registers them here.
#pragma once

#include "platform/render/Animator.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vh {

class AnimationClipLibrary {
public:
    static AnimationClipLibrary& Default();

    void Add(std::shared_ptr<const AnimationClip> clip) { clips_[clip->name] = std::move(clip); }
    // Null for an empty or unknown name.
    std::shared_ptr<const AnimationClip> Find(std::string_view name) const {
        auto it = clips_.find(name);
        return it != clips_.end() ? it->second : nullptr;
    }
    void Clear() { clips_.clear(); }

private:
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
};

inline AnimationClipLibrary& AnimationClipLibrary::Default() {
    static AnimationClipLibrary library;
    return library;
}

} // namespace vh
