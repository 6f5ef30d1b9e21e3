// Speed of the work Orbivex does on the audio and the message thread, each measured against a
// baseline taken in the same run, so the ratios printed at the end hold on any machine.

#include "BinaryData.h"
#include "benchmarks/Yardsticks.h"
#include "core/TimingCalculator.h"
#include "editor/OrbivexAudioProcessorEditor.h"
#include "editor/SharedArtwork.h"
#include "plugin/OrbivexAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/EditorTestAccess.h"
#include "support/MessageLoop.h"
#include "support/TestPlayHead.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int editorWidth = 1180;
constexpr int editorHeight = 860;
constexpr double refreshPeriodMs = 66.0;
constexpr double ticksPerSecond = 15.0;

void fillWithNoise (juce::AudioBuffer<float>& buffer)
{
    juce::Random random (42);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
}

// Both processors are driven through the base class, as a host does.
void runProcessBlock (benchmark::State& state, juce::AudioProcessor& processor)
{
    TestPlayHead playHead;
    playHead.setBpm (128.0);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    fillWithNoise (buffer);
    juce::MidiBuffer midi;

    std::size_t allocations = 0;

    {
        const ScopedAllocationCounter counter;

        // Hidden from the optimiser, so both processors are reached through a real virtual call.
        auto* target = &processor;
        benchmark::DoNotOptimize (target);

        for (auto _ : state)
        {
            target->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        allocations = counter.getCount();
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);

    state.counters["allocs_per_block"] = benchmark::Counter (static_cast<double> (allocations) / static_cast<double> (state.iterations()));
}

void BM_ProcessBlock_Orbivex (benchmark::State& state)
{
    OrbivexAudioProcessor processor;
    runProcessBlock (state, processor);
}

void BM_ProcessBlock_PassThrough (benchmark::State& state)
{
    PassThroughProcessor processor;
    runProcessBlock (state, processor);
}

void BM_ProcessBlock_PlayHeadOnly (benchmark::State& state)
{
    PlayHeadReadingProcessor processor;
    runProcessBlock (state, processor);
}

void BM_ProcessBlock_RequiredWork (benchmark::State& state)
{
    RequiredWorkProcessor processor;
    runProcessBlock (state, processor);
}

// Ours and the two yardsticks in turn, a thousand blocks each a round: a shared machine whose speed
// drifts from one benchmark to the next slows all three alike here, so their ratios hold where the
// separate figures above move by half.
void BM_ProcessBlock_InTurn (benchmark::State& state)
{
    constexpr int blocksPerTurn = 1000;
    TestPlayHead playHead;
    playHead.setBpm (128.0);

    OrbivexAudioProcessor orbivex;
    PlayHeadReadingProcessor playHeadOnly;
    RequiredWorkProcessor required;
    const std::array<juce::AudioProcessor*, 3> processors { &orbivex, &playHeadOnly, &required };

    for (auto* processor : processors)
    {
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    fillWithNoise (buffer);
    juce::MidiBuffer midi;
    std::array<double, 3> seconds {};

    for (auto _ : state)
    {
        for (size_t i = 0; i < processors.size(); ++i)
        {
            auto* target = processors[i];
            benchmark::DoNotOptimize (target);
            const auto start = std::chrono::steady_clock::now();

            for (int block = 0; block < blocksPerTurn; ++block)
            {
                target->processBlock (buffer, midi);
                benchmark::ClobberMemory();
            }

            seconds[i] += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }
    }

    for (auto* processor : processors)
        processor->setPlayHead (nullptr);

    state.counters["vs_play_head"] = seconds[0] / seconds[1];
    state.counters["vs_required"] = seconds[0] / seconds[2];
}

// A window's frame for the editor at its default size on a display of the given scale.
juce::Image editorFrame (float scale)
{
    return { juce::Image::ARGB, juce::roundToInt ((float) editorWidth * scale), juce::roundToInt ((float) editorHeight * scale), true };
}

// A Graphics drawing the component in its own coordinates into an image at the given scale, as a
// window's peer paints on a scaled display.
void scaleTo (juce::Graphics& g, float scale)
{
    if (scale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (scale));
}

void paintInto (juce::Component& component, juce::Image& image, float scale = 1.0f)
{
    juce::Graphics g (image);
    scaleTo (g, scale);
    component.paintEntireComponent (g, true);
}

// Opening the editor: construction (with the banner decode it implies) and the first full frame.
// A cold cache is the program's first window; a warm one reopens while the cache still holds the banner.
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// The seconds one editor takes to open and paint its first frame.
double firstFrame (OrbivexAudioProcessor& processor, bool coldCache, float scale = 1.0f)
{
    if (coldCache)
    {
        // As in a fresh process: nothing decoded, no backdrop drawn by an earlier editor. What the
        // process makes once stays, as the typefaces do: the decode thread among it, which a fresh
        // process starts for its first editor (BM_EditorFirstFrame_FreshProcess counts that).
        auto& artwork = *SharedArtwork::getInstance();
        artwork.releaseBanner();
        artwork.keepBackdrop ({}, {}); // none for this editor to take, though another editor shows
        juce::ImageCache::releaseUnusedImages();
    }

    const auto start = Clock::now();
    OrbivexAudioProcessorEditor editor (processor);
    editor.setSize (editorWidth, editorHeight);
    auto frame = editorFrame (scale);
    paintInto (editor, frame, scale);
    benchmark::DoNotOptimize (frame.getPixelAt (frame.getWidth() / 2, 100));
    return secondsSince (start);
}

void runEditorFirstFrame (benchmark::State& state, bool coldCache, float scale = 1.0f)
{
    OrbivexAudioProcessor processor;

    for (auto _ : state)
        state.SetIterationTime (firstFrame (processor, coldCache, scale));
}

// The program's first editor and frame in a process of its own, where the framework has made no
// typeface, font list or glyph yet: each iteration starts this program again as a child that opens one
// editor, paints its first frame and prints how long that took.
constexpr const char* firstFrameChildFlag = "--first-frame-child";

int runFirstFrameChild()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    double seconds = 0.0;

    {
        OrbivexAudioProcessor processor;
        const auto start = juce::Time::getHighResolutionTicks();
        OrbivexAudioProcessorEditor editor (processor);
        editor.setSize (editorWidth, editorHeight);
        juce::Image frame (juce::Image::ARGB, editorWidth, editorHeight, true);
        paintInto (editor, frame);
        seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        benchmark::DoNotOptimize (frame.getPixelAt (editorWidth / 2, 100));
    }

    std::printf ("%.9f\n", seconds);
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}

void BM_EditorFirstFrame_FreshProcess (benchmark::State& state)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    for (auto _ : state)
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { self, firstFrameChildFlag }, juce::ChildProcess::wantStdOut))
        {
            state.SkipWithError ("the child process did not start");
            return;
        }

        const auto seconds = child.readAllProcessOutput().trim().getDoubleValue();
        child.waitForProcessToFinish (30000);

        if (seconds <= 0.0)
        {
            state.SkipWithError ("the child process reported no time");
            return;
        }

        state.SetIterationTime (seconds);
    }
}

