#include "HostedBundle.h"

#include "editor/JuceCompat.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// The SDK's interfaces alone, to call the module as a DAW does; the framework's hosting defines them.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

// What a VST3 host sends the parameters (texts, normalised values, transport tempos) and what it
// then reads back and finds saved inside the wrapper's state.
namespace
{

// The plug-in's own saved parameters, from inside the wrapper's state: the values in force.
juce::StringPairArray savedParameters (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);

    juce::StringPairArray values;
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));

    if (wrapper == nullptr)
        return values;

    juce::MemoryBlock component;

    if (auto* encoded = wrapper->getChildByName ("IComponent"))
        component.fromBase64Encoding (encoded->getAllSubText());

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize())))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values.set (param->getStringAttribute ("id"), param->getStringAttribute ("value"));

    return values;
}

struct Vst3HostedTempo : HostedBundleTest
{
    void SetUp() override
    {
        HostedBundleTest::SetUp();
        ASSERT_FALSE (HasFatalFailure());

        instance = instantiate();
        ASSERT_NE (instance, nullptr);
        prepare (*instance);

        manual = findParameter (*instance, "Manual BPM");
        useHost = findParameter (*instance, "Use Host BPM");
        ASSERT_NE (manual, nullptr);
        ASSERT_NE (useHost, nullptr);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    // A block for the processor side, then the message thread for the controller side, as a host
    // runs them, until the condition holds.
    bool settle (const std::function<bool()>& condition)
    {
        return pumpUntil ([&] {
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;
            instance->processBlock (buffer, midi);
            return condition();
        },
                          3000);
    }

    void setManualTempo (const juce::String& text)
    {
        const auto value = manual->getValueForText (text);
        manual->setValue (value);
        ASSERT_TRUE (settle ([&] { return std::abs (savedParameters (*instance)["manualBpm"].getDoubleValue() - text.getDoubleValue()) < 1.0e-3; })) << text;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* manual = nullptr;
    juce::AudioProcessorParameter* useHost = nullptr;
};

// Texts a host asks the plug-in to read (IEditController::getParamValueByString), and the tempo
// the value it gets back stands for.
struct HostText
{
    std::string text;
    const char* tempo;
};

TEST_F (Vst3HostedTempo, TextsAreReadExactlyAndAnUnreadableOneKeepsTheTempo)
{
    setManualTempo ("77.77");

    const HostText cases[] = {
        { "98.5", "98.50" },
        { "142.37", "142.37" },
        { "1.2e4294967298", "300.00" },
        { "-1e400", "20.00" },
        { std::string (300, '0') + "1.2e2", "120.00" },
        { "500", "300.00" },
        { "nan", "77.77" },
        { "NaN", "77.77" },
        { "-nan", "77.77" },
        { "abc", "77.77" },
        { "0x20", "77.77" },
        { "", "77.77" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.text.substr (0, 40) + "\"");
        const auto value = manual->getValueForText (juce::String (c.text));

        ASSERT_TRUE (std::isfinite (value));
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, 1.0f);
        EXPECT_EQ (manual->getText (value, 100), c.tempo);
    }
}

// Normalised values a host sends for each parameter; the plug-in keeps finite values in range and
// tells the host the value in force, which the host then reads back.
struct HostValue
{
    const char* what;
    float sent;
    float manualReadsBack;
    float useHostReadsBack;
};

TEST_F (Vst3HostedTempo, NormalisedValuesAreKeptFiniteAndInRangeAndReportedBack)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    setManualTempo ("90"); // 0.25 of the range

