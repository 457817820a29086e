#pragma once
#include <any>
#include <string>
#include <type_traits>

namespace tw {

// Converts the one argument of a call by name to the receiver's parameter type. Numbers and
// booleans convert among themselves; anything else must match exactly or yields a default value.
template <class A>
A ArgAs(const std::any& arg, bool* ok = nullptr) {
    using T = std::decay_t<A>;
    if (ok) *ok = true;
    if (const T* p = std::any_cast<T>(&arg)) return *p;
    if constexpr (std::is_arithmetic_v<T>) {
        if (const int* p = std::any_cast<int>(&arg)) return static_cast<T>(*p);
        if (const float* p = std::any_cast<float>(&arg)) return static_cast<T>(*p);
        if (const double* p = std::any_cast<double>(&arg)) return static_cast<T>(*p);
        if (const bool* p = std::any_cast<bool>(&arg)) return static_cast<T>(*p);
        if (const long* p = std::any_cast<long>(&arg)) return static_cast<T>(*p);
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (const char* const* p = std::any_cast<const char*>(&arg)) return std::string(*p);
    }
    if (ok) *ok = false;
    return T{};
}

}  // namespace tw
