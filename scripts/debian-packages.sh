# Sourced by the setup scripts: the Debian packages of a list that are not installed, and
# their installation (through sudo when not root), so every setup checks them one way.

# Prints each package of the arguments that dpkg does not have installed, one a line.
missing_debian_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# install_debian_packages WHO PACKAGE...: installs the packages, naming WHO in its messages.
install_debian_packages() {
  local who=$1; shift
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "$who: need root or sudo to install: $*" >&2; exit 1; }
    as_root=(sudo)
  fi
  echo "$who: installing $*"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "$@"
}
