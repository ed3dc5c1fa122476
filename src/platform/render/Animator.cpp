/*
 * Plays keyed transform clips through a state machine held by an animator. Each Update hands the
 * frame's delta time to Advance, which moves the state clock, takes at most one transition and
 * writes the current clip's pose to the object's transform. Clip names are looked up at each use,
 * overrides before the controller's own table, so a changed override shows at the next sample
 * without a restart.
 */
#include "platform/render/Animator.h"

#include "platform/Transform.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {

// Keys must be in ascending time order, since the scan stops at the first key at or after t.
// Outside the keyed range the end values hold; nullopt tells the caller to leave the channel
// alone. With keys at 1 and 3, t = 1.5 mixes at 0.25. Two keys at the same time make a jump: the
// first applies at that instant, the second just after.
template <typename T, typename Mix>
std::optional<T> SampleKeys(const std::vector<AnimationClip::Key<T>>& keys, float t, Mix mix) {
    if (keys.empty())
        return std::nullopt;
    if (t <= keys.front().time)
        return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            float span = b.time - a.time;
            return mix(a.value, b.value, span > 0.0f ? (t - a.time) / span : 1.0f);
        }
    }
    return keys.back().value;
}

} // namespace

void AnimationClip::SampleInto(float t, Transform& target) const {
    // Wrapping a clip of length 2 turns t = 5 into 1 and t = 2 into 0, so a loop restarts exactly
    // at its length. A loop of zero length takes the other branch, as fmod by zero gives NaN.
    if (loop && length > 0.0f)
        t = std::fmod(std::max(t, 0.0f), length);
    else
        t = std::clamp(t, 0.0f, std::max(length, 0.0f));
    if (auto p = SampleKeys(positionKeys, t, [](Vector3 a, Vector3 b, float u) { return Vector3::Lerp(a, b, u); }))
        target.SetLocalPosition(*p);
    if (auto r =
            SampleKeys(rotationKeys, t, [](Quaternion a, Quaternion b, float u) { return Quaternion::Slerp(a, b, u); }))
        target.SetLocalRotation(*r);
    if (auto s = SampleKeys(scaleKeys, t, [](Vector3 a, Vector3 b, float u) { return Vector3::Lerp(a, b, u); }))
        target.SetLocalScale(*s);
}

const AnimatorState* AnimatorController::FindState(std::string_view state) const {
    for (const AnimatorState& s : states) {
        if (s.name == state)
            return &s;
    }
    return nullptr;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // Restarts even when the same controller is set again; overrides and parameters survive.
    Rebind();
}

void Animator::SetOverride(std::string_view placeholder, std::shared_ptr<const AnimationClip> clip) {
    if (clip)
        overrides_.insert_or_assign(std::string(placeholder), std::move(clip));
    else if (auto it = overrides_.find(placeholder); it != overrides_.end())
        overrides_.erase(it);
}

std::shared_ptr<const AnimationClip> Animator::ResolveClip(std::string_view clipName) const {
    if (auto it = overrides_.find(clipName); it != overrides_.end())
        return it->second;
    if (controller_) {
        if (auto it = controller_->clips.find(clipName); it != controller_->clips.end())
            return it->second;
    }
    return nullptr;
}

float Animator::GetClipLength(std::string_view clipName) const {
    auto clip = ResolveClip(clipName);
    return clip ? clip->length : 0.0f;
}

void Animator::SetTrigger(std::string_view name) {
    triggers_.insert_or_assign(std::string(name), true);
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end())
        it->second = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

float Animator::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it != floats_.end() ? it->second : 0.0f;
}

void Animator::Rebind() {
    state_ = controller_ ? controller_->entryState : std::string();
    stateTime_ = 0.0f;
}

std::shared_ptr<const AnimationClip> Animator::currentClip() const {
    if (!controller_)
        return nullptr;
    const AnimatorState* s = controller_->FindState(state_);
    return s ? ResolveClip(s->clip) : nullptr;
}

bool Animator::isPlaying() const {
    auto clip = currentClip();
    return clip && (clip->loop || stateTime_ < clip->length);
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    if (!t.from.empty() && t.from != state_)
        return false;
    // A transition from any state does not restart the state it would go to.
    if (t.from.empty() && t.to == state_)
        return false;
    // The state clock is not wrapped for loops, so a looping clip passes this after its first
    // round. A state without a clip does not wait.
    if (t.hasExitTime) {
        auto clip = currentClip();
        if (clip && stateTime_ < clip->length)
            return false;
    }
    // All conditions must hold, and an empty list passes. Unset parameters read as false or 0, so
    // Less with threshold 1 holds before the float is ever set.
    for (const AnimatorCondition& c : t.conditions) {
        switch (c.mode) {
        case AnimatorCondition::Mode::Trigger:
            if (!IsTriggerSet(c.parameter))
                return false;
            break;
        case AnimatorCondition::Mode::If:
            if (!GetBool(c.parameter))
                return false;
            break;
        case AnimatorCondition::Mode::IfNot:
            if (GetBool(c.parameter))
                return false;
            break;
        case AnimatorCondition::Mode::Greater:
            if (!(GetFloat(c.parameter) > c.threshold))
                return false;
            break;
        case AnimatorCondition::Mode::Less:
            if (!(GetFloat(c.parameter) < c.threshold))
                return false;
            break;
        }
    }
    return true;
}

void Animator::Advance(float dt) {
    if (!controller_)
        return;
    stateTime_ += dt * speed;
    for (const AnimatorTransition& t : controller_->transitions) {
        // List order is priority. A transition to an unknown state is passed over with its
        // triggers still set.
        if (!ConditionsHold(t) || !controller_->FindState(t.to))
            continue;
        for (const AnimatorCondition& c : t.conditions) {
            if (c.mode == AnimatorCondition::Mode::Trigger)
                ResetTrigger(c.parameter);
        }
        state_ = t.to;
        // Time past the old clip's end is dropped: the new state is sampled at 0 in this same
        // call.
        stateTime_ = 0.0f;
        break;
    }
    if (auto clip = currentClip())
        clip->SampleInto(stateTime_, transform());
}

void Animator::Awake() {
    // A state already entered through SetController is not restarted here.
    if (state_.empty())
        Rebind();
}

void Animator::Update() {
    Advance(world().time.deltaTime);
}

} // namespace vh
