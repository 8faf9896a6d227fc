#!/usr/bin/env python3
"""Writes the game's placeholder sound clips: short mono 16-bit PCM WAV tones under assets/clips/."""
import math
import struct
import sys
from pathlib import Path

RATE = 8000

# name: (seconds, tone in Hz); small on purpose, a windowed build swaps in real recordings later.
CLIPS = {
    "siren.wav": (1.0, 700),
    "music.wav": (2.0, 220),
    "click.wav": (0.05, 1200),
    "checkpoint.wav": (0.3, 880),
    "pedestrian_hit.wav": (0.25, 150),
    "timer_beep.wav": (0.1, 1000),
    "voice_over_1.wav": (1.5, 300),
    "voice_over_2.wav": (1.5, 330),
    "voice_over_3.wav": (1.5, 360),
    "voice_over_4.wav": (1.5, 390),
}


def wav_bytes(seconds: float, hz: float) -> bytes:
    n = int(RATE * seconds)
    samples = b"".join(struct.pack("<h", int(6000 * math.sin(2 * math.pi * hz * i / RATE))) for i in range(n))
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(samples)) + samples


def main() -> int:
    out = Path(__file__).resolve().parent.parent / "assets" / "clips"
    out.mkdir(parents=True, exist_ok=True)
    for name, (seconds, hz) in CLIPS.items():
        (out / name).write_bytes(wav_bytes(seconds, hz))
    return 0


if __name__ == "__main__":
    sys.exit(main())
