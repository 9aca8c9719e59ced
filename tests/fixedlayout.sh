#!/bin/sh
# Runs a program built with the address checker without address-space
# randomisation. The checker's runtime of Debian 12's compilers expects the
# layout of a kernel with the usual 28 random bits for mappings; on kernels
# set to more (vm.mmap_rnd_bits = 32) it fails at random in any program,
# with an endless AddressSanitizer:DEADLYSIGNAL or a CHECK inside some
# library's free at exit. Every check stays on; only where things are mapped
# no longer changes from run to run. Where the system refuses the change of
# personality (a container's filter), the program runs as it is.
if setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R "$@"
fi
exec "$@"
