// libFuzzer entry for the two settings files, the editor's and the standalone's: each input is a
// file's bytes, written to a settings place of a temporary home and opened as the programs open it
// (the guard, then the framework's property file), read, given a value and saved again. A file the
// guard passes must be read without hanging or reading astray; what the programs restore from it
// must be within their limits; a file it refuses must be kept, unchanged, beside its place; and what
// the framework saves must pass the guard and read back the same at the next start.
#include "editor/EditorLayout.h"
#include "editor/EditorSettings.h"
#include "fuzz/LibFuzzerEntryPoints.h"
#include "plugin/OrbivexAudioProcessor.h"
#include "state/SettingsFileGuard.h"
#include "state/XmlReaderGuard.h"
#include "support/StateChecks.h"

#include <juce_audio_devices/juce_audio_devices.h>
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

juce::File home;

// Where ~/Zarnith lies on another file system than the new place, so that taking it over copies.
juce::File homeElsewhere;

// As plugin/OrbivexStandaloneApp.cpp sets them.
juce::PropertiesFile::Options standaloneOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Orbivex";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    return options;
}

// An audio set-up is read as the standalone's device manager reads it, without opening a device.
class DevicelessManager final : public juce::AudioDeviceManager
{
public:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override {}
};

void writeInput (const juce::File& place, std::string_view bytes)
{
    home.deleteRecursively();
    homeElsewhere.deleteRecursively();
    place.getParentDirectory().createDirectory();

    // Empty too: the framework's own writer deletes the file instead.
    auto* out = std::fopen (place.getFullPathName().toRawUTF8(), "wb");

    if (out == nullptr || std::fwrite (bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose (out) != 0)
        fail ("could not write the input to", place.getFullPathName());
}

// The file as the program opens it, or nothing where the guard keeps the framework from it; a
// refused file must then lie beside its place as it came.
std::unique_ptr<juce::PropertiesFile> openAsTheProgramDoes (const juce::File& place, const juce::PropertiesFile::Options& options, std::string_view bytes)
{
    const auto passes = isUndamagedSettingsFile (place);

    // What docs/packaging.md counts as damage, or not, told without the guard.
    const auto damaged = bytes.size() > maximumXmlBytes || bytes.find ('\0') != std::string_view::npos
                         || ! juce::CharPointer_UTF8::isValidString (bytes.data(), static_cast<int> (bytes.size()));

    if (passes && damaged)
        fail ("the guard passed a file the rules count as damaged");

    if (! passes && bytes.find_first_not_of (" \t\r\n") == std::string_view::npos)
        fail ("the guard refused a blank file");

    const auto file = settingsFileToOpen (place);

    if (! file.has_value())
        fail ("the guard could not set a refused file aside");

    if (! passes)
    {
        juce::MemoryBlock kept;
        const auto aside = place.getSiblingFile (place.getFileName() + ".damaged");

        if (place.exists() || ! aside.loadFileAsData (kept) || kept != juce::MemoryBlock (bytes.data(), bytes.size()))
            fail ("a refused file was not kept unchanged beside its place");
    }

    // Besides a blank file, the guard passes only complete documents, which the framework must then
    // read as one.
    const auto text = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));

    if (passes && ! text.trim().isEmpty() && ! text.startsWithChar (0xfeff) && juce::parseXML (text) == nullptr)
        fail ("a file the guard passed is not read as a document:", text);

    return std::make_unique<juce::PropertiesFile> (*file, options);
}

// What the framework saved must be opened at the next start, with the same values, as the
// framework's save writes a value that holds markup as that markup.
void checkSavedFile (const juce::File& file, const juce::PropertiesFile::Options& options, const juce::StringPairArray& values)
{
    if (! isUndamagedSettingsFile (file))
        fail ("the guard refuses the file the framework saved:", file.loadFileAsString());

    juce::PropertiesFile reopened (file, options);
    const auto& read = reopened.getAllProperties();

    for (const auto& key : values.getAllKeys())
    {
        auto expected = values[key];

        if (const auto xml = juce::parseXML (expected))
            expected = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        if (! read.containsKey (key) || read[key] != expected)
            fail ("a saved value did not read back:", key + " = " + expected + ", read " + read[key]);
    }
}

enum class EditorFile
{
    atItsPlace,
    atTheEarlierPlace,
    atTheEarlierPlaceElsewhere
};

