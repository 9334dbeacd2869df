#include "support/TempFolder.h"

#include <stdlib.h>

#include <system_error>

namespace fs = std::filesystem;

CTempFolder::CTempFolder(const std::string& prefix) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : base) / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

CTempFolder::~CTempFolder() {
    if (m_path.empty()) return;
    std::error_code ec;
    // A test may have taken the owner's rights away to see a write fail; give them back
    // so that everything can go.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(m_path, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(m_path, ec);
}