void BM_EditorFirstFrame_ColdCache (benchmark::State& state) { runEditorFirstFrame (state, true); }
void BM_EditorFirstFrame_ColdCache_Scale2 (benchmark::State& state) { runEditorFirstFrame (state, true, 2.0f); }
void BM_EditorFirstFrame_WarmCache (benchmark::State& state) { runEditorFirstFrame (state, false); }

// Another instance's editor opened while the first one is showing, at the same size.
void BM_SecondEditor (benchmark::State& state)
{
    OrbivexAudioProcessor firstProcessor;
    OrbivexAudioProcessorEditor firstEditor (firstProcessor);
    firstEditor.setSize (editorWidth, editorHeight);
    juce::Image firstFrame (juce::Image::ARGB, editorWidth, editorHeight, true);
    paintInto (firstEditor, firstFrame);

    OrbivexAudioProcessor processor;

    for (auto _ : state)
    {
        OrbivexAudioProcessorEditor editor (processor);
        editor.setSize (editorWidth, editorHeight);
        juce::Image frame (juce::Image::ARGB, editorWidth, editorHeight, true);
        paintInto (editor, frame);
        benchmark::DoNotOptimize (frame.getPixelAt (editorWidth / 2, 100));
    }
}

double decodeBanner()
{
    const auto start = Clock::now();
    juce::PNGImageFormat png;
    juce::MemoryInputStream stream (BinaryData::orbivex_banner_png, static_cast<size_t> (BinaryData::orbivex_banner_pngSize), false);
    auto image = png.decodeImage (stream);
    benchmark::DoNotOptimize (image.getWidth());
    return secondsSince (start);
}

