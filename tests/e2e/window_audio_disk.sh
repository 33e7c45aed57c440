#!/usr/bin/env bash
# The window's sound under Xvfb with SDL's disk audio driver, which writes
# every sample of the audio callback into a file: keys T, T (sound off, then
# on: 800, 900 and 1000 Hz for one clock tick each) and E, typed while the
# title runs; the last sound in the file must be those three tones, back to
# back, at the speaker's frequencies (1193182 / setting) and one tick long.
# Usage: bash window_audio_disk.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
. "$2/tests/support/xvfb_session.bash"

cd "$work"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" "$binary" --window-size 640x480 2>stderr.txt &
program=$!
window=$(find_window "$program" stderr.txt)
xdotool windowfocus --sync "$window"
xdotool type --delay 30 TTE
status=0
for _ in $(seq 300); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
wait "$program" || status=$?
program=""
[ "$status" = 0 ] || fail "the program ended with status $status: $(cat stderr.txt)"
[ -s audio.raw ] || fail "no samples were written"

# Mono 32-bit floats at 48 kHz.
od -An -v -f -w4 audio.raw | awk '
  function abs(v) { return v < 0 ? -v : v }
  { x[n++] = $1 + 0 }
  END {
    rate = 48000; tick = 65536 / 1193180 * rate
    split("800 900 1000", hz, " ")
    for (k = 1; k <= 3; k++) half[k] = rate * int(1193182 / hz[k]) / 1193182 / 2
    # The last sound: from the last audible sample back to a tenth of a second of silence.
    off = n - 1
    while (off > 0 && abs(x[off]) <= 0.01) off--
    on = off; quiet = 0
    for (i = off; i >= 0 && quiet < rate / 10; i--) {
      if (abs(x[i]) > 0.01) { on = i; quiet = 0 } else quiet++
    }
    if (off <= on) { print "FAIL: no sound in the samples"; exit 1 }
    # Zero crossings; each half wave goes to the tone whose half period it is nearest.
    tone = 1; last = -1
    for (i = on; i < off; i++) {
      if ((x[i] < 0) == (x[i + 1] < 0)) continue
      c = i + x[i] / (x[i] - x[i + 1])
      if (last >= 0) {
        length_ = c - last
        while (tone < 3 && abs(length_ - half[tone + 1]) < abs(length_ - half[tone])) tone++
        if (waves[tone] == 0) first[tone] = last
        final[tone] = c; waves[tone]++
      }
      last = c
    }
    bad = 0
    for (k = 1; k <= 3; k++) {
      if (waves[k] < 10) { printf "FAIL: no %d Hz tone in the last sound\n", hz[k]; exit 1 }
      measured = (final[k] - first[k]) / waves[k]
      printf "%d Hz tone: half period %.3f samples (expected %.3f)\n", hz[k], measured, half[k]
      if (abs(measured - half[k]) > half[k] * 0.002) bad = 1
    }
    printf "pitch changes at %.1f and %.1f samples (one and two ticks: %.1f, %.1f); sound %d samples\n", \
      first[2] - on, first[3] - on, tick, 2 * tick, off - on
    if (abs(first[2] - on - tick) > half[2] || abs(first[3] - on - 2 * tick) > half[3]) bad = 1
    # Three ticks and the speaker fade of 1.5 ms at the end.
    if (abs(off - on - (3 * tick + 72)) > 30) bad = 1
    if (bad) { print "FAIL: the tones are not 800, 900 and 1000 Hz for one tick each"; exit 1 }
  }' || fail "the samples do not hold the three rising tones"
echo "window_audio_disk: the disk driver got the three rising tones"
