#!/usr/bin/env bash
# Held voices in The Vortan beside amsynth's VST 2.4 plug-in, in one process
# pinned to one core: prints a markdown table (case, each plug-in's CPU time
# per voice and sample and its speed relative to real time, and the ratio of
# the two costs) on standard output, and each plug-in's details (program,
# output level at the start and the end of the render, range of the
# repetitions) on standard error.
#
#   bench/compare-amsynth.sh > table.md
#
# Installs amsynth (Debian's package) when its plug-in is missing; that needs
# root or sudo. Neither CI nor setup.sh installs it. Settings, each optional:
#   VST_COMPARE_CORE     the core to pin to (default 2)
#   VST_COMPARE_SECONDS  seconds of audio per repetition (default 4)
#   VST_COMPARE_REPEATS  repetitions per plug-in, taking turns (default 7)
#   VST_COMPARE_JOBS     build jobs (default 8)
set -euo pipefail
cd "$(dirname "$0")/.."

amsynth_plugin=/usr/lib/vst/amsynth_vst.so
# "Derren 1", the first program of amsynth's factory bank: two oscillators,
# filter and amplitude envelopes, reverb; its notes sustain while held.
amsynth_program=0
core=${VST_COMPARE_CORE:-2}
seconds=${VST_COMPARE_SECONDS:-4}
repeats=${VST_COMPARE_REPEATS:-7}
jobs=${VST_COMPARE_JOBS:-8}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "compare-amsynth: need root (or sudo) to install amsynth" >&2; exit 1; fi
}

scripts/setup.sh >&2
if [ ! -f "$amsynth_plugin" ]; then
  echo "compare-amsynth: installing amsynth" >&2
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
  as_root apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends amsynth >&2
fi

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target vortan vst_compare >&2

# Both plug-ins keep their settings and banks in a throw-away home, so the
# user's own are neither read nor written. amsynth's configuration asks for
# unlimited polyphony; its plug-in plays every held key in any case (its cost
# grows with the keys held, see the 8, 32 and 88 voice rows).
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vst-compare-XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
mkdir -p "$scratch/config/amsynth" "$scratch/data"
printf 'polyphony\t0\n' >"$scratch/config/amsynth/config"

# compare LABEL VORTAN_PROGRAM VOICES RATE [--header]
compare() {
  env HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" APPDATA="$scratch/data" \
    taskset -c "$core" build/release/bench/vst_compare --case "$1" --voices "$3" --rate "$4" \
    --seconds "$seconds" --repeats "$repeats" ${5:+"$5"} \
    --plugin "$PWD/build/release/vortan.so" --program "$2" \
    --plugin "$amsynth_plugin" --program "$amsynth_program"
}

table="$scratch/table.md"
{
  compare "program 0, 88 voices, 44.1 kHz" 0 88 44100 --header
  compare "program 35, 88 voices, 44.1 kHz" 35 88 44100
  compare "program 49, 88 voices, 44.1 kHz" 49 88 44100
  compare "program 109, 88 voices, 44.1 kHz" 109 88 44100
  compare "program 0, 88 voices, 96 kHz" 0 88 96000
  compare "program 0, 32 voices, 44.1 kHz" 0 32 44100
  compare "program 0, 8 voices, 44.1 kHz" 0 8 44100
} >"$table"
cat "$table"

# A plug-in that plays fewer voices than the keys held would cost less per
# held key the more keys are held: amsynth's cost per voice and sample at 88
# keys should stay near its cost at 8.
awk -F'|' '
  $2 ~ /^ program 0, 88 voices, 44.1 kHz / { full = $5 + 0 }
  $2 ~ /^ program 0, 8 voices, 44.1 kHz / { few = $5 + 0 }
  END {
    if (full > 0 && few > 0 && full < 0.5 * few)
      print "compare-amsynth: amsynth costs far less per key at 88 keys than at 8: it may not play them all" > "/dev/stderr"
  }' "$table"
