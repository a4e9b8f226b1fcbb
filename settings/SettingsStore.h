#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// Section names of the settings store.
namespace SettingsSection {
inline const QString Options = QStringLiteral("Options");
inline const QString MRU = QStringLiteral("MRU");
// One value per remembered host. The slash makes QSettings keep it as two
// nested groups ("Host Names", then "IP Addresses"); addressed as one path
// it behaves as one section.
inline const QString HostNames = QStringLiteral("Host Names/IP Addresses");
inline const QString Version = QStringLiteral("Version");
inline const QString Workspace = QStringLiteral("Workspace");
inline const QString GUIRecovery = QStringLiteral("GUIRecovery");
} // namespace SettingsSection

// The per-user settings store: QSettings in the native format, user scope,
// organisation "Ondrel Software" (string 6000), application "ReRuza". On
// Linux that is ~/.config/Ondrel Software/ReRuza.conf, on Windows the
// registry key HKCU\Software\Ondrel Software\ReRuza. Sections are groups,
// value names are keys; numbers are stored as integers, texts as strings.
//
// It reports no errors to its callers: a value that is missing or cannot be
// read gives the caller's default, a write that fails goes unnoticed until
// saveAll() asks (status() tells too, for tests).
//
// Writes: QSettings (Qt 6.4) writes the whole file to a temporary file next
// to it and renames it over the old one (QSaveFile, under a ".lock" file),
// so a crash or a full disk leaves the previous file in place. A file that
// is partly garbage is read as far as it parses; the next write keeps what
// was read.
//
// Where the file system has no unnamed temporary files (O_TMPFILE), that
// temporary file has a name, "ReRuza.conf.XXXXXX", and a kill during the
// write leaves it: removeLeftovers() takes it away at the next start.
//
// Several stores on the same file within one process share one in-memory
// copy (QSettings does that), so a value written through one is seen by the
// others at once. A change that could not be written stays in that copy
// and is written with the next write of any of them. UI thread only.
class SettingsStore {
public:
    // The program's store.
    SettingsStore();
    // The program's store as a QSettings of its own, for the readers and
    // writers that need QSettings itself (layout, export and import, desktop
    // switches). Every store of the program is opened here.
    static std::unique_ptr<QSettings> open();
    ~SettingsStore();

    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // The integer stored under section/name; `fallback` when the value is
    // missing or is not a 32-bit number (a stored 4294967295 reads as -1,
    // as a DWORD would).
    int readInt(const QString &section, const QString &name, int fallback) const;
    // The text stored under section/name; `fallback` when the value is
    // missing or holds no text.
    QString readString(const QString &section, const QString &name, const QString &fallback) const;
    bool contains(const QString &section, const QString &name) const;

    void writeInt(const QString &section, const QString &name, int value);
    void writeString(const QString &section, const QString &name, const QString &value);

    // Whether every change any store of the program made is on disk.
    struct SaveOutcome {
        bool saved = true;
        QString fileName;
        // Why not, in the system's words ("Permission denied").
        QString cause;
    };
    // Writes the program's store now, through a store of its own: a
    // QSettings keeps the first error it met, so only a new one tells
    // whether this write went through.
    static SaveOutcome saveAll();
    // Removes the temporary files a write of the store cut short left
    // beside its file, under the lock the store's writes take, so that no
    // write another ReRuza makes now loses its file.
    static void removeLeftovers();

    // The names of the values directly in a section, in the store's own
    // stable order.
    QStringList valueNames(const QString &section) const;
    void removeValue(const QString &section, const QString &name);
    // The section with everything in it.
    void removeSection(const QString &section);

    // Writes pending changes to disk now (they are written at the latest
    // when the store is destroyed).
    void sync();
    QSettings::Status status() const;
    QString fileName() const;

private:
    static QString key(const QString &section, const QString &name);

    std::unique_ptr<QSettings> m_settings;
};
