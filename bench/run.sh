#!/usr/bin/env bash
# Builds the benchmarks in Release, in a folder of their own (build-bench/), and runs them: all,
# or those whose names match the filter given as the first argument (a regular expression, as
# --benchmark_filter takes it). Ends with a table, one line per benchmark with its key figures;
# the window-stall benchmarks (DiskStallBench) get one of their own: the path, the delay of each
# step, the longest stall of the window, its goal and whether it was met.
# Installs nothing: the packages are those ./test.sh installs. The compiler cache is used as
# the CMake files find it. QM73_JOBS: how many compiler jobs run at a time; every core when unset.
#   bench/run.sh                              every benchmark
#   bench/run.sh 'DiskStall.*delay_ms:20/'    the window stalls with 20 ms a step
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-.}"
jobs="${QM73_JOBS:-$(nproc)}"
# Paths relative to the source folder, so that the cache serves other checkouts too.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM73_BUILD_TESTS=OFF \
      -DQM73_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --target qm73_bench -j"$jobs"

results="$(mktemp)"
trap 'rm -f "$results"' EXIT
build-bench/bench/qm73_bench --benchmark_filter="$filter" --benchmark_out="$results" \
    --benchmark_out_format=json

# The JSON report holds one key a line; each benchmark is an object of the "benchmarks" list.
awk '
function shown(name) {
    sub(/\/iterations:[0-9]+/, "", name)
    sub(/\/(manual|real)_time$/, "", name)
    return name
}
# "CompleteDownload" -> "complete download".
function words(camel,    out, i, c) {
    out = ""
    for (i = 1; i <= length(camel); i++) {
        c = substr(camel, i, 1)
        if (c ~ /[A-Z]/) {
            if (i > 1) out = out " "
            c = tolower(c)
        }
        out = out c
    }
    return out
}
function standard(key) {
    return key ~ /^(name|family_index|per_family_instance_index|run_name|run_type|repetitions|repetition_index|threads|iterations|real_time|cpu_time|time_unit|label|error_occurred|error_message|aggregate_name|aggregate_unit)$/
}
function emit(    name, line, i, path, delay, stall, target) {
    name = shown(value["name"])
    if (value["error_occurred"] == "true") {
        general[++generals] = sprintf("%-58s ERROR: %s", name, value["error_message"])
        return
    }
    line = sprintf("%-58s %10.1f %-3s", name, value["real_time"], value["time_unit"])
    for (i = 1; i <= keys; i++)
        if (!standard(key[i])) line = line sprintf(" %s=%.4g", key[i], value[key[i]])
    general[++generals] = line
    if (name !~ /^BM_DiskStall/) return
    path = name
    sub(/^BM_DiskStall/, "", path)
    sub(/\/.*/, "", path)
    stall = value["stall_ms"] + 0
    target = value["target_ms"] + 0
    stalls[++stallRows] = sprintf("%-22s %6d ms %12.1f ms %7.1f ms  %-4s %6d %9d %11.1f s", \
        words(path), value["delay_ms"], stall, target, stall <= target ? "yes" : "no", \
        value["steps"], value["steps_on_window_thread"], value["path_ms"] / 1000)
    labels[stallRows] = sprintf("%-22s %6d ms  %s", words(path), value["delay_ms"], value["label"])
}
/^  "benchmarks": \[/ { inList = 1; next }
inList && /^    \{/ { delete value; delete key; keys = 0; next }
inList && /^    \}/ { emit(); next }
inList && /^      "/ {
    line = $0
    sub(/^ +"/, "", line)
    k = line
    sub(/".*/, "", k)
    v = line
    sub(/^[^"]*": /, "", v)
    sub(/,$/, "", v)
    if (v ~ /^".*"$/) {
        v = substr(v, 2, length(v) - 2)
        gsub(/\\"/, "\"", v)
    }
    key[++keys] = k
    value[k] = v
}
END {
    print ""
    print "== Benchmarks (real time; key figures)"
    for (i = 1; i <= generals; i++) print general[i]
    if (stallRows == 0) exit
    print ""
    print "== The window'"'"'s longest stall while every file step of a path is delayed"
    print "   (goals: at most 50 ms with 400 ms a step, at most one frame, 16.7 ms, with 20 ms)"
    printf "%-22s %9s %15s %10s  %-4s %6s %9s %13s\n", "path", "delay", "longest stall", \
        "goal", "met", "steps", "on window", "path time"
    for (i = 1; i <= stallRows; i++) print stalls[i]
    print ""
    print "   The delayed steps taken on the window thread:"
    for (i = 1; i <= stallRows; i++) print labels[i]
}
' "$results"
