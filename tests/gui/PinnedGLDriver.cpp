// The X server connection closes at exit and Mesa then unloads its software GL driver.
// Leak reports for the driver's own leftovers would then name no library, so the
// suppressions (by library name) could not match them. Keeping the driver mapped until
// the process ends lets the reports name it.
#include <dlfcn.h>

namespace {

const bool kDriverPinned = [] {
    const char* const kDrivers[] = {
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so",
    };
    for (const char* path : kDrivers) dlopen(path, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();

}  // namespace
