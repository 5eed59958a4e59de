#!/usr/bin/env bash
# Every step that changes the disk is taken by the disk layer (platform/Disk.h), which shows it
# to the file-step watcher before it makes the call: the power-cut and slow-disk tests then see
# every step by construction. This check fails when a raw call of the system or of Qt that
# changes the disk stands anywhere outside platform/.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=(runtime core link records graph trendview mainwindow printing alarmtrend app)
# A call of the system's own function (::name( after no identifier), or of Qt's or the standard
# library's file-changing members.
pattern='(^|[^A-Za-z0-9_])::(open|openat|creat|write|pwrite|writev|fsync|fdatasync|sync_file_range|rename|renameat|renameat2|unlink|unlinkat|mkdir|mkdirat|rmdir|link|symlink|truncate|ftruncate|flock|fchmod|chmod)\s*\('
pattern+='|QFile::(rename|remove|copy|link|resize|setPermissions)\s*\('
pattern+='|\.(mkpath|mkdir|rmdir|rmpath|removeRecursively)\s*\('
pattern+='|std::filesystem::(create_director|remove|rename|copy|resize_file|permissions)'
pattern+='|\bQ(SaveFile|LockFile|TemporaryFile)\b'
# A file opened by its name for writing (one opened on a descriptor the disk layer made is no
# step of its own).
pattern+='|\.open\(\s*(QIODevice|QFile)::(WriteOnly|Append|ReadWrite|Truncate)'
found=$(grep -rnP --include='*.cpp' --include='*.h' "$pattern" "${folders[@]}" |
        grep -v 'QBuffer\|buffer\.open' || true)
if [ -n "$found" ]; then
    echo "A step that changes the disk is taken outside the disk layer (platform/Disk.h):" >&2
    echo "$found" >&2
    exit 1
fi
echo "Every step that changes the disk goes through the disk layer."
