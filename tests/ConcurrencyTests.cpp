#include "editor/JuceCompat.h"
#include "plugin/OrbivexAudioProcessor.h"
#include "support/HostWindow.h"
#include "support/HostXErrors.h"
#include "support/MessageLoop.h"
#include "support/Parameters.h"
#include "support/StateChecks.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// Tempos the play head reports in turn, the hostile ones included.
const double reportedTempos[] = { 90.5,
                                  128.0,
                                  140.25,
                                  174.0,
                                  999.0,
                                  0.5,
                                  0.0,
                                  -60.0,
                                  1.0e9,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity() };

// What getEffectiveBpm may make of them: the finite ones above 1 as they are, the rest 1.0.
bool isReportedTempo (double bpm)
{
    return exactlyEqual (bpm, 1.0)
           || std::any_of (std::begin (reportedTempos), std::end (reportedTempos), [bpm] (double t) {
                  return std::isfinite (t) && t > 1.0 && exactlyEqual (t, bpm);
              });
}

// The two saved states the host thread alternates between; neither tempo is one the play head reports.
constexpr double manualA = 77.25;
constexpr double manualB = 61.5;

bool isManualTempo (double bpm) { return exactlyEqual (bpm, manualA) || exactlyEqual (bpm, manualB); }

juce::MemoryBlock makeSavedState (float manual, bool useHost)
{
    OrbivexAudioProcessor source;
    setPlainValue (source, ParameterIds::manualBpm, manual);
    setPlainValue (source, ParameterIds::useHost, useHost ? 1.0f : 0.0f);
    return saveState (source);
}

void restore (OrbivexAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// The host's audio thread, its message thread (the editor's timer and toggle) and a host
// thread saving and restoring state all work on one processor at once. Run under ThreadSanitizer
// this finds data races; in every build it checks that a reader never sees a tempo that
// nobody reported. Bounded by iteration counts, with a time cap only as a safety net.
TEST (Concurrency, AudioMessageAndStateThreadsShareOneProcessor)
{
    const auto stateA = makeSavedState (static_cast<float> (manualA), true);
    const auto stateB = makeSavedState (static_cast<float> (manualB), false);

    OrbivexAudioProcessor processor;
    TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 64);
    restore (processor, stateA);

    std::atomic<bool> stop { false };
    std::atomic<bool> tempoReported { false };
    std::atomic<int> audioBlocks { 0 };
    std::atomic<int> stateRounds { 0 };
    // Odd while a restore is under way: the reader knows whether the host thread may have
    // switched useHost while it read.
    std::atomic<unsigned> restoreSequence { 0 };
    std::atomic<int> badBlocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;

        for (std::size_t i = 0; ! stop.load(); ++i)
        {
            if (i % 7 == 6)
                playHead.clearBpm();
            else
                playHead.setBpm (reportedTempos[i % std::size (reportedTempos)]);

            processor.processBlock (buffer, midi);

            if (i % 7 != 6)
                tempoReported.store (true);

            ++audioBlocks;
        }
    });

    std::thread host ([&] {
        for (int round = 0; ! stop.load(); ++round)
        {
            ++restoreSequence;
            restore (processor, round % 2 == 0 ? stateB : stateA);
            ++restoreSequence;

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);

            if (findBlockProblem (saved).isNotEmpty())
                ++badBlocks;

            ++stateRounds;
        }
    });

    auto* useHost = processor.apvts.getParameter (ParameterIds::useHost);
    int readings = 0, strictReadings = 0;
    std::vector<juce::String> wrong;
    // About a second of work, longer if a slow (sanitizer) build has not yet done the minimum
    // of every kind, but never more than ten seconds.
    const auto start = juce::Time::getMillisecondCounter();
    const auto enough = [&] {
        return readings >= 20000 && strictReadings >= 1000 && audioBlocks.load() >= 1000 && stateRounds.load() >= 200
               && juce::Time::getMillisecondCounter() - start >= 1000;
    };

    while (! enough() && juce::Time::getMillisecondCounter() - start < 10000)
    {
        if (readings % 50 == 0)
        {
            // As the editor's toggle attachment does it.
            useHost->beginChangeGesture();
            useHost->setValueNotifyingHost (useHost->getValue() < 0.5f ? 1.0f : 0.0f);
            useHost->endChangeGesture();
        }

        if (readings % 500 == 0)
            pumpMessages (1); // lets the parameter state's own timer run

        const auto sequenceBefore = restoreSequence.load();
        const auto reported = tempoReported.load();
        const auto hostBefore = processor.isUsingHostBpm();
        const auto bpm = processor.getEffectiveBpm();
        const auto hostAfter = processor.isUsingHostBpm();
        const auto undisturbed = sequenceBefore % 2 == 0 && restoreSequence.load() == sequenceBefore;
        ++readings;

        bool plausible = isReportedTempo (bpm) || isManualTempo (bpm);

        if (undisturbed && hostBefore == hostAfter && (reported || ! hostBefore))
        {
            ++strictReadings;
            plausible = hostBefore ? isReportedTempo (bpm) : isManualTempo (bpm);
        }

        if (! plausible && wrong.size() < 5)
            wrong.push_back (juce::String (bpm) + (hostBefore ? " with useHost on" : " with useHost off"));
    }

    stop.store (true);
    audio.join();
    host.join();

    EXPECT_TRUE (wrong.empty()) << juce::StringArray (wrong.data(), static_cast<int> (wrong.size())).joinIntoString ("; ");
    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_GT (strictReadings, 0);
    EXPECT_TRUE (findStateProblem (processor).isEmpty()) << findStateProblem (processor);
}

