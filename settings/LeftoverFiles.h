#pragma once

#include <QByteArray>
#include <QString>

// Removes from `folder` what a write cut short (a kill, a crash, a power
// cut) left there: the regular files of this user named `prefix` followed
// by six letters or digits (the XXXXXX that mkstemp and QSaveFile fill in),
// and nothing else. A link of that name is neither followed nor removed,
// nor is a file of another user, a folder, a pipe or a file of any other
// name. A file another process holds locked (flock) is kept: a write going
// on now locks its temporary file so. The folder is opened as the writers
// open it, through links; the files in it are looked at where they are.
// Returns how many files were removed.
int removeLeftoverFiles(const QString &folder, const QByteArray &prefix);
