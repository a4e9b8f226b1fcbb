#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The window-layout part of the settings store (QSettings, native format,
// organisation "Ondrel Software", application "ReRuza"): the sections
// "Workspace" (the layout and "ApplicationLook"), "GUIRecovery" (the
// pristine layout that Reset GUI goes back to) and "Version" (the product
// version that last saved the layout). UI thread only.
class WorkspaceStore {
public:
    enum class Section { Workspace, GUIRecovery };

    // `productVersion` is this program's version; empty stands for a build
    // that carries none.
    explicit WorkspaceStore(QString productVersion);
    ~WorkspaceStore();

    QByteArray layout(Section section) const;
    void setLayout(Section section, const QByteArray &layout);

    // "Workspace"/"ApplicationLook", `fallback` when not stored.
    int applicationLook(int fallback) const;
    void setApplicationLook(int look);

    // Whether the stored product version is this program's. When it is not
    // (a first start, or a new version): "Workspace" and "GUIRecovery" are
    // emptied, the version is written, `pristine` goes into "GUIRecovery"
    // and `current` into "Workspace". A build without a version reports a
    // change and touches nothing.
    bool CheckWorkspaceVersion(const QByteArray &pristine, const QByteArray &current);

    QString productVersion() const { return m_productVersion; }

    // The full keys of the values above, for the export.
    static QString layoutKey(Section section);
    static QString applicationLookKey();
    static QString versionKey();

private:
    QString m_productVersion;
};