void openEditorSettings (std::string_view bytes, EditorFile where)
{
    const auto options = EditorSettings::makeSettingsOptions();
    const auto newPlace = options.getDefaultFile();
    const auto earlierHome = where == EditorFile::atTheEarlierPlaceElsewhere ? homeElsewhere : home;
    const auto earlierPlace = earlierHome.getChildFile ("Zarnith").getChildFile (newPlace.getFileName());

    writeInput (where == EditorFile::atItsPlace ? newPlace : earlierPlace, bytes);
    ::setenv ("HOME", earlierHome.getFullPathName().toRawUTF8(), 1);
    const auto place = EditorSettings::settingsFilePlace (options);
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // Moved or copied, the earlier file arrives as it was, whatever it holds.
    if (where != EditorFile::atItsPlace)
    {
        juce::MemoryBlock moved;

        if (place != newPlace || earlierPlace.exists() || ! newPlace.loadFileAsData (moved) || moved != juce::MemoryBlock (bytes.data(), bytes.size()))
            fail ("the earlier file was not taken over unchanged");
    }

    auto settings = openAsTheProgramDoes (place, options, bytes);
    OrbivexAudioProcessor processor;
    const auto size = EditorSettings::restoredSize (processor.getEditorSize(), settings.get());

    if (size.x < EditorLayout::minimumWidth || size.x > EditorLayout::maximumWidth || size.y < EditorLayout::minimumHeight || size.y > EditorLayout::maximumHeight)
        fail ("restored an editor size out of its limits:", size.toString());

    EditorSettings::storeSize (processor, settings.get(), size.x + 1, size.y - 1);

    if (! settings->saveIfNeeded())
        fail ("the editor's settings were not saved");

    checkSavedFile (settings->getFile(), options, settings->getAllProperties());
}

void openStandaloneSettings (std::string_view bytes)
{
    const auto options = standaloneOptions();
    const auto place = options.getDefaultFile();
    writeInput (place, bytes);

    auto settings = openAsTheProgramDoes (place, options, bytes);

    // What the standalone's plug-in holder and window read at start-up.
    OrbivexAudioProcessor processor;
    juce::MemoryBlock state;

    if (state.fromBase64Encoding (settings->getValue ("filterState")) && state.getSize() > 0)
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    if (const auto problem = findStateProblem (processor); problem.isNotEmpty())
        fail ("the standalone restored a state out of its limits:", problem);

    DevicelessManager devices;
    const auto audioSetup = settings->getXmlValue ("audioSetup");
    devices.initialise (2, 2, audioSetup.get(), true);
    juce::ignoreUnused (settings->getBoolValue ("shouldMuteInput", true), settings->getIntValue ("windowX", -100), settings->getIntValue ("windowY", -100), settings->getValue ("lastStateFile"));

    // And what it writes on the way out.
    processor.getStateInformation (state);
    settings->setValue ("filterState", state.toBase64Encoding());
    settings->setValue ("audioSetup", devices.createStateXml().get());
    settings->setValue ("shouldMuteInput", true);
    settings->setValue ("windowX", 10);
    settings->setValue ("windowY", 20);

    if (! settings->saveIfNeeded())
        fail ("the standalone's settings were not saved");

    checkSavedFile (settings->getFile(), options, settings->getAllProperties());
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor's parameter state runs a framework timer, which needs the message manager. It
    // is never shut down: at exit the framework's own static lists would already be gone.
    juce::initialiseJuce_GUI();

    // In memory where the system has it: the framework flushes every file it saves to the disk.
    const juce::File shared ("/dev/shm");
    const auto temporary = shared.isDirectory() ? shared : juce::File::getSpecialLocation (juce::File::tempDirectory);
    home = temporary.getChildFile ("orbivex-settings-fuzz-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    home.createDirectory();
    homeElsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (home.getFileName());
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    std::atexit ([] {
        home.deleteRecursively();
        homeElsewhere.deleteRecursively();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes (reinterpret_cast<const char*> (data), size);
    openEditorSettings (bytes, EditorFile::atItsPlace);
    openEditorSettings (bytes, EditorFile::atTheEarlierPlace);
    openEditorSettings (bytes, EditorFile::atTheEarlierPlaceElsewhere);
    openStandaloneSettings (bytes);
    return 0;
}
