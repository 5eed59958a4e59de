#!/usr/bin/env bash
# Every C++ source and header of the project is laid out as .clang-format says, so that a change
# shows only what it changes. This check fails, naming each file, when one is not; `clang-format
# -i` on the named files lays them out.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list=(git ls-files -z '*.cpp' '*.h')
else
    list=(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
command -v clang-format >/dev/null || { echo "clang-format is not installed." >&2; exit 1; }
# clang-format tells each place that is laid out otherwise as "file:line:col: warning: ..."; a
# file it cannot read fails the run.
told=$("${list[@]}" | xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run 2>&1)
unformatted=$(grep -oP '^[^:]+(?=:\d+:\d+: (warning|error))' <<<"$told" | sort -u || true)
if [ -n "$unformatted" ]; then
    echo "Not laid out as .clang-format says (run clang-format -i on them):" >&2
    echo "$unformatted" | sed 's/^/  /' >&2
    exit 1
fi
echo "Every source file is laid out as .clang-format says."
