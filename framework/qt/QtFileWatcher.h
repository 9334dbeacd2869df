/*
 * Keeps the wanted paths apart from the watched ones, so a path that vanishes can be watched
 * again.
 */
#pragma once
// IFileWatcher on QFileSystemWatcher (inotify on Linux).
#include <QFileSystemWatcher>

#include "framework/core/DiskChangeMonitor.h"

class CQtFileWatcher : public IFileWatcher {
public:
    CQtFileWatcher();
    void SetPaths(const std::vector<std::string>& paths) override;

private:
    void OnChanged(const QString& path);

    QFileSystemWatcher m_watcher;
    QStringList m_wanted;
};