    const HostValue cases[] = {
        { "NaN keeps the last good value", nan, 0.25f, 0.0f },
        { "above the range", 2.0f, 1.0f, 1.0f },
        { "below the range", -1.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manual->setValue (0.25f);
        useHost->setValue (0.0f);
        ASSERT_TRUE (settle ([&] { return savedParameters (*instance)["useHost"] == "0.0" && savedParameters (*instance)["manualBpm"] == "90.0"; }));

        manual->setValue (c.sent);
        useHost->setValue (c.sent);

        const auto readBack = [&] { return exactlyEqual (manual->getValue(), c.manualReadsBack) && exactlyEqual (useHost->getValue(), c.useHostReadsBack); };
        EXPECT_TRUE (settle (readBack)) << "the host reads " << manual->getValue() << " and " << useHost->getValue();

        const auto saved = savedParameters (*instance);
        EXPECT_DOUBLE_EQ (saved["manualBpm"].getDoubleValue(), 20.0 + 280.0 * c.manualReadsBack) << saved["manualBpm"];
        EXPECT_DOUBLE_EQ (saved["useHost"].getDoubleValue(), c.useHostReadsBack) << saved["useHost"];
        EXPECT_EQ (manual->getCurrentValueAsText(), juce::String (20.0 + 280.0 * c.manualReadsBack, 2));
    }
}

// A host asks the edit controller about parameters by index, and not every host keeps to the
// count it was told: an index past the last, or a negative one, is answered as none.
using Vst3HostedParameters = HostedBundleTest;

TEST_F (Vst3HostedParameters, AnyParameterIndexIsAnswered)
{
    using namespace Steinberg;

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    struct ComponentOf final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;

    instance->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    // A controller of the module's own, made through its factory as a DAW makes one (the module
    // is loaded already) and connected to the instance's component.
    juce::DynamicLibrary module;
#if JUCE_WINDOWS
    const auto binary = juce::File (bundleUnderTest().path).getChildFile ("Contents/x86_64-win/Orbivex.vst3");
#else
    const auto binary = juce::File (bundleUnderTest().path).getChildFile ("Contents/x86_64-linux/Orbivex.so");
#endif
    ASSERT_TRUE (module.open (binary.getFullPathName())) << binary.getFullPathName();
    auto* getFactory = reinterpret_cast<IPluginFactory*(PLUGIN_API*) ()> (module.getFunction ("GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);
    const FReleaser factoryReleaser (factory);

    TUID controllerClass {};
    ASSERT_EQ (visitor.component->getControllerClassId (controllerClass), kResultOk);
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ (factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)), kResultOk);
    ASSERT_NE (controller, nullptr);
    controller->initialize (nullptr);

    FUnknownPtr<Vst::IConnectionPoint> controllerPoint (controller), componentPoint (visitor.component);
    ASSERT_TRUE (controllerPoint && componentPoint);
    controllerPoint->connect (componentPoint);

    const auto count = controller->getParameterCount();
    EXPECT_GE (count, 2);

    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info {};
        EXPECT_EQ (controller->getParameterInfo (i, info), kResultTrue) << i;
    }

    for (const auto index : { count, count + 1, std::numeric_limits<int32>::max(), -1, std::numeric_limits<int32>::min() })
    {
        Vst::ParameterInfo info {};
        EXPECT_NE (controller->getParameterInfo (index, info), kResultTrue) << index;
    }

    controllerPoint->disconnect (componentPoint);
    controller->terminate();
    controller->release();
}

// Host tempos through the transport, the table's tempo then shown: finite whatever the host says.
class SettableTempoPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm.load());
        info.setIsPlaying (true);
        return info;
    }

    std::atomic<double> bpm { 120.0 };
};

TEST_F (Vst3HostedTempo, ExtremeHostTemposLeaveTheParametersAlone)
{
    SettableTempoPlayHead playHead;
    instance->setPlayHead (&playHead);
    setManualTempo ("98.5");

    for (const auto bpm : { 1.0e308, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 0.0, -60.0 })
    {
        SCOPED_TRACE (bpm);
        playHead.bpm = bpm;
        pumpMessages (20);
        settle ([] { return true; });

        const auto saved = savedParameters (*instance);
        EXPECT_EQ (saved["manualBpm"], "98.5");
        EXPECT_EQ (saved["useHost"], "1.0");
    }

    instance->setPlayHead (nullptr);
}
}
