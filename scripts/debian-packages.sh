# Sourced by the scripts that need Debian packages beyond scripts/setup.sh's list.
# need_packages <package>...: installs the ones missing, as setup.sh does, without
# recommends; an out-of-date package list is read again once.
sudo_if() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  printf '%s: installing %s\n' "$(basename "$0" .sh)" "${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if ! ls /var/lib/apt/lists/*_Packages* >/dev/null 2>&1; then sudo_if apt-get update -qq; fi
  if ! sudo_if apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    sudo_if apt-get update -qq
    sudo_if apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# What the Wine smoke run needs (scripts/wine-smoke.sh); CI has scripts/build-windows.sh
# install it while the program compiles.
wine_packages=(wine wine64 xvfb xauth)