void BM_BannerDecode (benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime (decodeBanner());
}

// One timer tick at a steady tempo, as the editor's timer runs it, plus the painting it causes. At a
// steady tempo every label receives the text it already holds and the tables' rows are not rebuilt, so
// the tick requests no painting at all: that is the measure for the goal. The two painted variants are
// yardsticks for a tick that does repaint (a tempo change): the tables' area, clipped as the framework
// would, and the whole window.
juce::Rectangle<int> tableArea (const juce::Component& editor)
{
    juce::Rectangle<int> area;

    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::TableListBox*> (child) != nullptr)
            area = area.isEmpty() ? child->getBounds() : area.getUnion (child->getBounds());

    return area;
}

enum class TickPainting
{
    nothing,
    tables,
    fullWindow
};

// An editor at the default size with its first frame painted, as a window shows it.
struct ShownEditor
{
    explicit ShownEditor (float scaleIn = 1.0f)
        : scale (scaleIn)
    {
        editor.setSize (editorWidth, editorHeight);
        editor.refreshDisplay();
        paintInto (editor, frame, scale);
    }

    const float scale;
    OrbivexAudioProcessor processor;
    OrbivexAudioProcessorEditor editor { processor };
    juce::Image frame = editorFrame (scale);
};

void runRefreshTick (benchmark::State& state, TickPainting painting, float scale = 1.0f)
{
    ShownEditor shown (scale);
    auto& editor = shown.editor;
    auto& frame = shown.frame;

    const auto dirty = painting == TickPainting::tables ? tableArea (editor) : editor.getLocalBounds();

    if (dirty.isEmpty())
    {
        state.SkipWithError ("the editor has no tables");
        return;
    }

    for (auto _ : state)
    {
        editor.refreshDisplay();

        if (painting == TickPainting::nothing)
            continue;

        juce::Graphics g (frame);
        scaleTo (g, scale);
        g.reduceClipRegion (dirty);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (frame.getPixelAt (frame.getWidth() / 2, frame.getHeight() / 2));
    }
}

// The labels whose text a tick changed: a label repaints itself, all of it, only when its text changes.
juce::RectangleList<int> changedLabels (const juce::Component& editor, const juce::StringArray& textsBefore)
{
    juce::RectangleList<int> area;
    int index = 0;

    for (auto* child : editor.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->getText() != textsBefore[index++])
                area.add (label->getBounds());

    return area;
}

