#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing. Idempotent and quiet.
set -euo pipefail
PKGS=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev libqt6svg6 qt6-svg-dev
  libgl-dev libopengl-dev libegl-dev libxkbcommon-dev libqt6opengl6-dev
  libxlsxwriter-dev libquazip1-qt6-dev libfreexl-dev libicu-dev zlib1g-dev libsqlite3-dev libssl-dev
  postgresql
  fonts-noto-cjk fonts-wqy-zenhei xvfb xauth breeze-icon-theme
  poppler-utils qt6-translations-l10n
  xdg-utils ccache openssl ca-certificates dpkg-dev
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
