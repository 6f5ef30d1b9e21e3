#include "state/SettingsFileGuard.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// The framework centres the window on its display, or puts it back where it was, and grows it
// whenever its content asks (the input notice coming or going, the editor); on a display smaller
// than the editor's minimum that leaves the title bar and its buttons off the screen. This keeps the
// window inside the display's work area and no larger than it; the editor keeps its minimum size
// and shows what fits. A window the user moves is left where it is put.
class WorkAreaKeeper final : private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    explicit WorkAreaKeeper (juce::Component& windowToKeep)
        : window (windowToKeep)
    {
        // Listening first: the first placing shrinks the editor, whose window then grows again.
        window.addComponentListener (this);
        place (true);
    }

    ~WorkAreaKeeper() override
    {
        window.removeComponentListener (this);
        cancelPendingUpdate();
    }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override { place (false); }

    void place (bool evenIfItFits)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto bounds = window.getBounds();
        const auto* display = displays.getDisplayForRect (bounds);

        if (display == nullptr)
            display = displays.getPrimaryDisplay();

        if (display == nullptr)
            return;

        const auto area = display->userArea;

        if (! evenIfItFits && bounds.getWidth() <= area.getWidth() && bounds.getHeight() <= area.getHeight())
            return;

        const auto placed = bounds.withSize (juce::jmin (bounds.getWidth(), area.getWidth()), juce::jmin (bounds.getHeight(), area.getHeight()))
                                .constrainedWithin (area);

        if (placed != bounds)
            window.setBounds (placed);
    }

    juce::Component& window;
};

// The framework's standalone application, as the framework builds it, except that its settings file
// must pass the XML reader guard first: the framework reads it at start-up with the same reader,
// which loops for ever on some damaged text.
class OrbivexStandaloneApp final : public juce::JUCEApplication
{
public:
    OrbivexStandaloneApp()
    {
        settingsOptions.applicationName = juce::CharPointer_UTF8 (JucePlugin_Name);
        settingsOptions.filenameSuffix = ".settings";
        settingsOptions.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        settingsOptions.folderName = "~/.config";
#else
        settingsOptions.folderName = "";
#endif
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        openSettings();
        auto* settings = settingsFile.get();

        // Without a display the plug-in still runs, as the framework's own application does.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            pluginHolder = std::make_unique<juce::StandalonePluginHolder> (settings, false);
            return;
        }

        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, settings, false);
        windowKeeper = std::make_unique<WorkAreaKeeper> (*mainWindow);
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        pluginHolder = nullptr;
        windowKeeper = nullptr;
        mainWindow = nullptr;

        if (settingsFile != nullptr)
            settingsFile->saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (pluginHolder != nullptr)
            pluginHolder->savePluginState();

        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    // The user's settings, read only once they are known to be safe for the framework: it reads the
    // file at start-up and parses values of it again, with a reader that loops for ever on some
    // damaged text. A damaged file is kept for the user beside its place, and the program starts
    // from its defaults; where it cannot be moved, the program runs without settings rather than
    // read it. A file that is a link is written through the link.
    void openSettings()
    {
        if (const auto file = settingsFileToOpen (settingsOptions.getDefaultFile()))
            settingsFile = std::make_unique<juce::PropertiesFile> (*file, settingsOptions);
    }

    juce::PropertiesFile::Options settingsOptions;
    std::unique_ptr<juce::PropertiesFile> settingsFile;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<WorkAreaKeeper> windowKeeper;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (OrbivexStandaloneApp)
