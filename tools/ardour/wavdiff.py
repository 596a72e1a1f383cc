#!/usr/bin/env python3
"""Compares two WAV files frame by frame (B from its frame B_SKIP on) and prints one line: where they first differ, the largest
difference and where it lies, and the frame from which on they are identical. Reads 16/24/32-bit
integer and 32/64-bit float WAV (plain or extensible) with the standard library only.

With --whole FILE FRAMES it instead checks that FILE has FRAMES frames of finite samples within
+-16 (an export Ardour damaged fails), exiting 1 and saying why if not.

With --gaps FILE STEADY_FROM STEADY_TO FROM TO it looks at a recorded held sound: runs of digital
silence (every channel exactly 0) between FROM and TO, and the largest sample step there against
the largest in the steady stretch STEADY_FROM to STEADY_TO.

With --passes FILE LENGTH it looks at a recorded loop, one pass every LENGTH frames from the file's
start: where each pass differs from the last whole pass, and by how much at most (dBFS)."""
import math
import operator
import struct
import sys
from array import array

FORMAT_PCM, FORMAT_FLOAT, FORMAT_EXTENSIBLE = 1, 3, 0xFFFE


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        chunk_id, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk_id == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == FORMAT_EXTENSIBLE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk_id == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    if tag == FORMAT_FLOAT:
        values = array("f" if bits == 32 else "d")
        values.frombytes(samples[:len(samples) - len(samples) % values.itemsize])
    elif tag == FORMAT_PCM and bits in (16, 24, 32):
        width = bits // 8
        scale = float(1 << (bits - 1))
        count = len(samples) // width
        values = array("d", (int.from_bytes(samples[i * width:(i + 1) * width], "little", signed=True) / scale
                             for i in range(count)))
    else:
        raise ValueError(f"{path}: unsupported format {tag}/{bits} bit")
    frames = len(values) // channels
    return rate, channels, frames, values


LOUDEST_PLAUSIBLE = 16.0


def check_whole(path, expected_frames):
    try:
        _, channels, frames, values = read_wav(path)
    except (OSError, ValueError) as error:
        sys.exit(str(error))
    if frames != expected_frames:
        sys.exit(f"{path}: {frames} frames, expected {expected_frames}")
    bad = [i for i, v in enumerate(values) if not abs(v) <= LOUDEST_PLAUSIBLE]
    if bad:
        sys.exit(f"{path}: {len(bad)} samples not finite or beyond +-{LOUDEST_PLAUSIBLE:g}, the first "
                 f"{values[bad[0]]:g} at frame {bad[0] // channels} channel {bad[0] % channels}")


def largest_step(values, channels, start, end):
    return max(((abs(values[i] - values[i - channels]), i // channels)
                for i in range(max(start, 1) * channels, end * channels)), default=(0.0, start))


def report_gaps(path, steady_from, steady_to, start, end):
    _, channels, frames, values = read_wav(path)
    end = min(end, frames)
    runs, run_start = [], None
    for frame in range(start, end + 1):
        silent = frame < end and all(values[frame * channels + c] == 0.0 for c in range(channels))
        if silent and run_start is None:
            run_start = frame
        elif not silent and run_start is not None:
            if frame - run_start > 1:
                runs.append((run_start, frame - run_start))
            run_start = None
    steady, _ = largest_step(values, channels, steady_from, steady_to)
    step, at = largest_step(values, channels, start, end)
    silences = ", ".join(f"{length} frames at {first}" for first, length in runs) or "none"
    print(f"digital silence: {silences}; largest step {step:.3g} at frame {at}, "
          f"{step / steady:.2f}x the steady hold's {steady:.3g}")


def equal_prefix(a, b):
    """Length of the longest common prefix, found by halving with C-speed slice comparisons."""
    low, high = 0, len(a)
    while low < high:
        middle = (low + high + 1) // 2
        if a[low:middle] == b[low:middle]:
            low = middle
        else:
            high = middle - 1
    return low


def differing_span(a, b, channels):
    """First and last differing frame, the largest difference and its frame; -1s when equal."""
    head = equal_prefix(a, b)
    if head == len(a):
        return -1, -1, 0.0, -1
    tail = equal_prefix(a[::-1], b[::-1])
    span = array("d", map(abs, map(operator.sub, a[head:len(a) - tail], b[head:len(b) - tail])))
    worst = max(span)
    return head // channels, (len(a) - tail - 1) // channels, worst, (head + span.index(worst)) // channels


def report_passes(path, length):
    _, channels, frames, values = read_wav(path)
    passes = frames // length
    if passes < 2:
        sys.exit(f"{path}: {frames} frames hold fewer than two passes of {length}")
    size = length * channels
    last = values[(passes - 1) * size:passes * size]
    for k in range(passes - 1):
        first, final, worst, worst_frame = differing_span(values[k * size:(k + 1) * size], last, channels)
        if first < 0:
            print(f"pass {k + 1}: identical to pass {passes}")
        else:
            print(f"pass {k + 1}: differs from pass {passes} from frame {first} to {final}, largest "
                  f"{20 * math.log10(worst):.1f} dBFS at frame {worst_frame}")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--passes":
        report_passes(sys.argv[2], int(sys.argv[3]))
        return
    if len(sys.argv) == 7 and sys.argv[1] == "--gaps":
        report_gaps(sys.argv[2], *map(int, sys.argv[3:]))
        return
    if len(sys.argv) == 4 and sys.argv[1] == "--whole":
        check_whole(sys.argv[2], int(sys.argv[3]))
        return
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: wavdiff.py A.wav B.wav [B_SKIP] | --whole FILE FRAMES | --gaps FILE STEADY_FROM STEADY_TO FROM TO"
                 " | --passes FILE LENGTH")
    a_path, b_path = sys.argv[1:3]
    b_skip = int(sys.argv[3]) if len(sys.argv) == 4 else 0
    rate, channels, a_frames, a = read_wav(a_path)
    b_rate, b_channels, b_frames, b = read_wav(b_path)
    b, b_frames = b[b_skip * channels:], b_frames - b_skip
    if (rate, channels) != (b_rate, b_channels):
        print(f"formats differ: {rate} Hz x{channels} vs {b_rate} Hz x{b_channels}")
        return
    frames = min(a_frames, b_frames)
    a, b = a[:frames * channels], b[:frames * channels]
    first, last, worst, worst_frame = differing_span(a, b, channels)
    length = f"{a_frames}/{b_frames} frames"
    if first < 0:
        print(f"identical ({length})")
    else:
        print(f"differ ({length}): first at frame {first} ({first / rate:.4f} s), largest {worst:.3g} "
              f"at frame {worst_frame}, identical from frame {last + 1} on")


if __name__ == "__main__":
    main()
