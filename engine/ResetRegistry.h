#pragma once
#include <string>
#include <vector>

namespace tw {

// Process-wide state is cleared by one reset: each file that owns such state registers how to
// clear it (TW_REGISTER_RESET below), and Engine::Reset runs every registered reset after the
// scenes are torn down. Tests and benchmarks call Engine::Reset alone.
class ResetRegistry {
  public:
    // Returns true so that a registration can initialise a file-scope constant.
    static bool Add(const char* name, void (*reset)());
    static void RunAll();
    static std::vector<std::string> Names();
};

}  // namespace tw

#define TW_RESET_JOIN2(a, b) a##b
#define TW_RESET_JOIN(a, b) TW_RESET_JOIN2(a, b)
// At file scope, in the .cpp that owns the state: TW_REGISTER_RESET(GameManager::Reset);
#define TW_REGISTER_RESET(fn)                                                                              \
    namespace {                                                                                            \
    [[maybe_unused]] const bool TW_RESET_JOIN(twResetRegistered_, __COUNTER__) = ::tw::ResetRegistry::Add( \
        #fn, +[] { fn(); });                                                                               \
    }                                                                                                      \
    static_assert(true, "")
