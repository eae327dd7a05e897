#!/usr/bin/env bash
# Installs the Debian packages kzpano needs to build, test, run and package,
# plus any package names given as arguments (docs/screenshot.sh asks for its
# tools this way). Idempotent: prints nothing and touches nothing when
# everything is there.
set -euo pipefail

packages=(
  build-essential cmake make pkg-config
  clang libclang-rt-dev clang-tidy
  qt6-base-dev qt6-translations-l10n qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  liberfa-dev tzdata
  libgdal-dev libproj-dev gdal-bin
  libexiv2-dev libeigen3-dev qt6-image-formats-plugins
  fonts-ipafont-gothic
  xvfb xauth
  librsvg2-bin gzip
  desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db
  dpkg-dev lintian
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
