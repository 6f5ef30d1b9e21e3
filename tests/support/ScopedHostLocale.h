#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

// POSIX only (setenv). A process that runs in the C locale while the user's environment names another, as a host that
// keeps the C locale for its numbers does; both are put back as they were at the end.
class ScopedHostLocale
{
public:
    explicit ScopedHostLocale (const char* userLocale)
        : processLocale (std::setlocale (LC_ALL, nullptr))
    {
        if (const auto* environment = std::getenv ("LC_ALL"))
            savedEnvironment = environment;

        ready = setenv ("LC_ALL", userLocale, 1) == 0 && std::setlocale (LC_ALL, "C") != nullptr;
    }

    ~ScopedHostLocale()
    {
        if (savedEnvironment.has_value())
            setenv ("LC_ALL", savedEnvironment->c_str(), 1);
        else
            unsetenv ("LC_ALL");

        std::setlocale (LC_ALL, processLocale.c_str());
    }

    ScopedHostLocale (const ScopedHostLocale&) = delete;
    ScopedHostLocale& operator= (const ScopedHostLocale&) = delete;

    bool isReady() const noexcept { return ready; }

    // The process's locale now.
    static std::string current() { return std::setlocale (LC_ALL, nullptr); }

private:
    std::string processLocale;
    std::optional<std::string> savedEnvironment;
    bool ready = false;
};
