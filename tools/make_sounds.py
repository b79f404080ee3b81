#!/usr/bin/env python3
"""Synthesises the game's sound clips as 16-bit mono WAV files into assets/Sounds.

Short soft blips built from sine tones, sweeps and a little filtered noise, and the looping
background track; the same bytes every run (the noise has a fixed seed).
"""
import math
import os
import struct
import sys
import wave

RATE = 44100
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join("assets", "Sounds")


class Noise:
    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def envelope(t, length, attack=0.005, release=None):
    release = release if release is not None else length * 0.7
    if t < attack:
        return t / attack
    return max(0.0, 1.0 - (t - attack) / max(1e-6, release)) ** 2


def tone(length, f0, f1=None, shape="sine", volume=0.5, attack=0.005, release=None):
    f1 = f0 if f1 is None else f1
    out, phase = [], 0.0
    n = int(length * RATE)
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * (i / max(1, n - 1))
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "soft":  # sine with a touch of its octave
            v = 0.8 * math.sin(phase) + 0.2 * math.sin(2 * phase)
        else:  # triangle
            v = 2 / math.pi * math.asin(math.sin(phase))
        out.append(v * volume * envelope(t, length, attack, release))
    return out


def noise(length, volume=0.3, smooth=0.2, seed=7):
    gen, out, last = Noise(seed), [], 0.0
    n = int(length * RATE)
    for i in range(n):
        last += smooth * (gen.next() - last)
        out.append(last * volume * envelope(i / RATE, length))
    return out


def mix(*parts, offsets=None):
    offsets = offsets or [0.0] * len(parts)
    n = max(int(o * RATE) + len(p) for p, o in zip(parts, offsets))
    out = [0.0] * n
    for p, o in zip(parts, offsets):
        start = int(o * RATE)
        for i, v in enumerate(p):
            out[start + i] += v
    return out


def arpeggio(notes, step, length, shape="soft", volume=0.35):
    return mix(*[tone(length, f, shape=shape, volume=volume) for f in notes],
               offsets=[i * step for i in range(len(notes))])


def write(name, samples, rate=RATE):
    peak = max(1e-6, max(abs(s) for s in samples))
    scale = min(1.0, 0.8 / peak)
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def music():
    """An 8-second loop at 22050 Hz: a soft bass and a bell melody over four chords, every note
    ending inside the loop so it joins itself without a click."""
    rate, beat, bars = 22050, 0.5, 4
    length = int(beat * 4 * bars * rate)
    out = [0.0] * length

    def note(start, seconds, freq, volume, shape):
        n, phase = int(seconds * rate), 0.0
        first = int(start * rate)
        for i in range(n):
            t = i / rate
            phase += 2 * math.pi * freq / rate
            if shape == "bell":
                v = 0.7 * math.sin(phase) + 0.2 * math.sin(2 * phase) + 0.1 * math.sin(3 * phase)
            else:
                v = math.sin(phase)
            env = min(1.0, t / 0.02) * max(0.0, 1.0 - t / seconds) ** 1.5
            out[(first + i) % length] += v * volume * env

    chords = [(130.81, [523.25, 659.25, 783.99, 659.25]),   # C
              (110.00, [440.00, 523.25, 659.25, 523.25]),   # Am
              (87.31, [349.23, 440.00, 523.25, 440.00]),    # F
              (98.00, [392.00, 493.88, 587.33, 493.88])]    # G
    for bar, (bass, melody) in enumerate(chords):
        start = bar * 4 * beat
        note(start, 4 * beat * 0.95, bass, 0.35, "sine")
        for k, freq in enumerate(melody):
            note(start + k * beat, beat * 0.9, freq, 0.22, "bell")
    return out, rate



def main():
    os.makedirs(OUT, exist_ok=True)
    write("CandyMatch", mix(tone(0.12, 880, 1320, "soft", 0.4), tone(0.10, 1320, 1760, "sine", 0.2), offsets=[0, 0.03]))
    write("CandyFalling", tone(0.09, 520, 380, "sine", 0.25))
    write("CandyWrap", mix(tone(0.25, 220, 110, "triangle", 0.5), noise(0.2, 0.3, 0.15)))
    write("LineVerticalHorizontal", mix(tone(0.3, 2000, 300, "sine", 0.35), noise(0.25, 0.2, 0.5, 3)))
    write("ColorBomb", mix(arpeggio([523, 659, 784, 1047, 1319], 0.05, 0.25), noise(0.4, 0.2, 0.1, 11)))
    write("Error", mix(tone(0.12, 220, 200, "triangle", 0.4), tone(0.14, 180, 160, "triangle", 0.4), offsets=[0, 0.11]))
    write("BoosterAward", arpeggio([659, 880, 1175], 0.07, 0.22))
    write("ChocolateExpand", mix(tone(0.2, 140, 90, "soft", 0.5), noise(0.18, 0.25, 0.05, 5)))
    write("Chocolate", mix(noise(0.15, 0.5, 0.35, 9), tone(0.1, 300, 200, "soft", 0.2)))
    write("Honey", tone(0.22, 300, 420, "soft", 0.4, attack=0.02))
    write("Ice", mix(tone(0.15, 2400, 2200, "sine", 0.25), tone(0.12, 3100, 2900, "sine", 0.2), noise(0.08, 0.3, 0.8, 13),
                     offsets=[0, 0.02, 0]))
    write("Marshmallow", tone(0.16, 260, 180, "soft", 0.45, attack=0.015))
    write("Syrup", tone(0.2, 420, 260, "soft", 0.35, attack=0.01))
    write("Collectable", arpeggio([784, 988, 1175, 1568], 0.06, 0.2))
    write("Button", tone(0.06, 1000, 900, "soft", 0.35))
    write("BuyPopButton", arpeggio([880, 1320], 0.05, 0.12))
    write("CoinsPopButton", mix(tone(0.18, 1568, shape="sine", volume=0.3), tone(0.2, 2093, shape="sine", volume=0.25),
                                offsets=[0, 0.06]))
    write("Swap", tone(0.08, 600, 800, "sine", 0.3))
    write("Win", arpeggio([523, 659, 784, 1047], 0.12, 0.45))
    write("Lose", arpeggio([392, 349, 311, 262], 0.16, 0.4, "triangle"))
    write("Star", tone(0.25, 1760, 2093, "sine", 0.3))
    # The win's stars, one rising step each.
    for i, (f0, f1) in enumerate(((1047, 1319), (1319, 1568), (1568, 2093)), start=1):
        write(f"Star{i}", mix(tone(0.22, f0, f1, "sine", 0.3), tone(0.18, f1 * 2, f1 * 2, "sine", 0.08), offsets=[0, 0.04]))
    write("CoinsArrive", mix(arpeggio([1319, 1568, 2093], 0.045, 0.12), tone(0.3, 2637, 2637, "sine", 0.12),
                             offsets=[0, 0.12]))
    write("Music", *music())


if __name__ == "__main__":
    main()
