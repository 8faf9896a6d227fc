#!/usr/bin/env python3
"""Makes the game's sound clips under assets/clips/: dispatcher voice-overs spoken by espeak-ng,
and the siren, beeps, clicks, chime, hit and music loop synthesised with sox.

Run it by hand when a clip should change, then commit the files it writes (make test does not
run it):   tools/make_clips.py            (needs espeak-ng and sox: tools/install-deps.sh)

Every clip is a mono 16-bit PCM WAV at 22.05 kHz with a plain 44-byte header, so the engine can
read its length without decoding it; together they stay well under 1.5 MB. Scenes and scenarios
name the clips by file name, so the names below are fixed.
"""
import shutil
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

RATE = 22050
OUT = Path(__file__).resolve().parent.parent / "assets" / "clips"

# The dispatcher over the radio: the accident, the patient, the hospital. The cut-scene plays one of
# the first three; the fourth is spare.
VOICE_OVERS = {
    "voice_over_1": "Dispatch to ambulance one. Car crash on Main Street. Respond now.",
    "voice_over_2": "Ambulance one, pedestrian down by the market. Hurry!",
    "voice_over_3": "All units: accident downtown. The patient needs a hospital.",
    "voice_over_4": "Patient on board. Head for the hospital.",
}

# Radio voice: telephone band, a little drive, a squelch at each end.
RADIO = ["gain", "-6", "highpass", "300", "lowpass", "3200", "overdrive", "6",
         "compand", "0.01,0.2", "6:-70,-70,-40,-20,0,-8", "-3", "-70", "0.02", "gain", "-n", "-1"]


# -R: the same noise every run, so an unchanged clip is an unchanged file; -D: no dither.
SOX = ["sox", "-R", "-D", "-V1"]


def sox(*args: str) -> None:
    subprocess.run([*SOX, *args], check=True)


def synth(out: Path, seconds: float, *spec: str, effects: tuple = ()) -> None:
    sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", str(out), "synth", f"{seconds}", *spec, *effects)


def write_clip(name: str, source: Path, *effects: str) -> int:
    """Converts `source` through `effects` into assets/clips/NAME.wav; returns the file size."""
    raw = subprocess.run(
        [*SOX, str(source), "-t", "raw", "-e", "signed", "-b", "16", "-c", "1", "-r", str(RATE), "-", *effects],
        check=True, capture_output=True).stdout
    target = OUT / f"{name}.wav"
    with wave.open(str(target), "wb") as w:  # the wave module writes the plain 44-byte header
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(raw)
    return target.stat().st_size


def voice_over(tmp: Path, name: str, line: str) -> int:
    speech = tmp / f"{name}_speech.wav"
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "175", "-p", "35", "-w", str(speech), line], check=True)
    squelch = tmp / "squelch.wav"
    synth(squelch, 0.08, "whitenoise", effects=("highpass", "1500", "gain", "-18", "fade", "0", "0.08", "0.04"))
    joined = tmp / f"{name}_radio.wav"
    sox(str(squelch), str(speech), str(squelch), str(joined))
    return write_clip(name, joined, *RADIO)


def siren(tmp: Path) -> int:
    # Two tones, half a second each; whole cycles in every half second, so the loop has no seam.
    hi, lo = tmp / "hi.wav", tmp / "lo.wav"
    for path, hz in ((hi, 960), (lo, 770)):
        synth(path, 0.5, "square", str(hz), "sine", str(hz), effects=("remix", "-", "lowpass", "2500"))
    loop = tmp / "siren_loop.wav"
    sox(str(hi), str(lo), str(hi), str(lo), str(loop))
    return write_clip("siren", loop, "gain", "-n", "-20")  # under the voice-overs


def music(tmp: Path) -> int:
    # Four bars at 120 beats a minute (eight seconds): bass on the beat, plucked chords on the
    # off-beats, a hi-hat on the eighths. Am F C G.
    bars = [("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]),
            ("C3", ["C4", "E4", "G4"]), ("G2", ["G3", "B3", "D4"])]
    beat = 0.5
    parts = []
    for i, (bass, chord) in enumerate(bars):
        for b in range(4):
            base = tmp / f"bar{i}_{b}"
            bass_note = Path(f"{base}_bass.wav")
            synth(bass_note, beat, "triangle", bass, effects=("fade", "0.005", str(beat), "0.3", "gain", "-6"))
            chord_note = Path(f"{base}_chord.wav")
            spec = []
            for n in chord:
                spec += ["pluck", n]
            synth(chord_note, beat / 2, *spec, effects=("remix", "-", "gain", "-n", "-9", "pad", str(beat / 2)))
            hat = Path(f"{base}_hat.wav")
            # Two ticks a beat: one half-beat burst, repeated once.
            tick = ("highpass", "6000", "fade", "0", str(beat / 2), str(beat / 2 - 0.02), "gain", "-24", "repeat", "1")
            synth(hat, beat / 2, "whitenoise", effects=tick)
            mixed = Path(f"{base}.wav")
            sox("-m", str(bass_note), str(chord_note), str(hat), str(mixed), "trim", "0", str(beat))
            parts.append(str(mixed))
    loop = tmp / "music_loop.wav"
    sox(*parts, str(loop))
    return write_clip("music", loop, "gain", "-n", "-13")


def effects(tmp: Path) -> int:
    size = 0
    click = tmp / "click.wav"
    synth(click, 0.03, "sine", "2200", effects=("fade", "0", "0.03", "0.027"))
    size += write_clip("click", click, "gain", "-n", "-3")

    beep = tmp / "beep.wav"
    synth(beep, 0.15, "sine", "1000", effects=("fade", "0.005", "0.15", "0.02"))
    size += write_clip("timer_beep", beep, "gain", "-n", "-8")

    # Checkpoint: a rising two-note bell.
    low, high = tmp / "chime_lo.wav", tmp / "chime_hi.wav"
    synth(low, 0.15, "pluck", "E5", effects=("fade", "0", "0.15", "0.05"))
    synth(high, 0.45, "pluck", "A5", "sine", "A6", effects=("remix", "-", "fade", "0", "0.45", "0.4"))
    chime = tmp / "chime.wav"
    sox(str(low), str(high), str(chime))
    size += write_clip("checkpoint", chime, "gain", "-n", "-2")

    # Pedestrian hit: a low thump under a short burst of noise.
    thump, crack = tmp / "thump.wav", tmp / "crack.wav"
    synth(thump, 0.35, "sine", "90-40", effects=("fade", "0", "0.35", "0.3"))
    synth(crack, 0.35, "brownnoise", effects=("fade", "0", "0.35", "0.33", "gain", "-4"))
    hit = tmp / "hit.wav"
    sox("-m", str(thump), str(crack), str(hit))
    size += write_clip("pedestrian_hit", hit, "gain", "-n", "-1")
    return size


def main() -> int:
    for tool in ("sox", "espeak-ng"):
        if not shutil.which(tool):
            print(f"make_clips: {tool} is missing; run tools/install-deps.sh", file=sys.stderr)
            return 1
    OUT.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="amb-clips-") as d:
        tmp = Path(d)
        total = sum(voice_over(tmp, name, line) for name, line in VOICE_OVERS.items())
        total += siren(tmp) + music(tmp) + effects(tmp)
    print(f"make_clips: wrote {OUT} ({total // 1024} KiB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
