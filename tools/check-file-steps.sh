#!/usr/bin/env bash
# Every step that changes the disk, or reads a file of it, is taken by the disk layer
# (platform/Disk.h; a reader opens through platform/RegularFile.h), which shows it to the
# file-step watcher before it makes the call: the power-cut and slow-disk tests then see every
# step by construction. This check fails when a raw call of the system, of Qt or of the standard
# library that changes the disk or reads a file stands anywhere outside platform/. Qt's resources
# (":/...") are compiled in, and no file of the disk.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=(runtime core link records graph trendview mainwindow printing alarmtrend app)
# A call of the system's own function (::name( after no identifier), or of Qt's or the standard
# library's members that change the disk or read a file.
pattern='(^|[^A-Za-z0-9_])::(open|open64|openat|creat|write|pwrite|writev|fsync|fdatasync|sync_file_range|rename|renameat|renameat2|unlink|unlinkat|mkdir|mkdirat|rmdir|link|symlink|truncate|ftruncate|flock|fchmod|chmod|read|pread|pread64|readv|preadv|preadv2|mmap|sendfile|copy_file_range)\s*\('
pattern+='|QFile::(rename|remove|copy|link|resize|setPermissions)\s*\('
pattern+='|\.(mkpath|mkdir|rmdir|rmpath|removeRecursively)\s*\('
pattern+='|std::filesystem::(create_director|remove|rename|copy|resize_file|permissions)'
pattern+='|\bQ(SaveFile|LockFile|TemporaryFile)\b'
# A file opened by its name, for writing or for reading; or a descriptor opened for reading
# through Qt, whose reads would then pass around the disk layer (one opened for writing on a
# descriptor the disk layer made is no step of its own).
pattern+='|\.open\(\s*(QIODevice|QFile)::'
pattern+='|\.open\([^;]*(QIODevice|QFile|QFileDevice)::(ReadOnly|ReadWrite)'
# A file read by its name through Qt or the standard library.
pattern+='|\bstd::(i|o)?fstream\b|\b(fopen|freopen|fdopen|open_memstream)\s*\('
pattern+='|\bQFile\s*\([^)]*\)\s*\.\s*(open|read|readAll|readLine)\s*\('
pattern+='|\bQ(Settings|ImageReader|Movie)\b'
# A picture or a font read from a file named in the source: only a resource's name begins
# with ':'.
pattern+='|\b(QImage|QPixmap|QIcon|QMovie)\s*\(\s*(QStringLiteral\()?"[^:]'
pattern+='|QFontDatabase::addApplicationFont\s*\(\s*(QStringLiteral\()?"[^:]'
found=$(grep -rnP --include='*.cpp' --include='*.h' "$pattern" "${folders[@]}" |
        grep -v 'QBuffer\|buffer\.open' || true)
if [ -n "$found" ]; then
    echo "A step of the disk (a change or a read) is taken outside the disk layer" \
         "(platform/Disk.h):" >&2
    echo "$found" >&2
    exit 1
fi
echo "Every step that changes the disk or reads a file goes through the disk layer."
