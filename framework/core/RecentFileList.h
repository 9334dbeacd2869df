#pragma once
// The files opened or saved last, newest first, kept in a small text file beside the
// recovery copies (state, not settings). Several editors share the file: every change
// reads it again first, so that one editor does not drop what another just added.
#include <cstddef>
#include <string>
#include <vector>

class CRecentFileList {
public:
    /// How many files the list keeps, and the File menu shows.
    static constexpr std::size_t kMaxEntries = 8;

    /// $XDG_STATE_HOME/zarvo/recent, or ~/.local/state/zarvo/recent when the variable is
    /// unset or not an absolute path; empty when there is no home either.
    static std::string DefaultPath();

    /// The list's text: a header line, then one absolute path a line, newest first.
    static std::string Format(const std::vector<std::string>& files);
    /// Reads what Format wrote. Anything else (no header, a relative path, a control
    /// character, too many lines) is a damaged list and reads as empty.
    static std::vector<std::string> Parse(const std::string& text);

    /// `storePath` empty: the list lives in memory only.
    explicit CRecentFileList(std::string storePath);

    /// Reads the stored list; a missing, unreadable or damaged file gives an empty list.
    void Load();
    /// Puts `path` first (made absolute; an entry already there moves up) and writes the
    /// list. A path that cannot be stored on one line is left out.
    void Add(const std::string& path);
    /// Takes `path` out of the list and writes it.
    void Remove(const std::string& path);

    const std::vector<std::string>& Files() const { return m_files; }
    const std::string& StorePath() const { return m_strPath; }
    /// What went wrong at the last write; empty when it worked.
    const std::string& Problem() const { return m_strProblem; }

private:
    void Save();

    std::string m_strPath;
    std::vector<std::string> m_files;
    std::string m_strProblem;
};
