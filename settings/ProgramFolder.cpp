#include "settings/ProgramFolder.h"

#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

QString withFinalSlash(QString folder)
{
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// access() rather than the permission bits: it also says no for a folder on a
// read-only file system and yes for root, as the later write would find.
bool isWritableFolder(const QString &folder)
{
    return !folder.isEmpty() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString programFolder()
{
    return programFolderFor(QCoreApplication::applicationDirPath());
}

QString programFolderFor(const QString &executableFolder)
{
    if (isWritableFolder(executableFolder))
        return withFinalSlash(executableFolder);
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A folder that cannot be made is still the answer: the write into it
    // then fails and reports why.
    QDir().mkpath(dataFolder);
    return withFinalSlash(dataFolder);
}

QString exportFilePath(const QString &folder)
{
    return withFinalSlash(folder) + loadString(StringId::ExportFileName);
}
