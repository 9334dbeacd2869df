#pragma once
// A private folder under the system's temporary folder for one test or one suite, removed
// with everything in it when the owner goes, whatever permissions the test left inside.
#include <filesystem>
#include <string>

class CTempFolder {
public:
    /// Makes `prefix` followed by six random characters; Path() is empty when it fails.
    explicit CTempFolder(const std::string& prefix);
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    bool IsValid() const { return !m_path.empty(); }

private:
    std::filesystem::path m_path;
};
