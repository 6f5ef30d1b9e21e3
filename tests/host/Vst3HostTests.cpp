#include "HostedBundle.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wsign-conversion", "-Wzero-as-null-pointer-constant", "-Wextra-semi", "-Wold-style-cast", "-Wcast-align", "-Wunused-parameter", "-Wfloat-equal")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
// moduleinfo.json is JSON5, which allows a comma before a closing bracket; the framework's JSON
// reader does not.
juce::String withoutTrailingCommas (const juce::String& text)
{
    juce::String result;
    bool inString = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            result += c;

            if (c == '\\' && ! (p + 1).isEmpty())
                result += *++p;
            else if (c == '"')
                inString = false;

            continue;
        }

        if (c == ',')
        {
            auto next = p + 1;

            while (! next.isEmpty() && juce::CharacterFunctions::isWhitespace (*next))
                ++next;

            if (*next == '}' || *next == ']')
                continue;
        }

        inString = c == '"';
        result += c;
    }

    return result;
}

// Hosts that know the file list the plug-in from it without loading the module, so it must say
// what the module itself says.
TEST (Vst3Bundle, ModuleInfoMatchesThePluginsIdentity)
{
    const auto file = juce::File (orbivex::test::bundleUnderTest().path).getChildFile ("Contents/Resources/moduleinfo.json");

#if JUCE_MAJOR_VERSION < 8
    if (! file.exists())
        GTEST_SKIP() << "JUCE 7 bundles carry no moduleinfo.json";
#endif

    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

    juce::var info;
    const auto parsed = juce::JSON::parse (withoutTrailingCommas (file.loadFileAsString()), info);
    ASSERT_TRUE (parsed.wasOk()) << parsed.getErrorMessage();

    EXPECT_EQ (info["Name"].toString(), "Orbivex");
    EXPECT_EQ (info["Version"].toString(), "0.1.11");
    EXPECT_EQ (info["Factory Info"]["Vendor"].toString(), "Zarnith");
    EXPECT_EQ (info["Factory Info"]["URL"].toString(), "");
    EXPECT_EQ (info["Factory Info"]["E-Mail"].toString(), "");

    const auto* classes = info["Classes"].getArray();
    ASSERT_NE (classes, nullptr);

    // JUCE 8.0.6 lists the class that tells hosts which VST 2 plug-ins this one replaces even when it
    // replaces none (later 8.0 releases leave it out then); it must name no old plug-in.
    const juce::String compatibilityClass ("Plugin Compatibility Class");
    EXPECT_FALSE (info.hasProperty ("Compatibility")) << juce::JSON::toString (info["Compatibility"]);

    juce::StringArray categories;

    for (const auto& entry : *classes)
    {
        const auto category = entry["Category"].toString();
        SCOPED_TRACE (category);

        EXPECT_EQ (entry["Name"].toString(), "Orbivex");
        EXPECT_EQ (entry["Vendor"].toString(), "Zarnith");
        EXPECT_EQ (entry["Version"].toString(), "0.1.11");
        EXPECT_TRUE (entry["SDKVersion"].toString().startsWith ("VST 3.")) << entry["SDKVersion"].toString();
        EXPECT_EQ (static_cast<int> (entry["Class Flags"]), 0);

        if (category == compatibilityClass)
            continue;

        categories.add (category);

        juce::StringArray subCategories;

        if (const auto* list = entry["Sub Categories"].getArray())
            for (const auto& sub : *list)
                subCategories.add (sub.toString());

        EXPECT_EQ (subCategories.joinIntoString ("|"), "Fx|Tools");
    }

    categories.sort (false);
    EXPECT_EQ (categories.joinIntoString (", "), "Audio Module Class, Component Controller Class");
}
// The framework's host lists no program of a plug-in that has one (it looks for a program-change
// parameter), but hosts and the VST3 validator read the module's program list, where an unnamed
// program is a finding.
struct Vst3HostedPrograms : orbivex::test::HostedBundleTest
{
};

TEST_F (Vst3HostedPrograms, TheProgramListNamesTheOneProgram)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    struct ComponentOf final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))), "Default");

    units->release();
}
}
