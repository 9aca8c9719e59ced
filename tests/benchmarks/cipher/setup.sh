#!/bin/sh
# Installs Debian's sqlcipher, which bench_cipher then measures beside the
# station's own cipher. Optional: without it the benchmark skips that line.
set -eu
if ! command -v sqlcipher >/dev/null 2>&1; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends sqlcipher sqlite3
fi
