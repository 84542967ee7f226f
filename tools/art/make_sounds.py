#!/usr/bin/env python3
"""Writes the game's sounds into the resources folder (content/sounds/).

Every sound is synthesized here from sine waves, a little noise and envelopes, so the source of
each one is this file. Run it from anywhere:

    python3 tools/art/make_sounds.py          # every effect and the music loop
    python3 tools/art/make_sounds.py --list   # what it writes, with sizes

Effects are short 16-bit mono WAV files at 22050 Hz (the mixer converts them once, at load):
picking up and dropping an item, a merge (one file per pitch step, merge_0.wav the lowest, a step
up the major pentatonic scale per level), a spawn from a chest, a chest opening, a mission
collected, a purchase, a sale, a level up and a button click. The music is a quiet loop of eight
bars (C, Am, F, G, C, Am, Dm, G) that ends where it begins, encoded as Ogg Vorbis with oggenc
(Debian's vorbis-tools), so it stays small. Needs numpy (Debian's python3-numpy).

The output is the same on every run (fixed seeds, a fixed Ogg serial number), so running it again
changes no file unless this script changed.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "sounds")
RATE = 22050
MERGE_STEPS = 8

# ---- building blocks ----------------------------------------------------------------------------


def silence(seconds):
    return np.zeros(int(round(seconds * RATE)))


def times(seconds):
    return np.arange(int(round(seconds * RATE))) / RATE


def envelope(seconds, attack, decay):
    """A linear rise over `attack` seconds, then an exponential fall with time constant `decay`."""
    t = times(seconds)
    rise = np.clip(t / max(attack, 1e-4), 0.0, 1.0)
    fall = np.exp(-np.maximum(t - attack, 0.0) / decay)
    return rise * fall


def partials(frequency, seconds, overtones=((1.0, 1.0),), phase=0.0):
    """A sum of sines at multiples of `frequency` (ratio, amplitude)."""
    t = times(seconds)
    out = np.zeros_like(t)
    for ratio, amplitude in overtones:
        out += amplitude * np.sin(2 * np.pi * frequency * ratio * t + phase)
    return out


def sweep(start, end, seconds, overtones=((1.0, 1.0),)):
    """A tone gliding from `start` to `end` Hz along an exponential curve."""
    t = times(seconds)
    frequency = start * (end / start) ** (t / seconds)
    phase = 2 * np.pi * np.cumsum(frequency) / RATE
    out = np.zeros_like(t)
    for ratio, amplitude in overtones:
        out += amplitude * np.sin(phase * ratio)
    return out


def noise(seconds, seed, smooth=1):
    """White noise, or darker noise averaged over `smooth` samples."""
    rng = np.random.default_rng(seed)
    out = rng.uniform(-1.0, 1.0, int(round(seconds * RATE)))
    if smooth > 1:
        out = np.convolve(out, np.ones(smooth) / smooth, mode="same")
    return out


def bell(frequency, seconds, decay):
    """A struck, slightly inharmonic tone: the chimes and coins."""
    tone = partials(frequency, seconds, ((1.0, 1.0), (2.0, 0.35), (3.01, 0.12), (4.2, 0.06)))
    return tone * envelope(seconds, 0.003, decay)


def pluck(frequency, seconds, decay):
    """A soft plucked note: mostly the fundamental, a little of the octave."""
    tone = partials(frequency, seconds, ((1.0, 1.0), (2.0, 0.18), (3.0, 0.05)))
    return tone * envelope(seconds, 0.006, decay)


def mix(length, *parts):
    """Adds (offset seconds, samples) parts into one buffer of `length` seconds."""
    out = silence(length)
    for offset, samples in parts:
        start = int(round(offset * RATE))
        end = min(len(out), start + len(samples))
        out[start:end] += samples[: end - start]
    return out


def finish(samples, peak):
    """Scales to `peak` of full scale and fades the last 5 ms, so no effect ends in a click."""
    samples = samples * (peak / max(np.max(np.abs(samples)), 1e-9))
    fade = min(len(samples), int(0.005 * RATE))
    samples[len(samples) - fade :] *= np.linspace(1.0, 0.0, fade)
    return samples


def note(name):
    """A note name (C5, F#4) as its frequency in Hz, A4 = 440."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    letter, rest = name[0], name[1:]
    shift = 0
    if rest.startswith("#"):
        shift, rest = 1, rest[1:]
    elif rest.startswith("b"):
        shift, rest = -1, rest[1:]
    return 440.0 * 2 ** ((steps[letter] + shift + 12 * (int(rest) - 4)) / 12)


# ---- the effects --------------------------------------------------------------------------------


def pickup():
    body = sweep(420, 780, 0.09, ((1.0, 1.0), (2.0, 0.15))) * envelope(0.09, 0.004, 0.03)
    return finish(body, 0.6)


def drop():
    thud = sweep(300, 160, 0.12, ((1.0, 1.0), (2.0, 0.1))) * envelope(0.12, 0.002, 0.035)
    tap = noise(0.02, seed=2, smooth=6) * envelope(0.02, 0.0005, 0.004)
    return finish(mix(0.12, (0, thud), (0, 0.5 * tap)), 0.6)


def merge(step):
    # The major pentatonic from C5 up: each level a step higher.
    semitones = [0, 2, 4, 7, 9, 12, 14, 16, 19, 21][step]
    root = note("C5") * 2 ** (semitones / 12)
    grace = bell(root * 0.75, 0.08, 0.03)
    main = bell(root, 0.3, 0.11)
    shimmer = noise(0.05, seed=10 + step) * envelope(0.05, 0.001, 0.012) * 0.15
    return finish(mix(0.34, (0, grace), (0.045, main), (0.045, shimmer)), 0.7)


def spawn():
    rise = sweep(350, 1050, 0.16, ((1.0, 1.0), (2.0, 0.2))) * envelope(0.16, 0.005, 0.06)
    tick = bell(note("E6"), 0.06, 0.02)
    return finish(mix(0.2, (0, rise), (0.12, 0.4 * tick)), 0.6)


def chest_open():
    knock1 = sweep(190, 120, 0.06) * envelope(0.06, 0.001, 0.02)
    knock2 = sweep(160, 100, 0.06) * envelope(0.06, 0.001, 0.02)
    creak = noise(0.1, seed=3, smooth=12) * partials(90, 0.1) * envelope(0.1, 0.02, 0.04)
    notes = [(0.12 + 0.06 * k, bell(note(n), 0.22, 0.09)) for k, n in enumerate(("G5", "B5", "D6"))]
    return finish(mix(0.48, (0, knock1), (0.07, knock2), (0.03, 0.5 * creak), *notes), 0.7)


def mission():
    notes = [(0.07 * k, bell(note(n), 0.3, 0.12)) for k, n in enumerate(("C6", "E6", "G6", "C7"))]
    sparkle = noise(0.25, seed=4) * envelope(0.25, 0.01, 0.06) * partials(3000, 0.25) * 0.08
    return finish(mix(0.58, *notes, (0.2, sparkle)), 0.7)


def purchase():
    square = ((1.0, 1.0), (3.0, 0.2), (5.0, 0.08))
    first = partials(note("B5"), 0.09, square) * envelope(0.09, 0.003, 0.04)
    second = partials(note("E6"), 0.26, square) * envelope(0.26, 0.003, 0.09)
    click = noise(0.015, seed=5) * envelope(0.015, 0.0005, 0.003)
    return finish(mix(0.36, (0, 0.4 * click), (0, first), (0.08, second)), 0.65)


def sale():
    def clink(seed):
        coin = partials(2093, 0.12, ((1.0, 1.0), (1.52, 0.6), (2.13, 0.35)))
        return coin * envelope(0.12, 0.001, 0.035) + 0.2 * noise(0.12, seed) * envelope(0.12, 0.0005, 0.004)

    return finish(mix(0.3, (0, clink(6)), (0.09, 0.8 * clink(7)), (0.16, 0.6 * clink(8))), 0.6)


def level_up():
    brass = ((1.0, 1.0), (2.0, 0.5), (3.0, 0.33), (4.0, 0.2), (5.0, 0.1))
    parts = []
    for k, n in enumerate(("C5", "E5", "G5")):
        parts.append((0.1 * k, partials(note(n), 0.14, brass) * envelope(0.14, 0.012, 0.07)))
    # The top note held, with a little vibrato: the phase wobbles at 5.5 Hz.
    t = times(0.6)
    phase = 2 * np.pi * note("C6") * t + 0.6 * np.sin(2 * np.pi * 5.5 * t)
    held = sum(a * np.sin(r * phase) for r, a in brass[:3]) * envelope(0.6, 0.015, 0.22)
    parts.append((0.3, held))
    return finish(mix(0.92, *parts), 0.7)


def button():
    blip = partials(1400, 0.05, ((1.0, 1.0), (2.0, 0.2))) * envelope(0.05, 0.001, 0.011)
    click = noise(0.006, seed=9) * envelope(0.006, 0.0003, 0.0015)
    return finish(mix(0.05, (0, blip), (0, 0.3 * click)), 0.5)


# ---- the music ----------------------------------------------------------------------------------

BPM = 96
CHORDS = [
    ("C3", ("C4", "E4", "G4")),
    ("A2", ("A3", "C4", "E4")),
    ("F2", ("F3", "A3", "C4")),
    ("G2", ("G3", "B3", "D4")),
    ("C3", ("C4", "E4", "G4")),
    ("A2", ("A3", "C4", "E4")),
    ("D3", ("D4", "F4", "A4")),
    ("G2", ("G3", "B3", "D4")),
]


def music():
    """Eight bars of soft pad, plucked arpeggio and bass; what rings past the end is folded back
    onto the start, so the loop has no seam."""
    beat = 60.0 / BPM
    bar = 4 * beat
    length = bar * len(CHORDS)
    tail = 2.0
    out = silence(length + tail)
    parts = []
    for index, (bass, chord) in enumerate(CHORDS):
        start = index * bar
        # Pad: the chord held for the bar, swelling in and out.
        pad_env = envelope(bar + 0.6, 0.5, 0.9) * np.minimum(1.0, np.linspace(1.6, 0.0, int(round((bar + 0.6) * RATE))))
        pad = sum(partials(note(n), bar + 0.6, ((1.0, 1.0), (2.0, 0.08))) for n in chord) * pad_env * 0.18
        parts.append((start, pad))
        # Bass on beats one and three.
        for b in (0, 2):
            parts.append((start + b * beat, pluck(note(bass), 1.4, 0.45) * 0.5))
        # Arpeggio in eighths, an octave up, up and down the chord.
        pattern = [0, 1, 2, 1, 0, 1, 2, 1]
        for k, tone in enumerate(pattern):
            frequency = note(chord[tone]) * 2
            velocity = 0.26 if k % 2 == 0 else 0.18
            parts.append((start + k * beat / 2, pluck(frequency, 0.9, 0.28) * velocity))
    for offset, samples in parts:
        begin = int(round(offset * RATE))
        out[begin : begin + len(samples)] += samples[: len(out) - begin]
    loop_samples = int(round(length * RATE))
    looped = out[:loop_samples].copy()
    looped[: len(out) - loop_samples] += out[loop_samples:]
    return looped * (0.5 / np.max(np.abs(looped)))


# ---- files --------------------------------------------------------------------------------------


def wav_bytes(samples):
    """16-bit mono PCM at RATE."""
    pcm = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2")
    return pcm.tobytes()


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(wav_bytes(samples))


def write_ogg(path, samples):
    encoder = shutil.which("oggenc")
    if not encoder:
        sys.exit("make_sounds.py: oggenc is missing (Debian package vorbis-tools, installed by scripts/deps.sh)")
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "music.wav")
        write_wav(source, samples)
        # A fixed serial number: the same music makes the same file.
        subprocess.run([encoder, "--quiet", "--quality", "1", "--serial", "1", "--output", path, source], check=True)


EFFECTS = {
    "pickup": pickup,
    "drop": drop,
    "spawn": spawn,
    "chest_open": chest_open,
    "mission": mission,
    "purchase": purchase,
    "sale": sale,
    "level_up": level_up,
    "button": button,
}


def main():
    parser = argparse.ArgumentParser(description="Writes the game's sounds into content/sounds/.")
    parser.add_argument("--list", action="store_true", help="print each file written and its size")
    arguments = parser.parse_args()
    os.makedirs(ROOT, exist_ok=True)
    written = []
    for name, make in EFFECTS.items():
        path = os.path.join(ROOT, f"{name}.wav")
        write_wav(path, make())
        written.append(path)
    for step in range(MERGE_STEPS):
        path = os.path.join(ROOT, f"merge_{step}.wav")
        write_wav(path, merge(step))
        written.append(path)
    path = os.path.join(ROOT, "music.ogg")
    write_ogg(path, music())
    written.append(path)
    if arguments.list:
        total = 0
        for path in written:
            size = os.path.getsize(path)
            total += size
            print(f"{os.path.relpath(path, os.path.join(ROOT, '..'))}\t{size}")
        print(f"total\t{total}")


if __name__ == "__main__":
    main()
