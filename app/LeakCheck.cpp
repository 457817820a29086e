#include "app/LeakCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

// The leak checker reads this before the environment's LSAN_OPTIONS, which can still override it.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" TW_SOURCE_DIR "/scripts/lsan.supp:print_suppressions=0";
}

void KeepLoadedLibrariesForLeakReports() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    // Re-opening a loaded library with RTLD_NODELETE pins it; the extra reference is dropped again.
    for (const std::string& name : names) {
        if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
    }
}
#else
void KeepLoadedLibrariesForLeakReports() {}
#endif