juce::StringArray labelTexts (const juce::Component& editor)
{
    juce::StringArray texts;

    for (auto* child : editor.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            texts.add (label->getText());

    return texts;
}

// A host ramping its tempo: every tick finds a new tempo, so the read-outs change and the timing table is
// rebuilt; then the framework paints what those repaints asked for (where the table's value texts were
// and now are, and the changed labels), clipped to that area as a window's peer does. Reported as a share of one core at 15 ticks a second.
class TempoRamp
{
public:
    explicit TempoRamp (float scaleIn = 1.0f)
        : scale (scaleIn)
    {
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        buffer.clear();
        editor.setSize (editorWidth, editorHeight);
        editor.refreshDisplay();
        paintInto (editor, frame, scale);
    }

    ~TempoRamp() { processor.setPlayHead (nullptr); }

    // The seconds one tick takes: the refresh, then the painting of what it asked to repaint.
    double tick()
    {
        bpm = bpm < 180.0 ? bpm + 0.37 : 120.0;
        playHead.setBpm (bpm);
        processor.processBlock (buffer, midi);
        const auto textsBefore = labelTexts (editor);
        const auto valuesBefore = EditorTestAccess::valueTexts (editor);

        const auto refreshStart = Clock::now();
        editor.refreshDisplay();
        const auto refreshing = secondsSince (refreshStart);

        auto dirty = EditorTestAccess::valueTextRepaints (valuesBefore, EditorTestAccess::valueTexts (editor));
        dirty.add (changedLabels (editor, textsBefore));

        const auto paintStart = Clock::now();
        {
            juce::Graphics g (frame);
            scaleTo (g, scale);
            g.reduceClipRegion (dirty);
            editor.paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (frame.getPixelAt (frame.getWidth() / 2, frame.getHeight() / 2));
        return refreshing + secondsSince (paintStart);
    }

private:
    const float scale;
    OrbivexAudioProcessor processor;
    TestPlayHead playHead;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    OrbivexAudioProcessorEditor editor { processor };
    juce::Image frame = editorFrame (scale);
    double bpm = 120.0;
};

void runTempoRampTick (benchmark::State& state, float scale)
{
    TempoRamp ramp (scale);

    for (auto _ : state)
        state.SetIterationTime (ramp.tick());
}

void BM_TempoRampTick (benchmark::State& state) { runTempoRampTick (state, 1.0f); }
void BM_TempoRampTick_Scale2 (benchmark::State& state) { runTempoRampTick (state, 2.0f); }

// The banner decode, ticks of a tempo ramp, whole-window repaints and a cold first frame in turn, round
// after round: a shared machine whose speed drifts from one benchmark to the next slows them all alike
// here, so the ratios the goals are set in hold where the separate figures move by a third.
void BM_AgainstDecode_InTurn (benchmark::State& state)
{
    constexpr int ticksPerRound = 10;
    TempoRamp ramp;

    ShownEditor steady;

    OrbivexAudioProcessor coldProcessor;
    double decode = 0.0, ticks = 0.0, windows = 0.0, cold = 0.0;

    for (auto _ : state)
    {
        decode += decodeBanner();

        for (int i = 0; i < ticksPerRound; ++i)
            ticks += ramp.tick();

        for (int i = 0; i < ticksPerRound; ++i)
        {
            const auto start = Clock::now();
            steady.editor.refreshDisplay();
            paintInto (steady.editor, steady.frame);
            windows += secondsSince (start);
        }

        cold += firstFrame (coldProcessor, true);
    }

    state.counters["tick_vs_decode"] = ticks / ticksPerRound / decode;
    state.counters["window_vs_decode"] = windows / ticksPerRound / decode;
    state.counters["cold_vs_decode"] = cold / decode;
}

void BM_RefreshTick_SteadyTempo (benchmark::State& state) { runRefreshTick (state, TickPainting::nothing); }
void BM_RefreshTick (benchmark::State& state) { runRefreshTick (state, TickPainting::fullWindow); }
void BM_RefreshTick_Scale2 (benchmark::State& state) { runRefreshTick (state, TickPainting::fullWindow, 2.0f); }
void BM_RefreshTick_TablesOnly (benchmark::State& state) { runRefreshTick (state, TickPainting::tables); }

void BM_MakeTimingRows (benchmark::State& state)
{
    double bpm = 120.0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (bpm);
        auto rows = makeTimingRows (bpm);
        benchmark::DoNotOptimize (rows.data());
    }
}

void BM_TimingTableText (benchmark::State& state)
{
    double bpm = 120.0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (bpm);
        auto text = timingTableText (bpm);
        benchmark::DoNotOptimize (text.getCharPointer().getAddress());
    }
}

BENCHMARK (BM_ProcessBlock_Orbivex);
BENCHMARK (BM_ProcessBlock_PassThrough);
BENCHMARK (BM_ProcessBlock_PlayHeadOnly);
BENCHMARK (BM_ProcessBlock_RequiredWork);
BENCHMARK (BM_ProcessBlock_InTurn)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorFirstFrame_FreshProcess)->UseManualTime()->Iterations (15)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFirstFrame_ColdCache)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFirstFrame_ColdCache_Scale2)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFirstFrame_WarmCache)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SecondEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BannerDecode)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TempoRampTick)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TempoRampTick_Scale2)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AgainstDecode_InTurn)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RefreshTick_SteadyTempo)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RefreshTick)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RefreshTick_Scale2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RefreshTick_TablesOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MakeTimingRows)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TimingTableText)->Unit (benchmark::kMicrosecond);

