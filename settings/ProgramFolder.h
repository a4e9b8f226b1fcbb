#pragma once

#include <QString>

// The program folder (the "home directory" of the export file and of the log
// browse proposal): the folder of the running executable when this user may
// write to it, as with a binary run from its build or unpacked folder;
// otherwise, as with an installed binary, the per-user data folder
// (QStandardPaths::AppDataLocation, created when missing). Always ends with
// '/' and uses '/' as separator; show it with QDir::toNativeSeparators.
// Needs the application object (for the executable's folder and the
// organisation and application names of the data folder).
QString programFolder();

// The rule of programFolder() for a given executable folder.
QString programFolderFor(const QString &executableFolder);

// The export file in `folder`: folder + "ReRuzaExport.ztp" (string
// ExportFileName); a missing final '/' is supplied.
QString exportFilePath(const QString &folder);
