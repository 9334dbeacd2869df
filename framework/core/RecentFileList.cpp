/*
 * Keeps a short list of absolute paths, without duplicates, in a text file that is rewritten
 * whole. Add and Remove first Load the stored list, then change m_files in memory and Save it
 * through Format. Parse accepts a file entirely or not at all. With an empty store path, Load and
 * Save touch no file and the list lives in m_files alone. A failed write is told only through
 * m_strProblem.
 */
#include "framework/core/RecentFileList.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "framework/core/SafeFile.h"

namespace {

constexpr const char* kHeader = "zarvo-recent 1";
constexpr const char* kStateFolder = "/.local/state";
constexpr const char* kListName = "/zarvo/recent";
/// Far more than eight paths can need; a larger file is not a list this program wrote.
constexpr std::uint64_t kMaxListBytes = 64 * 1024;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kListMode = 0600;
constexpr char kFirstPrintable = 0x20;
constexpr char kDelete = 0x7F;

bool StorableOnOneLine(const std::string& path) {
    // A line break inside a path would read back as two entries. The test for c >= 0 lets the
    // bytes of UTF-8 names through where char is signed and they are negative.
    return !path.empty() && path.front() == '/' &&
           std::none_of(path.begin(), path.end(), [](char c) { return (c >= 0 && c < kFirstPrintable) || c == kDelete; });
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

/// Every missing folder on the way to the list's own, private as state folders are.
void MakeParentFolders(const std::string& file) {
    const std::size_t last = file.rfind('/');
    if (last == std::string::npos || last == 0) return;
    const std::string folder = file.substr(0, last);
    // The search starts after the root slash. For the folder "/a/b" it makes "/a", then finds no
    // further slash and makes "/a/b" itself. Results of mkdir are ignored because existing folders
    // fail too; a folder that is really missing shows up when Save writes.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), kFolderMode);
        if (slash == std::string::npos) break;
    }
}

}  // namespace

std::string CRecentFileList::DefaultPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + kListName;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + kStateFolder + kListName;
}

std::string CRecentFileList::Format(const std::vector<std::string>& files) {
    std::string text = std::string(kHeader) + "\n";
    for (const std::string& f : files) text += f + "\n";
    return text;
}

std::vector<std::string> CRecentFileList::Parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return {};
    std::vector<std::string> files;
    while (std::getline(in, line)) {
        // One bad line, even a blank one, voids the whole list. The count is tested before the
        // duplicate check, so once eight different paths are held any further line voids it too.
        if (!StorableOnOneLine(line) || files.size() == kMaxEntries) return {};
        if (std::find(files.begin(), files.end(), line) == files.end()) files.push_back(line);
    }
    return files;
}

CRecentFileList::CRecentFileList(std::string storePath) : m_strPath(std::move(storePath)) {}

void CRecentFileList::Load() {
    // m_files stays as it is here, which is what keeps a list without a file alive between calls.
    if (m_strPath.empty()) return;
    std::vector<std::uint8_t> bytes;
    std::string problem;
    ReadFileOptions options;
    options.maxBytes = kMaxListBytes;
    if (!ReadFileWhole(m_strPath, bytes, problem, options)) {
        m_files.clear();
        return;
    }
    m_files = Parse(std::string(bytes.begin(), bytes.end()));
}

void CRecentFileList::Add(const std::string& path) {
    Load();
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return;
    // Works on the text alone and follows no links: "/a/../b" becomes "/b". Different spellings of
    // one path thus meet as one entry.
    const std::string entry = absolute.lexically_normal().string();
    if (!StorableOnOneLine(entry)) return;
    // The old entry goes before the new one is put in front, so a path is held once. With eight
    // others already there the list grows to nine and the resize drops the oldest.
    m_files.erase(std::remove(m_files.begin(), m_files.end(), entry), m_files.end());
    m_files.insert(m_files.begin(), entry);
    if (m_files.size() > kMaxEntries) m_files.resize(kMaxEntries);
    Save();
}

void CRecentFileList::Remove(const std::string& path) {
    Load();
    // The path is compared exactly as given, without the normalizing Add does, so callers pass an
    // entry as Files() holds it.
    const auto end = std::remove(m_files.begin(), m_files.end(), path);
    if (end == m_files.end()) return;
    m_files.erase(end, m_files.end());
    Save();
}

void CRecentFileList::Save() {
    m_strProblem.clear();
    if (m_strPath.empty()) return;
    MakeParentFolders(m_strPath);
    const std::string text = Format(m_files);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    SafeFileOptions options;
    options.newFileMode = kListMode;
    options.applyUmask = false;
    int error = 0;
    if (!WriteFileSafely(m_strPath, bytes, error, options))
        m_strProblem = "The list of recent files " + m_strPath + " cannot be written: " + DescribeError(error) + ".";
}
