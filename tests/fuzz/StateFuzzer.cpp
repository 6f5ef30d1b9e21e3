// libFuzzer entry for the saved-state reader: every input goes to a fresh processor, so a
// finding reproduces from its one file. The same bytes, where they are UTF-8 without a document
// type, also go to the framework's XML reader as they are, which must take them without hanging or
// reading astray, and try the XML guard's rules against it: a text the rules take must parse,
// within the depth limit, and every value in what the reader reads must parse again.
#include "fuzz/LibFuzzerEntryPoints.h"
#include "plugin/OrbivexAudioProcessor.h"
#include "state/XmlReaderGuard.h"
#include "support/StateChecks.h"
#include "support/XmlTexts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace
{
[[noreturn]] void fail (const char* what, const juce::String& detail = {})
{
    std::fprintf (stderr, "%s %s\n", what, detail.toRawUTF8());
    std::abort();
}

// The framework parses a property file's values again when it saves, whatever they hold.
void parseValuesAgain (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        juce::parseXML (element.getAttributeValue (i));

    for (const auto* child : element.getChildIterator())
        parseValuesAgain (*child);
}

void checkGuardAgainstReader (std::string_view text)
{
    if (text.size() > maximumXmlBytes)
        return;

    // Broken UTF-8 and a document type still lead the framework's reader astray (a loop, and its
    // entity expansion's reads): the guard refuses both before it reads them.
    if (! isCanonicalUtf8 (text) || text.find ("<!DOCTYPE") != std::string_view::npos)
        return;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));

    if (xml != nullptr)
        parseValuesAgain (*xml);

    if (xmlShapeOf (text) != XmlShape::wellFormed)
        return;

    if (xml == nullptr)
        fail ("a text the guard judged well-formed does not parse:", juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));

    if (depthOf (*xml) > maximumXmlDepth)
        fail ("the reader nested deeper than the guard allows");
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter state runs a framework timer, which needs the message manager. It is never
    // shut down: at exit the framework's own static lists would already be gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    OrbivexAudioProcessor processor;
    processor.setStateInformation (data, static_cast<int> (size));

    if (const auto problem = findStateProblem (processor); problem.isNotEmpty())
        fail ("state check failed:", problem);

    // The text as the saved-state reader takes it, and the whole input as a text of its own.
    const std::string_view bytes (reinterpret_cast<const char*> (data), size);

    if (size > 8)
        checkGuardAgainstReader (bytes.substr (8, bytes.find ('\0', 8) - 8));

    checkGuardAgainstReader (bytes.substr (0, bytes.find ('\0')));
    return 0;
}