// The sizes the editor is given in turn; each height belongs to one width, so a saved size that
// pairs one resize's width with another's height is caught.
const juce::Point<int> editorSizes[] = { { 1040, 620 }, { 1180, 860 }, { 1300, 900 }, { 1422, 1011 }, { 1600, 1250 }, { 1111, 707 } };

bool isEditorSize (const juce::Point<int>& size)
{
    return std::find (std::begin (editorSizes), std::end (editorSizes), size) != std::end (editorSizes);
}

// What a saved block says of the editor's size, or why it cannot be read.
juce::String savedSizeProblem (const juce::MemoryBlock& block)
{
    if (const auto problem = findBlockProblem (block); problem.isNotEmpty())
        return problem;

    const auto xml = juce::parseXML (savedText (block));

    if (xml == nullptr)
        return "saved XML that does not parse";

    const auto hasWidth = xml->hasAttribute ("editorWidth"), hasHeight = xml->hasAttribute ("editorHeight");

    if (! hasWidth && ! hasHeight)
        return {};

    const juce::Point<int> size { xml->getIntAttribute ("editorWidth"), xml->getIntAttribute ("editorHeight") };

    if (! hasWidth || ! hasHeight || ! isEditorSize (size))
        return "saved editor size " + xml->getStringAttribute ("editorWidth", "none") + " x " + xml->getStringAttribute ("editorHeight", "none");

    return {};
}

// The user resizes the editor on the message thread while the host saves, and now and then
// restores, the state on a thread of its own. Under ThreadSanitizer this finds a race between the
// size the editor stores and the copy the host saves; in every build each saved size must be one
// the editor had. The editor stores its size only while it is on screen, so this needs a display.
TEST (ConcurrencyOnScreen, TheEditorResizesWhileTheHostSaves)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";

    ignoreXErrorsAsHostsDo();

    const auto restoredBlock = [] {
        OrbivexAudioProcessor source;
        HostWindow window (source);
        pumpUntil ([&] { return window.get().isShowing(); }, 10000);
        window.get().setSize (editorSizes[3].x, editorSizes[3].y);
        return saveState (source);
    }();
    ASSERT_EQ (savedSizeProblem (restoredBlock), juce::String());
    ASSERT_TRUE (savedText (restoredBlock).contains ("editorWidth"));

    OrbivexAudioProcessor processor;
    HostWindow window (processor);
    auto& editor = window.get();
    ASSERT_TRUE (pumpUntil ([&] { return editor.isShowing(); }, 10000));

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 };
    std::atomic<int> badSaves { 0 };
    juce::String firstBadSave; // written by the host thread, read after it ends

    std::thread host ([&] {
        for (int round = 0; ! stop.load(); ++round)
        {
            if (round % 16 == 15)
                restore (processor, restoredBlock);

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);

            if (const auto problem = savedSizeProblem (saved); problem.isNotEmpty() && badSaves++ == 0)
                firstBadSave = problem;

            ++saves;
        }
    });

    int resizes = 0;
    const auto start = juce::Time::getMillisecondCounter();

    // Some dozens of each, however slow the build (a resize lays the whole editor out); the time
    // cap is only a safety net.
    while ((resizes < 60 || saves.load() < 60) && juce::Time::getMillisecondCounter() - start < 60000)
    {
        const auto& size = editorSizes[static_cast<size_t> (resizes) % std::size (editorSizes)];
        editor.setSize (size.x, size.y);
        ++resizes;

        if (resizes % 10 == 0)
            pumpMessages (1); // the editor's timer, the settings file's delayed write
    }

    stop.store (true);
    host.join();

    EXPECT_EQ (badSaves.load(), 0) << firstBadSave;
    EXPECT_GT (saves.load(), 0);

    // The host's last restore may have come after the last resize; the next resize is the project's.
    const auto& next = editorSizes[static_cast<size_t> (resizes) % std::size (editorSizes)];
    editor.setSize (next.x, next.y);
    const auto last = saveState (processor);
    EXPECT_EQ (savedSizeProblem (last), juce::String());
    EXPECT_TRUE (savedText (last).contains ("editorWidth=\"" + juce::String (next.x) + "\" editorHeight=\"" + juce::String (next.y) + "\""))
        << savedText (last);
}
}
