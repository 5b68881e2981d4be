# Shared by run.sh and test.sh: install what is missing, then build.
# shellcheck shell=bash

PACKAGES=(cmake g++ make ninja-build ccache lld pkg-config git
          qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
          libsqlite3-dev libpq-dev libsodium-dev libshp-dev libchm-dev fp-utils
          libgtest-dev libgmock-dev libbenchmark-dev poppler-utils clang libclang-rt-14-dev
          postgresql-15 postgresql-contrib
          libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
          gstreamer1.0-plugins-good
          libsane-dev libsane1)

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

ensure_packages() {
    local missing=() p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        "${SUDO[@]}" apt-get update -qq
        "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

build() {
    # A new build folder uses Ninja; one made earlier keeps the generator it was made with.
    local generator=()
    [ -f build/CMakeCache.txt ] || generator=(-G Ninja)
    cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$(nproc)"
}
