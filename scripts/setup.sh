#!/usr/bin/env bash
# Installs what building and testing The Vortan needs on Debian 12, when it is
# missing. Runs as root, or through sudo when it is available.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev sox locales
  clang libclang-rt-14-dev
  libcairo2-dev libfreetype-dev fonts-liberation fonts-dejavu-core
  libx11-dev xvfb xauth xdotool
  zlib1g-dev
)
# The Windows builds: the cross compilers and wine to test them (the 32-bit
# wine comes from the i386 architecture). Installed without the packages wine
# merely recommends, which the tests do not need.
windows_packages=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 wine32:i386)

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_windows < <(missing_of "${windows_packages[@]}")

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "setup: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; fi
}

# Another package manager at work (an update notifier, unattended upgrades, a
# second terminal) holds the dpkg and apt locks for a while: wait for it rather
# than fail. Gives up after lock_wait seconds.
lock_wait=600
locked_message='Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock|is another process using it'
while_locked() {
  local waited=0 output status
  while true; do
    status=0
    output=$("$@" 2>&1) || status=$?
    if [ $status -eq 0 ]; then [ -n "$output" ] && printf '%s\n' "$output"; return 0; fi
    if ! grep -Eq "$locked_message" <<<"$output" || [ $waited -ge $lock_wait ]; then
      printf '%s\n' "$output" >&2
      return $status
    fi
    [ $waited -eq 0 ] && echo "setup: another program is installing packages; waiting for it (at most ${lock_wait}s)" >&2
    sleep 5
    waited=$((waited + 5))
  done
}

if [ $(( ${#missing[@]} + ${#missing_windows[@]} )) -gt 0 ]; then
  echo "setup: installing ${missing[*]} ${missing_windows[*]}"
  # An install that was interrupted (a closed terminal, a power cut) leaves
  # packages half configured, and apt refuses to work until it is finished.
  if [ -n "$(dpkg --audit 2>/dev/null)" ]; then
    echo "setup: finishing an interrupted install (dpkg --configure -a)"
    while_locked as_root env DEBIAN_FRONTEND=noninteractive dpkg --configure -a
  fi
  if [ ${#missing_windows[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  while_locked as_root apt-get -o DPkg::Lock::Timeout=$lock_wait update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    while_locked as_root env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=$lock_wait install -y -qq "${missing[@]}"
  fi
  if [ ${#missing_windows[@]} -gt 0 ]; then
    while_locked as_root env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=$lock_wait install -y -qq --no-install-recommends "${missing_windows[@]}"
  fi
fi

# A decimal-comma locale, so the tests can prove numbers do not depend on it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not make de_DE.UTF-8; locale tests will skip" >&2
fi
