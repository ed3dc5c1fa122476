// Animation of a model: named clips of timed transform keys, a controller of states and the transitions
// between them (driven by triggers, bools and floats), and per-animator clip overrides that swap the
// controller's placeholder clips for a unit's own.
#pragma once

#include "platform/Component.h"
#include "platform/Quaternion.h"
#include "platform/Vector3.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class Transform;

// A named transform animation. Keys are linear in between; a channel without keys leaves that part of the
// transform alone.
class AnimationClip {
public:
    AnimationClip(std::string clipName, float clipLength, bool looping = false)
        : name(std::move(clipName)), length(clipLength), loop(looping) {}

    template <typename T> struct Key {
        float time;
        T value;
    };

    std::string name;
    float length;
    bool loop;
    std::vector<Key<Vector3>> positionKeys;
    std::vector<Key<Quaternion>> rotationKeys;
    std::vector<Key<Vector3>> scaleKeys;

    // Writes the clip's pose at time t (seconds) into the transform's local placement.
    void SampleInto(float t, Transform& target) const;
};

// One condition of a transition.
struct AnimatorCondition {
    enum class Mode { Trigger, If, IfNot, Greater, Less };
    Mode mode = Mode::Trigger;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string from; // "" = from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    // Only once the current state's clip has played to its end.
    bool hasExitTime = false;
};

struct AnimatorState {
    std::string name;
    std::string clip; // the clip name this state plays (a placeholder that overrides may replace)
};

// The shared layout: states, the entry state and the transitions between them.
class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorState> states;
    std::string entryState;
    std::vector<AnimatorTransition> transitions;
    // Clips known by name (the placeholders).
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;

    const AnimatorState* FindState(std::string_view state) const;
};

class Animator : public Component {
public:
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // Overrides: the clip named `placeholder` in the controller plays `clip` instead (null clears it).
    void SetOverride(std::string_view placeholder, std::shared_ptr<const AnimationClip> clip);
    void ClearOverrides() { overrides_.clear(); }
    const std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>>& overrides() const {
        return overrides_;
    }
    // The clip a placeholder name resolves to (override first), or null.
    std::shared_ptr<const AnimationClip> ResolveClip(std::string_view clipName) const;
    // Length of the resolved clip in seconds, 0 when there is none.
    float GetClipLength(std::string_view clipName) const;

    // Parameters.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetBool(std::string_view name, bool value) { bools_.insert_or_assign(std::string(name), value); }
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value) { floats_.insert_or_assign(std::string(name), value); }
    float GetFloat(std::string_view name) const;

    // Back to the entry state from its start; parameters are kept.
    void Rebind();
    // Moves the animation on by dt game seconds: takes the first transition whose conditions hold (eating
    // the triggers it used), then samples the current clip onto this object's transform.
    void Advance(float dt);

    float speed = 1.0f;
    const std::string& currentState() const { return state_; }
    // Seconds into the current state.
    float stateTime() const { return stateTime_; }
    // The clip the current state plays, or null.
    std::shared_ptr<const AnimationClip> currentClip() const;
    // Whether the current state's clip has not reached its end (a looping clip always plays).
    bool isPlaying() const;

    void Awake() override;
    void Update() override;

private:
    bool ConditionsHold(const AnimatorTransition& t) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> overrides_;
    std::map<std::string, bool, std::less<>> triggers_;
    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, float, std::less<>> floats_;
    std::string state_;
    float stateTime_ = 0.0f;
};

} // namespace vh