// Google Benchmark 1.8 (Debian 13) says a run that failed was skipped; 1.7 (Debian 12) that an error occurred.
template <typename Run>
auto failed (const Run& run, int) -> decltype (run.error_occurred, bool())
{
    return run.error_occurred;
}

template <typename Run>
auto failed (const Run& run, long) -> decltype (run.skipped, bool())
{
    return static_cast<int> (run.skipped) != 0;
}

// Prints the usual table and keeps each benchmark's time per iteration for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            // With --benchmark_repetitions the median of the repetitions stands for each, reported
            // after them.
            const auto median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

            if (failed (run, 0) || (run.run_type != Run::RT_Iteration && ! median) || run.iterations == 0)
                continue;

            auto& result = results[run.run_name.function_name];
            result.seconds = run.real_accumulated_time / static_cast<double> (run.iterations);

            if (const auto counter = run.counters.find ("allocs_per_block"); counter != run.counters.end())
                result.allocationsPerIteration = counter->second.value;

            for (const auto& [name, counter] : run.counters)
                result.counters[name] = counter.value;
        }
    }

    void printSummary() const
    {
        std::printf ("\nSummary (ratios from this run)\n");

        if (const auto* orbivex = find ("BM_ProcessBlock_Orbivex"))
        {
            const auto* inTurn = find ("BM_ProcessBlock_InTurn");

            if (const auto* playHeadOnly = find ("BM_ProcessBlock_PlayHeadOnly"))
                printRatio ("processBlock 512 x 2 vs play-head query alone", orbivex->seconds, playHeadOnly->seconds, 1e9, "ns", 2.0);

            if (inTurn != nullptr)
                printInTurn ("  the same, taken in turn", inTurn->counter ("vs_play_head"), 2.0);

            if (const auto* required = find ("BM_ProcessBlock_RequiredWork"))
                printRatio ("processBlock vs the required work alone", orbivex->seconds, required->seconds, 1e9, "ns", 1.2);

            if (inTurn != nullptr)
                printInTurn ("  the same, taken in turn", inTurn->counter ("vs_required"), 1.2);

            if (const auto* passThrough = find ("BM_ProcessBlock_PassThrough"))
                printRatio ("processBlock vs an empty processBlock", orbivex->seconds, passThrough->seconds, 1e9, "ns", 0.0);

            std::printf ("  %-52s %7.2f    (goal 0)  %s\n", "heap allocations per processBlock", orbivex->allocationsPerIteration, verdict (orbivex->allocationsPerIteration <= 0.0));
        }

        if (const auto* decode = find ("BM_BannerDecode"))
        {
            const std::pair<const char*, const char*> againstDecode[] = {
                { "BM_TempoRampTick", "tick after a tempo change vs banner decode" },
                { "BM_RefreshTick", "tick repainting the whole window vs banner decode" },
                { "BM_EditorFirstFrame_FreshProcess", "editor + first frame, fresh process, vs banner decode" },
                { "BM_EditorFirstFrame_ColdCache", "editor + first frame, cold, vs banner decode" },
                { "BM_SecondEditor", "a second editor + first frame vs banner decode" },
                { "BM_EditorFirstFrame_WarmCache", "editor + first frame, reopened, vs banner decode" },
                { "BM_RefreshTick_TablesOnly", "tick repainting the tables vs banner decode" },
                { "BM_TempoRampTick_Scale2", "scale 2: tick after a tempo change vs decode" },
                { "BM_RefreshTick_Scale2", "scale 2: tick repainting the whole window vs decode" },
                { "BM_EditorFirstFrame_ColdCache_Scale2", "scale 2: editor + first frame, cold, vs decode" },
            };

            const auto* inTurn = find ("BM_AgainstDecode_InTurn");
            const std::map<std::string, const char*> takenInTurn { { "BM_TempoRampTick", "tick_vs_decode" }, { "BM_RefreshTick", "window_vs_decode" }, { "BM_EditorFirstFrame_ColdCache", "cold_vs_decode" } };

            for (const auto& [name, what] : againstDecode)
            {
                if (const auto* result = find (name))
                    printRatio (what, result->seconds, decode->seconds, 1e3, "ms", goalAgainstDecode (name));

                if (const auto counter = takenInTurn.find (name); inTurn != nullptr && counter != takenInTurn.end())
                    printInTurn ("  the same, taken in turn", inTurn->counter (counter->second), goalAgainstDecode (name));
            }
        }

        if (const auto* ramp = find ("BM_TempoRampTick"))
        {
            const auto share = ramp->seconds * ticksPerSecond * 100.0;
            std::printf ("  %-52s %7.2f %%  of one core at 15 ticks a second (no goal)\n", "tempo ramp, a new tempo every tick", share);
        }

        if (const auto* tick = find ("BM_RefreshTick_SteadyTempo"))
        {
            const auto share = tick->seconds * 1e3 / refreshPeriodMs * 100.0;
            std::printf ("  %-52s %7.3f %%  of the 66 ms period (%.3f ms; goal < 2 %%)  %s\n", "tick at a steady tempo (no repaint)", share, tick->seconds * 1e3, verdict (share < 2.0));
        }

        if (const auto* rows = find ("BM_MakeTimingRows"))
            std::printf ("  %-52s %7.2f us per call\n", "makeTimingRows", rows->seconds * 1e6);

        if (const auto* text = find ("BM_TimingTableText"))
            std::printf ("  %-52s %7.2f us per call\n", "timingTableText", text->seconds * 1e6);
    }

