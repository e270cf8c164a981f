#!/bin/sh
# Installs gdu, which the scan benchmark times beside the scan, when it is missing. Only the
# benchmarks need it; without it (not root, no network) they run and say it is absent.
set -u
command -v gdu >/dev/null 2>&1 && exit 0
if [ "$(id -u)" != 0 ]; then
    echo "gdu is not installed: the benchmark runs without it (sudo apt-get install gdu adds it)" >&2
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y -q --no-install-recommends gdu; then
    apt-get update -q && apt-get install -y -q --no-install-recommends gdu \
        || echo "gdu could not be installed: the benchmark runs without it" >&2
fi
exit 0
