#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and benchmarks with.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3 clang clang-format libclang-rt-14-dev
  # The configuration draws the string cipher's stand-in keys with the openssl program.
  openssl
  libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev libqpdf-dev libmupdf-dev libmujs-dev libgumbo-dev libjbig2dec0-dev
  libabsl-dev libcairo2-dev libgoogle-perftools-dev libjemalloc-dev libmimalloc-dev robin-map-dev
  libarchive-dev libminizip-dev libboost-dev libboost-regex-dev libexempi-dev libfreetype-dev libicu-dev libjpeg62-turbo-dev libopenjp2-7-dev libpng-dev libssl-dev libtiff-dev libutfcpp-dev libxml2-dev libxslt1-dev qt6-base-dev qt6-base-dev-tools zlib1g-dev
  # The CMap tests read the predefined CMaps of poppler-data; the CMap benchmark runs beside poppler's CMap class.
  poppler-data libpoppler-private-dev
  # TrueType tests: symbol, CJK and collection fonts, otfinfo and fc-query.
  lcdf-typetools fonts-wine fonts-vlgothic fonts-wqy-zenhei fonts-droid-fallback fontconfig
  # The installed fonts are found in fontconfig's font folders.
  libfontconfig-dev
  # Font subset tests and benchmark: hb-subset, ots-sanitize and a font with a short 'loca'.
  libharfbuzz-bin opentype-sanitizer fonts-noto-mono
  attr e2fsprogs exempi exiv2 fonts-dejavu-core fonts-ipaexfont-gothic fonts-urw-base35 fonts-wqy-microhei fonttools ghostscript icc-profiles-free jbig2dec jq libgs-common libimage-exiftool-perl libjpeg-turbo-progs liblcms2-2 libopenjp2-tools libtiff-tools libxml2-utils mupdf-tools p7zip-full perl poppler-utils procps python3-cryptography python3-fonttools python3-pil python3-pypdf qpdf qt6-l10n-tools sqlite3 t1utils trash-cli tzdata unzip xsltproc xxd zip
)

# Optional: the peer of the Type 1 to CFF benchmark, which is skipped with a
# note without it.
optional=(fontforge-nox)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for p in "${optional[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$p" ||
      echo "optional package $p not installed"
  fi
done
