#include "engine/ResetRegistry.h"

namespace tw {
namespace {
struct Registered {
    const char* name;
    void (*reset)();
};
std::vector<Registered>& Registry() {
    static std::vector<Registered> registry;
    return registry;
}
}  // namespace

bool ResetRegistry::Add(const char* name, void (*reset)()) {
    if (reset) Registry().push_back({name, reset});
    return true;
}

void ResetRegistry::RunAll() {
    // A reset may register nothing new, but copy anyway so the walk never sees a moved vector.
    const auto registered = Registry();
    for (const Registered& r : registered) r.reset();
}

std::vector<std::string> ResetRegistry::Names() {
    std::vector<std::string> names;
    for (const Registered& r : Registry()) names.emplace_back(r.name);
    return names;
}

}  // namespace tw
