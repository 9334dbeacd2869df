#pragma once
// The one rule by which Zarvo writes a file: the bytes go to a temporary file beside the
// target, are flushed to the disk, and only then is the temporary renamed over the
// target, and the folder synced. A failure at any step leaves the old file as it was.
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

struct SafeFileOptions {
    /// Permission bits of a file that does not exist yet, before the umask. An existing
    /// target keeps its own permission bits.
    mode_t newFileMode = 0666;
    /// False for private files (recovery copies): newFileMode is taken as it stands.
    bool applyUmask = true;
};

/// Writes `bytes` to `path` by the rule above. On failure returns false with `error` set
/// to the errno of the step that failed; nothing at `path` has changed then.
bool WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes, int& error,
                     const SafeFileOptions& options = {});
