#pragma once

#include "settings/SettingsSchema.h"

#include <QSettings>
#include <QString>
#include <QVariantMap>

// Export and import of the per-user settings store to and from one file
// (the export file in the program folder, see ProgramFolder.h). What goes
// into the file and what may come out of it is a SettingsSchema: the keys
// the program writes, each with its type and size. UI thread only, like the
// store itself.
//
// File format, version 2 (all numbers big-endian):
//
//    0   8 bytes  magic 89 52 5A 53 0D 0A 1A 0A ("\x89RZS\r\n\x1a\n"): the
//                 high byte and the line ends catch a copy that went through
//                 a 7-bit or text-mode transfer, as in PNG
//    8   4 bytes  format version (2)
//   12   8 bytes  payload length n
//   20  32 bytes  SHA-256 of the payload
//   52   n bytes  payload: records, one per value, up to the end
//
//   record   1 byte   type: 1 integer, 2 text, 3 bytes
//            2 bytes  key length k, then k bytes of key in UTF-8
//                     ("Options/Packets", "Host Names/IP Addresses/x")
//            integer: 4 bytes, signed
//            text:    4 bytes length m, then m bytes of UTF-8
//            bytes:   4 bytes length m, then m bytes
//
// The checksum guards against damage, not against a forged file, so the
// reader trusts nothing else either: every length is checked against the
// bytes left before anything is read or allocated, every key must be one of
// the schema's with its type and size, no key may come twice, and nothing
// may follow the last record. Version 1 files (a QDataStream of a
// QVariantMap, which a crafted file could make recurse or allocate without
// bound) are refused.
namespace SettingsExportFormat {
constexpr quint32 Version = 2;
constexpr int MagicSize = 8;
constexpr int HeaderSize = 52;
// Far above any real store (a few kilobytes); a larger declared length is
// damage, and nothing larger is read.
constexpr quint64 MaxPayloadSize = 16 * 1024 * 1024;
} // namespace SettingsExportFormat

struct SettingsFileResult {
    // 0: success. Otherwise the errno of the failing call; EBADMSG for a file
    // that is not a valid export; EINVAL for a path that is no regular file;
    // EFBIG for a store too large for the format; EIO when the store could
    // not be written after an import.
    int errorCode = 0;
    // What went wrong, for the message box: the system's text for errno
    // values (strerror), one of the SettingsFile... strings for a bad file.
    QString systemText;
    bool ok() const { return errorCode == 0; }
};

// Writes the values of `schema` found in the per-user file or registry key
// behind `store` (not the fallbacks QSettings also reads, such as
// system-wide defaults) to `path`, after syncing `store`. A value that does
// not fit its rule (a number stored as a word, a layout that does not
// verify) is left out, as is every key outside the schema. The write is
// atomic: a temporary file next to `path` (mode 0600, held under flock while
// it is written) is written, flushed to disk and renamed over `path`, which
// is replaced only then; on any failure the temporary file is removed and
// `path` is left as it was.
SettingsFileResult exportSettingsStore(QSettings &store, const QString &path, const SettingsSchema &schema);

// Removes the temporary files that exports to `path` cut short by a kill
// left beside it (".ReRuzaExport.ztp.XXXXXX", see removeLeftoverFiles);
// the one an export running now writes is kept.
void removeLeftoverExportFiles(const QString &path);

// Reads and checks the whole file at `path` first (a regular file; magic,
// version, length, checksum, every record against `schema`). On any fault
// the store is left exactly as it was, in memory and on disk. Otherwise
// replaces the schema's groups with the file's values (a key of those groups
// not in the file is removed; groups outside the schema keep theirs) and
// syncs the store. When that write fails (EIO), the store's old values are
// put back in memory as well, so no later write puts the refused ones on
// disk.
SettingsFileResult importSettingsStore(QSettings &store, const QString &path, const SettingsSchema &schema);

// The checks of the import on a whole file held in memory; `values` gets the
// file's values when it passes. For tests and fuzzing.
SettingsFileResult decodeSettingsFile(const QByteArray &file, const SettingsSchema &schema, QVariantMap &values);
