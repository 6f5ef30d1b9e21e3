// Speed of the work Orbivex does on the audio and the message thread, each measured against a
// baseline taken in the same run, so the ratios printed at the end hold on any machine.

#include "BinaryData.h"
#include "core/TimingCalculator.h"
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "support/TestPlayHead.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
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

// The cheapest processor the framework allows: the baseline for the cost of our processBlock.
class PassThroughProcessor : public juce::AudioProcessor
{
public:
    PassThroughProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "PassThrough"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// The pass-through plus the one thing a tempo-following processor cannot skip: asking the play head.
// Not a goal, a yardstick for how much of our cost is the host query itself.
class PlayHeadReadingProcessor final : public PassThroughProcessor
{
public:
    const juce::String getName() const override { return "PlayHeadReading"; }

    using PassThroughProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition())
                if (const auto bpm = position->getBpm())
                    lastBpm.store (*bpm, std::memory_order_relaxed);
    }

private:
    std::atomic<double> lastBpm { 0.0 };
};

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
    orbivex::test::TestPlayHead playHead;
    playHead.setBpm (128.0);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    fillWithNoise (buffer);
    juce::MidiBuffer midi;

    std::size_t allocations = 0;

    {
        const orbivex::test::ScopedAllocationCounter counter;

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

void paintInto (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}

// Opening the editor: construction (with the banner decode it implies) and the first full frame.
// A cold cache is the program's first window; a warm one reopens while the cache still holds the banner.
void runEditorFirstFrame (benchmark::State& state, bool coldCache)
{
    OrbivexAudioProcessor processor;

    for (auto _ : state)
    {
        if (coldCache)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }

        OrbivexAudioProcessorEditor editor (processor);
        editor.setSize (editorWidth, editorHeight);
        juce::Image frame (juce::Image::ARGB, editorWidth, editorHeight, true);
        paintInto (editor, frame);
        benchmark::DoNotOptimize (frame.getPixelAt (editorWidth / 2, 100));
    }
}

void BM_EditorFirstFrame_ColdCache (benchmark::State& state) { runEditorFirstFrame (state, true); }
void BM_EditorFirstFrame_WarmCache (benchmark::State& state) { runEditorFirstFrame (state, false); }

void BM_BannerDecode (benchmark::State& state)
{
    juce::PNGImageFormat png;

    for (auto _ : state)
    {
        juce::MemoryInputStream stream (BinaryData::orbivex_banner_png, static_cast<size_t> (BinaryData::orbivex_banner_pngSize), false);
        auto image = png.decodeImage (stream);
        benchmark::DoNotOptimize (image.getWidth());
    }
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

void runRefreshTick (benchmark::State& state, TickPainting painting)
{
    OrbivexAudioProcessor processor;
    OrbivexAudioProcessorEditor editor (processor);
    editor.setSize (editorWidth, editorHeight);
    juce::Image frame (juce::Image::ARGB, editorWidth, editorHeight, true);
    editor.refreshDisplay();
    paintInto (editor, frame);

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
        g.reduceClipRegion (dirty);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (frame.getPixelAt (dirty.getCentreX(), dirty.getCentreY()));
    }
}

void BM_RefreshTick_SteadyTempo (benchmark::State& state) { runRefreshTick (state, TickPainting::nothing); }
void BM_RefreshTick (benchmark::State& state) { runRefreshTick (state, TickPainting::fullWindow); }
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
BENCHMARK (BM_EditorFirstFrame_ColdCache)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFirstFrame_WarmCache)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BannerDecode)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RefreshTick_SteadyTempo)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RefreshTick)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RefreshTick_TablesOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MakeTimingRows)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TimingTableText)->Unit (benchmark::kMicrosecond);

// Prints the usual table and keeps each benchmark's time per iteration for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;

            auto& result = results[run.benchmark_name()];
            result.seconds = run.real_accumulated_time / static_cast<double> (run.iterations);

            if (const auto counter = run.counters.find ("allocs_per_block"); counter != run.counters.end())
                result.allocationsPerIteration = counter->second.value;
        }
    }

    void printSummary() const
    {
        std::printf ("\nSummary (ratios from this run)\n");

        const auto* orbivex = find ("BM_ProcessBlock_Orbivex");
        const auto* passThrough = find ("BM_ProcessBlock_PassThrough");

        if (orbivex != nullptr && passThrough != nullptr)
        {
            const auto ratio = orbivex->seconds / passThrough->seconds;
            std::printf ("  processBlock 512 x 2 vs pass-through:  %7.2fx  (%.1f ns vs %.1f ns; goal <= 1.5x)  %s\n", ratio, orbivex->seconds * 1e9, passThrough->seconds * 1e9, verdict (ratio <= 1.5));
            if (const auto* playHeadOnly = find ("BM_ProcessBlock_PlayHeadOnly"))
                std::printf ("  processBlock vs play-head query alone:  %7.2fx  (%.1f ns; a yardstick, no goal)\n", orbivex->seconds / playHeadOnly->seconds, playHeadOnly->seconds * 1e9);

            std::printf ("  allocations per processBlock:          %7.2f   (goal 0)  %s\n", orbivex->allocationsPerIteration, verdict (orbivex->allocationsPerIteration == 0.0));
        }

        const auto* decode = find ("BM_BannerDecode");

        for (const auto* name : { "BM_EditorFirstFrame_ColdCache", "BM_EditorFirstFrame_WarmCache" })
        {
            const auto* frame = find (name);

            if (frame != nullptr && decode != nullptr)
            {
                const auto ratio = frame->seconds / decode->seconds;
                const bool cold = std::string (name).find ("Cold") != std::string::npos;
                std::printf ("  editor + first frame (%s cache) vs banner decode: %5.2fx  (%.2f ms vs %.2f ms; goal <= 2x)  %s\n", cold ? "cold" : "warm", ratio, frame->seconds * 1e3, decode->seconds * 1e3, verdict (ratio <= 2.0));
            }
        }

        if (const auto* tick = find ("BM_RefreshTick_SteadyTempo"))
        {
            const auto share = tick->seconds * 1e3 / refreshPeriodMs * 100.0;
            std::printf ("  refresh tick, steady tempo (no repaint): %7.3f ms = %.3f %% of the 66 ms period (goal < 2 %%)  %s\n", tick->seconds * 1e3, share, verdict (share < 2.0));
        }

        for (const auto& [name, what] : { std::pair { "BM_RefreshTick_TablesOnly", "tables" }, std::pair { "BM_RefreshTick", "full window" } })
        {
            if (const auto* tick = find (name))
                std::printf ("  a tick that repaints the %s:   %7.3f ms = %.2f %% of the period (a yardstick for tempo changes)\n", what, tick->seconds * 1e3, tick->seconds * 1e3 / refreshPeriodMs * 100.0);
        }

        if (const auto* rows = find ("BM_MakeTimingRows"))
            std::printf ("  makeTimingRows:                        %7.2f us per call\n", rows->seconds * 1e6);

        if (const auto* text = find ("BM_TimingTableText"))
            std::printf ("  timingTableText:                       %7.2f us per call\n", text->seconds * 1e6);
    }

private:
    struct Result
    {
        double seconds = 0.0;
        double allocationsPerIteration = 0.0;
    };

    const Result* find (const std::string& name) const
    {
        const auto it = results.find (name);
        return it != results.end() ? &it->second : nullptr;
    }

    static const char* verdict (bool met) { return met ? "met" : "NOT MET"; }

    std::map<std::string, Result> results;
};
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The editor reads its settings file on construction; a fresh HOME keeps the real one out of it.
    const auto home = orbivex::test::useTemporaryHome();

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
