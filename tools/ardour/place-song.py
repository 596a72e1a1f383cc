#!/usr/bin/env python3
"""Points the recorded region of the check's project at the song and writes the plug-in's automation
as audio-time lists, so every change lies on its exact sample (Ardour 7.3 would snap beat-time
points to ticks).

usage: place-song.py PROJECT.ardour FRAMES CHANGE...
CHANGE is SAMPLE:PARAM=VALUE in the plug-in's own units (render's --at/--set syntax); changes at
sample 0 are the starting values."""
import re
import sys

SUPERCLOCK_PER_SAMPLE = 282_240_000 // 48_000
PARAMETERS = {  # VST3 parameter index, plain value to normalised
    "freeze": (0, lambda v: 1.0 if v in ("on", "1", "true") else 0.0),
    "shift": (1, lambda v: (float(v) + 12.0) / 24.0),
    "blur": (2, float),
    "mix": (3, float),
    "gain": (3, float),
    "bypass": (4, lambda v: 1.0 if v in ("on", "1", "true") else 0.0),
}


def automation_events(changes):
    """Each step is two points, the old value one sample before the new one, so neither linear
    interpolation nor Ardour's merging of close points moves it."""
    lists = {}
    for change in changes:
        sample, rest = change.split(":", 1)
        name, value = rest.split("=", 1)
        index, normalise = PARAMETERS[name]
        lists.setdefault(index, []).append((int(sample), normalise(value)))
    events = {}
    for index, steps in lists.items():
        steps.sort()
        if steps[0][0] != 0:
            sys.exit(f"parameter-{index} needs a starting value at sample 0")
        points = [(0, steps[0][1])]
        for sample, value in steps[1:]:
            points += [(sample - 1, points[-1][1]), (sample, value)]
        events[index] = "".join(f"a{s * SUPERCLOCK_PER_SAMPLE} {v!r}\n" for s, v in points)
    return events


def main():
    path, frames, changes = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    xml = open(path, encoding="utf-8").read()
    length = frames * SUPERCLOCK_PER_SAMPLE
    xml, regions = re.subn(r'length="a\d+@a0"', f'length="a{length}@a0"', xml)
    xml = xml.replace('fade-in-active="1"', 'fade-in-active="0"').replace('fade-out-active="1"', 'fade-out-active="0"')
    xml, ranges = re.subn(r'(<Location [^>]*name="session" start="a0" end=")a\d+', rf"\g<1>a{length}", xml)
    xml, armed = re.subn(r'(<Controllable name="rec-enable" [^>]*value=")1"', r'\g<1>0"', xml)
    if regions < 2 or ranges != 1:
        sys.exit(f"{path}: expected the recorded regions and a session range")
    for index, events in automation_events(changes).items():
        pattern = rf'<AutomationList automation-id="parameter-{index}" (id="\d+" interpolation-style="\w+") time-domain="BeatTime" state="Off"/>'
        replacement = (rf'<AutomationList automation-id="parameter-{index}" \1 time-domain="AudioTime" state="Play">'
                       f"<events>{events}</events></AutomationList>")
        xml, count = re.subn(pattern, lambda m: replacement.replace(r"\1", m.group(1)), xml)
        if count != 1:
            sys.exit(f"{path}: no empty automation list parameter-{index}")
    open(path, "w", encoding="utf-8").write(xml)


if __name__ == "__main__":
    main()