private:
    struct Result
    {
        double seconds = 0.0;
        double allocationsPerIteration = 0.0;
        std::map<std::string, double> counters;

        double counter (const std::string& name) const
        {
            const auto it = counters.find (name);
            return it != counters.end() ? it->second : 0.0;
        }
    };

    static void printInTurn (const char* what, double ratio, double goal)
    {
        std::printf ("  %-52s %7.2fx  (goal <= %.2fx)  %s\n", what, ratio, goal, verdict (ratio > 0.0 && ratio <= goal));
    }

    const Result* find (const std::string& name) const
    {
        const auto it = results.find (name);
        return it != results.end() ? &it->second : nullptr;
    }

    static const char* verdict (bool met) { return met ? "met" : "NOT MET"; }

    // The goals as ratios to the banner decode; 0 for a yardstick without one.
    static double goalAgainstDecode (const std::string& name)
    {
        const std::map<std::string, double> goals { { "BM_TempoRampTick", 0.05 }, { "BM_RefreshTick", 0.15 }, { "BM_EditorFirstFrame_FreshProcess", 3.0 }, { "BM_EditorFirstFrame_ColdCache", 1.5 }, { "BM_SecondEditor", 0.3 },
                                                    // The same goals hold on a display at twice the scale.
                                                    { "BM_TempoRampTick_Scale2", 0.05 },
                                                    { "BM_RefreshTick_Scale2", 0.15 },
                                                    { "BM_EditorFirstFrame_ColdCache_Scale2", 1.5 } };
        const auto it = goals.find (name);
        return it != goals.end() ? it->second : 0.0;
    }

    static void printRatio (const char* what, double seconds, double baseSeconds, double unitScale, const char* unit, double goal)
    {
        const auto ratio = seconds / baseSeconds;
        std::printf ("  %-52s %7.2fx  (%.2f %s vs %.2f %s", what, ratio, seconds * unitScale, unit, baseSeconds * unitScale, unit);

        if (goal > 0.0)
            std::printf ("; goal <= %.2fx)  %s\n", goal, verdict (ratio <= goal));
        else
            std::printf ("; a yardstick)\n");
    }

    std::map<std::string, Result> results;
};
}

int main (int argc, char** argv)
{
    if (argc == 2 && juce::String (argv[1]) == firstFrameChildFlag)
        return runFirstFrameChild();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The editor reads its settings file on construction; a fresh HOME keeps the real one out of it.
    const auto home = useTemporaryHome();

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        reporter.printSummary();
        juce::DeletedAtShutdown::deleteAll();
    }

    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
