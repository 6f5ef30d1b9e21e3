#include "HostedBundle.h"

#include <gtest/gtest.h>

namespace
{
juce::String bundleFile (const char* name)
{
    return juce::File (bundleUnderTest().path).getChildFile (name).loadFileAsString();
}

// Hosts find the plug-in and its editor by the URIs in the manifest, before loading anything.
TEST (Lv2Bundle, ManifestNamesThePluginAndItsEditorByTheirFixedUris)
{
    const auto manifest = bundleFile ("manifest.ttl");
    ASSERT_TRUE (manifest.isNotEmpty());

    for (const auto& expected : { "<" + lv2Uri + ">\n\ta lv2:Plugin ;",
                                  "<" + lv2Uri + ":UI>\n\ta ui:X11UI ;" })
        EXPECT_TRUE (manifest.contains (expected)) << expected << "\nnot in\n"
                                                   << manifest;

    // Anything else would be a URI made from the install folder, as Debian's JUCE 7.0.5 does
    // when left to itself.
    EXPECT_FALSE (manifest.contains ("file:")) << manifest;
}
}
