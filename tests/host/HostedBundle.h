#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The URI every LV2 host stores in its sessions; a change orphans them, so it is spelled out here
// rather than taken from the build.
inline const juce::String lv2Uri { "urn:zarnith:orbivex" };

// A plug-in bundle as a host meets it: its format follows from the bundle's extension.
struct BundleUnderTest
{
    juce::String path;

    bool isLv2() const { return path.endsWithIgnoreCase (".lv2"); }
    juce::String formatName() const { return isLv2() ? "LV2" : "VST3"; }
};

// Given on the command line.
BundleUnderTest& bundleUnderTest();

// Scans a bundle with the framework's hosting of its format, as a host does before offering it.
class HostedBundle
{
public:
    explicit HostedBundle (const BundleUnderTest& bundle);

    // Empty when the scan found exactly this bundle's one plug-in.
    const juce::String& getError() const { return error; }
    const juce::PluginDescription& getDescription() const { return description; }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::String& errorMessage) const;

private:
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    juce::String error;
};

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Readies the instance for blocks of blockSize at sampleRate, with the given transport.
void prepare (juce::AudioPluginInstance& instance, juce::AudioPlayHead* playHead = nullptr);
void processSilence (juce::AudioPluginInstance& instance);

// What the saved-state tests set before saving: a manual tempo off the default, host tempo off.
inline const juce::String knownManualBpm { "97.25" };

// The host's saved state of a fresh instance of the bundle under test with those settings, or
// the reason there is none.
juce::String saveKnownState (juce::MemoryBlock& saved);

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

// A test of the bundle under test, scanned once for the test, and the instances it makes.
struct HostedBundleTest : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE (bundle.getError().isEmpty()) << bundle.getError(); }

    std::unique_ptr<juce::AudioPluginInstance> instantiate() const
    {
        juce::String error;
        auto instance = bundle.instantiate (error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    const HostedBundle bundle { bundleUnderTest() };
};
