#pragma once

// What every LV2 host of the bundle under test keeps on its own side, whether a test or a fuzzer:
// the port numbering, the URID map, the options' values and the bundle's library with its entry
// points. Nothing of the framework, so a host that must not link it can use it too.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The ports as the bundle's description numbers them (tests/lv2/check_bundle.py checks it).
enum Port : uint32_t
{
    audioIn1,
    audioIn2,
    audioOut1,
    audioOut2,
    controlIn,
    controlOut,
    latency,
    freeWheeling,
    enabled,
    useHostControl,
    manualBpmControl,
    numPorts
};

class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const std::scoped_lock lock (mutex);
        const auto [entry, added] = ids.emplace (uri, static_cast<LV2_URID> (uris.size() + 1));

        if (added)
            uris.push_back (uri);

        return entry->second;
    }

    std::string unmap (LV2_URID urid)
    {
        const std::scoped_lock lock (mutex);
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string();
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->map (uri); } };

private:
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

// An option's value as the host lays it out: its type, its size in bytes and those bytes.
struct OptionValue
{
    const char* type;
    std::vector<char> bytes;

    template <typename T>
    static OptionValue of (const char* type, T value)
    {
        std::vector<char> bytes (sizeof (T));
        std::memcpy (bytes.data(), &value, sizeof (T));
        return { type, std::move (bytes) };
    }
};

// The bundle's shared library, opened as a host opens it, and its two entry points.
class Lv2Library
{
public:
    explicit Lv2Library (const std::string& bundlePath)
    {
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator (bundlePath, error))
        {
            if (entry.path().extension() != ".so")
                continue;

            handle = dlopen (entry.path().c_str(), RTLD_NOW | RTLD_LOCAL);

            if (handle != nullptr)
                break;
        }

        if (handle == nullptr)
            return;

        if (auto* entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (handle, "lv2_descriptor")))
            descriptor = entry (0);

        if (auto* entry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (handle, "lv2ui_descriptor")))
            editor = entry (0);
    }

    ~Lv2Library()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    Lv2Library (const Lv2Library&) = delete;
    Lv2Library& operator= (const Lv2Library&) = delete;

    const LV2_Descriptor* descriptor = nullptr;
    const LV2UI_Descriptor* editor = nullptr;

private:
    void* handle = nullptr;
};
