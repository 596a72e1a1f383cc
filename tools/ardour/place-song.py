#!/usr/bin/env python3
"""Points the recorded region of the check's project at the song and writes the plug-in's automation
as audio-time lists, so every change lies on its exact sample (Ardour 7.3 would snap beat-time
points to ticks).

usage: place-song.py [--rate R] [--lv2 URI] [--loop START END] PROJECT.ardour FRAMES CHANGE...
CHANGE is SAMPLE:PARAM=VALUE in the plug-in's own units (render's --at/--set syntax); changes at
sample 0 are the starting values. R is the project's rate (48000); --lv2 writes the lists of the LV2
plug-in with that URI instead of the VST3's; --loop sets the loop range, END the first sample after
it."""
import argparse
import re
import sys

SUPERCLOCK_PER_SECOND = 282_240_000
ON = ("on", "1", "true")
PARAMETERS = {  # VST3 parameter index, plain value to normalised; LV2 control port index, plain value to the port's units
    "freeze": (0, lambda v: 1.0 if v in ON else 0.0, 9, lambda v: 1.0 if v in ON else 0.0),
    "shift": (1, lambda v: (float(v) + 12.0) / 24.0, 10, float),
    "blur": (2, float, 11, lambda v: float(v) * 100.0),
    "mix": (3, float, 12, lambda v: float(v) * 100.0),
    "gain": (3, float, 12, lambda v: float(v) * 100.0),
    "bypass": (4, lambda v: 1.0 if v in ON else 0.0, None, None),
}


def automation_events(changes, superclock_per_sample, lv2_uri):
    """Each step is two points, the old value one sample before the new one, so neither linear
    interpolation nor Ardour's merging of close points moves it."""
    lists = {}
    for change in changes:
        sample, rest = change.split(":", 1)
        name, value = rest.split("=", 1)
        index, normalise, prop, plain = PARAMETERS[name]
        if lv2_uri is None:
            lists.setdefault(f"parameter-{index}", []).append((int(sample), normalise(value)))
        elif prop is None:
            sys.exit(f"the LV2 plug-in has no automatable {name}")
        else:
            lists.setdefault(f"parameter-{prop}", []).append((int(sample), plain(value)))
    events = {}
    for automation_id, steps in lists.items():
        steps.sort()
        if steps[0][0] != 0:
            sys.exit(f"{automation_id} needs a starting value at sample 0")
        points = [(0, steps[0][1])]
        for sample, value in steps[1:]:
            points += [(sample - 1, points[-1][1]), (sample, value)]
        events[automation_id] = "".join(f"a{s * superclock_per_sample} {v!r}\n" for s, v in points)
    return events


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("usage: ", 1)[1])
    parser.add_argument("--rate", type=int, default=48_000)
    parser.add_argument("--lv2", metavar="URI")
    parser.add_argument("--loop", type=int, nargs=2, metavar=("START", "END"))
    parser.add_argument("path")
    parser.add_argument("frames", type=int)
    parser.add_argument("changes", nargs="*")
    args = parser.parse_args()
    path, frames, changes = args.path, args.frames, args.changes
    superclock_per_sample = SUPERCLOCK_PER_SECOND // args.rate
    xml = open(path, encoding="utf-8").read()
    length = frames * superclock_per_sample
    xml, regions = re.subn(r'length="a\d+@a0"', f'length="a{length}@a0"', xml)
    xml = xml.replace('fade-in-active="1"', 'fade-in-active="0"').replace('fade-out-active="1"', 'fade-out-active="0"')
    xml, ranges = re.subn(r'(<Location [^>]*name="session" start="a0" end=")a\d+', rf"\g<1>a{length}", xml)
    xml, armed = re.subn(r'(<Controllable name="rec-enable" [^>]*value=")1"', r'\g<1>0"', xml)
    if regions < 2 or ranges != 1:
        sys.exit(f"{path}: expected the recorded regions and a session range")
    if args.loop:
        start, end = (sample * superclock_per_sample for sample in args.loop)
        loop = f'<Location id="99999" name="Loop" start="a{start}" end="a{end}" flags="IsAutoLoop,IsHidden" locked="0" timestamp="0" cue="0"/>'
        xml, loops = re.subn(r"(\s*)</Locations>", lambda m: f"{m.group(1)}  {loop}{m.group(0)}", xml, count=1)
        if loops != 1:
            sys.exit(f"{path}: no locations")
    for automation_id, events in automation_events(changes, superclock_per_sample, args.lv2).items():
        pattern = rf'<AutomationList automation-id="{re.escape(automation_id)}" (id="\d+" interpolation-style="\w+") time-domain="BeatTime" state="Off"/>'
        replacement = (rf'<AutomationList automation-id="{automation_id}" \1 time-domain="AudioTime" state="Play">'
                       f"<events>{events}</events></AutomationList>")
        xml, count = re.subn(pattern, lambda m: replacement.replace(r"\1", m.group(1)), xml)
        if count != 1:
            sys.exit(f"{path}: no empty automation list {automation_id}")
    open(path, "w", encoding="utf-8").write(xml)


if __name__ == "__main__":
    main()
