#pragma once

#include <QSettings>
#include <QString>

// Export and import of the whole per-user settings store to and from one
// file (the export file in the program folder, see ProgramFolder.h). UI
// thread only, like the store itself.
//
// File format, version 1 (all numbers big-endian):
//
//    0   8 bytes  magic 89 52 5A 53 0D 0A 1A 0A ("\x89RZS\r\n\x1a\n"): the
//                 high byte and the line ends catch a copy that went through
//                 a 7-bit or text-mode transfer, as in PNG
//    8   4 bytes  format version (1)
//   12   8 bytes  payload length n
//   20  32 bytes  SHA-256 of the payload
//   52   n bytes  payload: a QDataStream (version Qt_6_4) of one QVariantMap,
//                 full key ("Options/Packets", "Host Names/IP Addresses/x")
//                 -> value, every value as its QVariant so its type survives
//                 (an int stays an int, the saved window layout a QByteArray)
//
// The same idea as the saved layout's envelope (magic, version, length,
// SHA-256; nothing is used unless it verifies), with the whole header ahead
// of the payload so that a cut-off file is told apart from a damaged one. A
// file is accepted only when every check holds and the payload decodes to
// exactly one map whose keys QSettings keeps as they are (not empty, no
// leading, trailing or double '/'). The checksum guards against damage, not
// against a forged file.
namespace SettingsExportFormat {
constexpr quint32 Version = 1;
constexpr int MagicSize = 8;
constexpr int HeaderSize = 52;
// Far above any real store (a few kilobytes); a larger declared length is
// damage, and nothing larger is read.
constexpr quint64 MaxPayloadSize = 16 * 1024 * 1024;
} // namespace SettingsExportFormat

struct SettingsFileResult {
    // 0: success. Otherwise the errno of the failing call; EBADMSG for a file
    // that is not a valid export; EINVAL for a store value that has no file
    // form; EFBIG for a store too large for the format; EIO when the store
    // could not be written after an import.
    int errorCode = 0;
    // What went wrong, for the message box: the system's text for errno
    // values (strerror), one of the SettingsFile... strings for a bad file.
    QString systemText;
    bool ok() const { return errorCode == 0; }
};

// Writes every key of the per-user file or registry key behind `store` (all
// groups, nested too; not the fallbacks QSettings also reads, such as
// system-wide defaults) to `path`, after syncing `store`. The write is
// atomic: a temporary file next to `path` (mode 0600) is written, flushed to
// disk and renamed over `path`; on any failure the temporary file is removed
// and `path` is left as it was. An existing `path` is replaced. The group
// `store` may have open does not matter.
SettingsFileResult exportSettingsStore(QSettings &store, const QString &path);

// Reads and checks the whole file at `path` first (magic, version, length,
// checksum, payload). On any fault the store is left exactly as it was, in
// memory and on disk. Otherwise replaces the store's whole contents with the
// file's: every key not in the file is removed, every key in it is set, and
// the store is synced (other QSettings objects on the same store in this
// process see the new values at once). When that write fails (EIO), the new
// values are in memory but the file on disk is the old one.
SettingsFileResult importSettingsStore(QSettings &store, const QString &path);
