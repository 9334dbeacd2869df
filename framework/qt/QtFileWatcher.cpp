/*
 * Keeps a QFileSystemWatcher in step with a list of wanted paths. SetPaths records the list and
 * adjusts the watches; both change signals lead to OnChanged, which renews lost watches before it
 * passes the path on.
 */
#include "framework/qt/QtFileWatcher.h"

#include <QFileInfo>

CQtFileWatcher::CQtFileWatcher() {
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, [this](const QString& path) { OnChanged(path); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged,
                     [this](const QString& path) { OnChanged(path); });
}

// Only the difference is applied, so a path that stays wanted keeps its watch. A path that does
// not exist yet remains in m_wanted, and OnChanged tries it again at the next notification.
void CQtFileWatcher::SetPaths(const std::vector<std::string>& paths) {
    m_wanted.clear();
    for (const std::string& path : paths) m_wanted << QString::fromStdString(path);
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList gone;
    for (const QString& path : watched)
        if (!m_wanted.contains(path)) gone << path;
    if (!gone.isEmpty()) m_watcher.removePaths(gone);
    QStringList added;
    for (const QString& path : m_wanted)
        if (!watched.contains(path) && QFileInfo::exists(path)) added << path;
    if (!added.isEmpty()) m_watcher.addPaths(added);
}

void CQtFileWatcher::OnChanged(const QString& path) {
    // A file replaced by a rename stops being watched: the new one is taken up again.
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList again;
    for (const QString& wanted : m_wanted)
        if (!watched.contains(wanted) && QFileInfo::exists(wanted)) again << wanted;
    if (!again.isEmpty()) m_watcher.addPaths(again);
    if (m_onChange) m_onChange(path.toStdString());
}
