/*
 * Loads one plug-in bundle through JUCE's hosting classes and gives tests a running instance of
 * it. The HostedBundle constructor picks the format from the bundle's extension, scans for exactly
 * one plug-in and keeps its description, or a message saying why the scan failed. instantiate then
 * builds instances from that description. prepare has to come before processSilence, and
 * saveKnownState runs the whole path: scan, instantiate, set two parameters, process a block,
 * save.
 */
#include "HostedBundle.h"

BundleUnderTest& bundleUnderTest()
{
    static BundleUnderTest bundle;
    return bundle;
}

namespace
{
// LV2 hosts identify a plug-in by URI and search their folders for it, so a copy installed in one
// of those folders could be loaded instead of the bundle under test.
juce::String findShadowingCopy (juce::LV2PluginFormat& lv2, const juce::File& bundle)
{
    const auto defaults = lv2.getDefaultLocationsToSearch();

    for (int i = 0; i < defaults.getNumPaths(); ++i)
    {
        const auto installed = defaults[i].getChildFile (bundle.getFileName());

        // The bundle under test may itself sit in a default folder; only a different path with the
        // same name counts as a copy.
        if (installed.exists() && installed != bundle)
            return "an installed " + installed.getFullPathName() + " would be loaded instead of " + bundle.getFullPathName();
    }

    return {};
}

// The framework's Windows VST3 host loads the module inside the bundle; elsewhere it takes the
// bundle folder.
juce::String vst3ModulePath (const juce::File& bundle)
{
#if JUCE_WINDOWS
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName()).getFullPathName();
#else
    return bundle.getFullPathName();
#endif
}
}

HostedBundle::HostedBundle (const BundleUnderTest& bundle)
{
    const juce::File file (bundle.path);

    if (! file.isDirectory())
    {
        error = "no bundle at '" + bundle.path + "'";
        return;
    }

    juce::OwnedArray<juce::PluginDescription> found;

    if (bundle.isLv2())
    {
        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        error = findShadowingCopy (*lv2, file);

        if (error.isNotEmpty())
            return;

        // The LV2 format looks a plug-in up by URI among bundles it has already loaded, so this
        // search of the parent folder has to come before findAllTypesForFile.
        lv2->searchPathsForPlugins (juce::FileSearchPath (file.getParentDirectory().getFullPathName()), false, false);
        lv2->findAllTypesForFile (found, lv2Uri);
        format = std::move (lv2);
    }
    else
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        format->findAllTypesForFile (found, vst3ModulePath (file));
    }

    if (found.size() != 1)
    {
        error = "the scan of " + file.getFullPathName() + " found " + juce::String (found.size()) + " plug-ins";
        return;
    }

    // Copied, because found owns the descriptions and deletes them when the constructor ends.
    description = *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> HostedBundle::instantiate (juce::String& errorMessage) const
{
    // Null when the constructor returned before choosing a format; its message then serves as the
    // reason.
    if (format == nullptr)
    {
        errorMessage = error;
        return nullptr;
    }

    return format->createInstanceFromDescription (description, sampleRate, blockSize, errorMessage);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

void prepare (juce::AudioPluginInstance& instance, juce::AudioPlayHead* playHead)
{
    instance.setPlayHead (playHead);
    // Done before prepareToPlay, which sets the plug-in up for the bus layout in force at that
    // moment.
    instance.enableAllBuses();
    instance.prepareToPlay (sampleRate, blockSize);
}

void processSilence (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

juce::String saveKnownState (juce::MemoryBlock& saved)
{
    const HostedBundle bundle (bundleUnderTest());
    juce::String error;
    auto instance = bundle.instantiate (error);

    if (instance == nullptr)
        return error;

    auto* manual = findParameter (*instance, "Manual BPM");
    auto* useHost = findParameter (*instance, "Use Host BPM");

    if (manual == nullptr || useHost == nullptr)
        return "the plug-in lacks its parameters";

    // An LV2 host hands parameter changes to the plug-in with the next block it processes.
    prepare (*instance);
    // getValueForText turns "97.25" into the normalised 0 to 1 value that setValueNotifyingHost
    // takes.
    manual->setValueNotifyingHost (manual->getValueForText (knownManualBpm));
    useHost->setValueNotifyingHost (0.0f);
    processSilence (*instance);
    instance->releaseResources();
    instance->getStateInformation (saved);
    // An empty string means success.
    return saved.isEmpty() ? "the plug-in saved nothing" : juce::String();
}
