#!/usr/bin/env bash
# The files compiled for AVX2 or AVX-512 must define no inline or template function with external
# linkage: the linker keeps one copy of such a function for the whole program, and if it kept the
# wide one, baseline code would run AVX instructions on CPUs without them. Only the kernels' entry
# points may be global.
# usage: vector-kernel-symbols.sh <object files of the engine, as arguments or ;-separated>
set -euo pipefail

IFS=';' read -ra objects <<< "$*"

status=0
checked=0
for object in "${objects[@]}"; do
    object="${object# }"
    [[ $(basename "$object") == *Avx* ]] || continue
    checked=$((checked + 1))
    # W/V: weak (inline functions, template instances), u: unique global. DW.ref.* are the
    # exception tables' pointers to the C++ runtime's personality routine: data, the same in every file.
    shared="$(nm --defined-only "$object" | awk '$2 ~ /^[WVu]$/ && $3 !~ /^DW\.ref\./ { print $3 }')"
    if [[ -n $shared ]]; then
        echo "$(basename "$object") defines functions the linker may share with baseline code:"
        c++filt <<< "$shared" | sed 's/^/    /'
        status=1
    fi
done

if [[ $checked == 0 ]]; then
    echo "no AVX kernel objects among the arguments"
    exit 1
fi

[[ $status == 0 ]] && echo "$checked AVX kernel objects define nothing shareable"
exit "$status"
