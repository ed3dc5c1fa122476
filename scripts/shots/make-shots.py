#!/usr/bin/env python3
# Writes the input scripts behind the first-person screenshots: replays of the outpost level in which the
# player takes over the tower with the mouse or with fingers, turns onto the lane and fires. Positions are
# pixels from the bottom-left of a 1280x720 window.
import json
import os

here = os.path.dirname(os.path.abspath(__file__))


def replay(script, frames):
    return {"format": "vornhald-replay", "version": 1, "scene": "Outpost Test", "seed": 1,
            "screenWidth": 1280, "screenHeight": 720, "carried": [], "mouse": [640, 360], "store": {},
            "frames": frames, "summary": None, "marks": [], "script": script}


def touch(frame, x, y, phase, finger=0):
    return {"frame": frame, "touch": {"x": x, "y": y, "finger": finger, "phase": phase}}


def click(frame, x, y):
    return [{"frame": frame, "mouse": {"x": x, "y": y}},
            {"frame": frame, "mouse": {"x": x, "y": y, "button": 0, "down": True}},
            {"frame": frame + 2, "mouse": {"x": x, "y": y, "button": 0, "down": False}}]


TOWER = (640, 225)
TAKE_AIM = (1110, 249)
FIRE_BUTTON = (1160, 190)
# The view turns up the lane, 16 steps of this; a captured mouse turns further per pixel than a finger.
MOUSE_TURN = (-2.5, 12.5)
FINGER_TURN = (-2.5, 12.5)

# Mouse: click the tower and "Take aim", switch to the lance (E), move the captured mouse, hold the button.
mouse = click(150, *TOWER) + click(170, *TAKE_AIM)
mouse += [{"frame": 250, "key": {"key": "E", "down": True}}, {"frame": 252, "key": {"key": "E", "down": False}}]
# Captured, the pointer sits under the reticle (moved there while the camera still flies, so it turns nothing).
mouse.append({"frame": 180, "mouse": {"x": 640, "y": 360}})
for i in range(16):
    mouse.append({"frame": 300 + i, "motion": {"x": MOUSE_TURN[0], "y": MOUSE_TURN[1]}})
mouse.append({"frame": 840, "mouse": {"x": 640, "y": 360, "button": 0, "down": True}})

# Touch: tap the tower and "Take aim", drag the view with a finger, hold the on-screen fire button.
fingers = [touch(150, *TOWER, "began"), touch(152, *TOWER, "ended"),
           touch(170, *TAKE_AIM, "began"), touch(172, *TAKE_AIM, "ended")]
x, y = 800, 360
fingers.append(touch(300, x, y, "began"))
for i in range(1, 17):
    fingers.append(touch(300 + i, x + FINGER_TURN[0] * i, y + FINGER_TURN[1] * i, "moved"))
fingers.append(touch(318, x + FINGER_TURN[0] * 16, y + FINGER_TURN[1] * 16, "ended"))
fingers.append(touch(840, *FIRE_BUTTON, "began"))

for name, script in (("first-person-mouse", mouse), ("first-person-touch", fingers)):
    script.sort(key=lambda step: step["frame"])  # stable: steps of one frame keep their order
    with open(os.path.join(here, name + ".json"), "w") as f:
        f.write(json.dumps(replay(script, 920), indent=1) + "\n")
