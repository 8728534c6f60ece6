#!/usr/bin/env bash
# Regenerates the five short sounds of the application in resources/sounds/.
# Needs sox with its MP3 format (Debian: sox libsox-fmt-mp3). The build uses the committed
# mp3 files, so only whoever changes a sound needs these tools.
set -euo pipefail
cd "$(dirname "$0")/../resources/sounds"

# Mono, 22.05 kHz, 48 kbit/s: a few kilobytes each, plenty for a short cue.
make() {
  local name=$1; shift
  sox -n -r 22050 -c 1 -t wav "/tmp/$name.wav" "$@"
  sox "/tmp/$name.wav" -C 48 "$name.mp3"
  rm -f "/tmp/$name.wav"
}

# A save or a note succeeded: two rising notes (E5 then B5).
make Son_Validation synth 0.09 sine 659.25 fade q 0.005 0.09 0.03 : \
                    synth 0.16 sine 987.77 fade q 0.005 0.16 0.10 gain -4
# A duplicate or a failed run: a low falling buzz.
make Son_Erreur     synth 0.28 square 330-196 gain -12 fade q 0.01 0.28 0.12 lowpass 1800
# An identifier copied: one short click-like tick.
make Son_Copier     synth 0.06 triangle 1760 fade q 0.002 0.06 0.04 gain -6
# The user became connected: a soft three-note chime (C5 E5 G5).
make Son_Connexion  synth 0.10 sine 523.25 fade q 0.005 0.10 0.03 : \
                    synth 0.10 sine 659.25 fade q 0.005 0.10 0.03 : \
                    synth 0.22 sine 783.99 fade q 0.005 0.22 0.15 gain -4
# An update is offered: a gentle two-tone bell, the second note held.
make Son_MiseAJour  synth 0.12 pluck 880 fade q 0.002 0.12 0.05 : \
                    synth 0.30 pluck 1174.66 fade q 0.002 0.30 0.20 gain -3
ls -l ./*.mp3
