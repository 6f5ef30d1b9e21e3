/*
 * Renders one part of the interface per test into an image and checks which typefaces were used.
 * The table of parts says how to bring each one into view and which faces it should draw in. A
 * recording renderer collects the fonts set while the component and its children paint, and the
 * test compares their typefaces with the two embedded ones. A face that is foreign, missing or
 * unexpected fails the test.
 */
#include "editor/EmbeddedTypefaces.h"
#include "facts/SpaceFacts.h"
#include "support/EditorTestAccess.h"
#include "support/HostWindow.h"
#include "support/MessageLoop.h"
#include "support/MouseHelpers.h"
#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Every part of the product draws in the typeface it carries. The suite runs on a machine with
// Liberation Sans installed, which the framework's default sans-serif would pick over DejaVu Sans,
// so a text left to the default would show up here as a system face.
namespace
{
using Access = EditorTestAccess;

// Keeps every font the drawing code hands the renderer.
class FontRecorder final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit FontRecorder (const juce::Image& image)
        : juce::LowLevelGraphicsSoftwareRenderer (image)
    {
    }

    // Records the font and passes it on, so drawing goes on as usual. A font counts once it is
    // set, even if no text follows.
    void setFont (const juce::Font& font) override
    {
        fonts.push_back (font);
        juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
    }

    std::vector<juce::Font> fonts;
};

// Bit flags, so that one int can hold both faces.
enum Faces
{
    book = 1,
    bold = 2
};

// Turns the flags into words, so a mismatch reads as "Book and Bold" against "Bold" and not 3
// against 2.
juce::String describe (int faces)
{
    juce::StringArray names;

    if ((faces & book) != 0)
        names.add ("Book");

    if ((faces & bold) != 0)
        names.add ("Bold");

    return names.isEmpty() ? "none" : names.joinIntoString (" and ");
}

struct TypefaceFixture : ::testing::TestWithParam<int>
{
    // The members are built before this body runs, so the window already exists when messages are
    // pumped.
    TypefaceFixture() { pumpMessages (50); }

    ~TypefaceFixture() override
    {
        host.close();
        pumpMessages (20);
    }

    // Opens the About window with a right click on the maker area, then moves to an entry that is
    // a theory or is not, as asked.
    juce::Component& aboutContent (bool theory)
    {
        const auto maker = Access::maker (*editor).getBounds().getCentre();
        EXPECT_EQ (releaseMouseAt (*editor, maker, rightButton), editor);

        auto* about = Access::aboutWindow (*editor);
        EXPECT_NE (about, nullptr);
        auto& content = *about->getContentComponent();

        // Steps to the next entry of the wanted kind, so the theory's own line is drawn too.
        juce::TextButton* next = nullptr;

        for (auto* child : content.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "NEXT >")
                next = button;

        EXPECT_NE (next, nullptr);

        // Relies on the window opening at today's entry and each press moving on by one, so i is
        // the number of presses so far. If today's entry is the wrong kind and the next is right,
        // one press is made. The limit ends the search after a full round.
        for (int i = 0; next != nullptr && i < numSpaceFacts && getSpaceFact (wrapFactIndex (dayOfYearIndex() + i)).isTheory != theory; ++i)
            next->onClick();

        return content;
    }

    OrbivexAudioProcessor processor;
    // Declared after the processor it refers to, and before the editor pointer taken from it;
    // members are initialised in this order.
    HostWindow host { processor };
    OrbivexAudioProcessorEditor* editor = &host.get();
};

struct DrawingPart
{
    const char* name;
    // Brings the part into view and returns the component to paint, which must outlive the call.
    std::function<juce::Component&(TypefaceFixture&)> prepare;
    int faces;
};

const DrawingPart drawingParts[] {
    { "the editor, timing view", [] (TypefaceFixture& f) -> juce::Component& { return *f.editor; }, book | bold },
    { "the editor, note chart view",
      [] (TypefaceFixture& f) -> juce::Component& {
          // A click on the banner switches from the timing view to the note chart.
          releaseMouseAt (*f.editor, Access::areas (*f.editor).bannerArea.getCentre(), leftButton);
          EXPECT_EQ (Access::view (*f.editor), EditorView::noteChart);
          return *f.editor;
      },
      book | bold },
    { "the tempo read-out", [] (TypefaceFixture& f) -> juce::Component& { return Access::bpmValue (*f.editor); }, book },
    { "the status line", [] (TypefaceFixture& f) -> juce::Component& { return Access::status (*f.editor); }, book },
    { "the timing table and its header", [] (TypefaceFixture& f) -> juce::Component& { return Access::timingTable (*f.editor); }, book | bold },
    { "the note chart and its header", [] (TypefaceFixture& f) -> juce::Component& { return Access::noteChartTable (*f.editor); }, book | bold },
    { "the copy button", [] (TypefaceFixture& f) -> juce::Component& { return Access::copyButton (*f.editor); }, bold },
    { "the host tempo toggle", [] (TypefaceFixture& f) -> juce::Component& { return Access::useHostToggle (*f.editor); }, bold },
    { "a header hover note",
      [] (TypefaceFixture& f) -> juce::Component& {
          auto& region = Access::region (*f.editor, 3);
          region.onHover (region);
          EXPECT_TRUE (Access::bubble (*f.editor).isVisible());
          return Access::bubble (*f.editor);
      },
      bold },
    { "the manual tempo's text box", [] (TypefaceFixture& f) -> juce::Component& { return Access::manualSlider (*f.editor); }, book },
    { "the manual tempo's text box while typing",
      [] (TypefaceFixture& f) -> juce::Component& {
          // Turns the host tempo off and ticks the editor, so it has taken in the change before
          // the text box opens.
          setPlainValue (f.processor, ParameterIds::useHost, 0.0f);
          Access::tick (*f.editor);
          auto& slider = Access::manualSlider (*f.editor);
          slider.showTextBox();

          for (auto* child : slider.getChildren())
          {
              // JUCE's slider keeps its text box as a Label child, which tells whether editing has
              // really begun.
              if (auto* textBox = dynamic_cast<juce::Label*> (child))
              {
                  EXPECT_TRUE (textBox->isBeingEdited());
              }
          }

          return slider;
      },
      book },
    { "the About window", [] (TypefaceFixture& f) -> juce::Component& { return f.aboutContent (false); }, book | bold },
    { "the About window on a theory", [] (TypefaceFixture& f) -> juce::Component& { return f.aboutContent (true); }, book | bold },
};

TEST_P (TypefaceFixture, DrawsInTheEmbeddedFacesOnly)
{
    const auto& bookFace = EmbeddedTypefaces::getInstance()->getTypeface (false);
    const auto& boldFace = EmbeddedTypefaces::getInstance()->getTypeface (true);
    ASSERT_NE (bookFace, nullptr);
    ASSERT_NE (boldFace, nullptr);
    EXPECT_EQ (bookFace->getName(), "Orbivex Sans");
    EXPECT_EQ (bookFace->getStyle(), "Book");
    EXPECT_EQ (boldFace->getName(), "Orbivex Sans");
    EXPECT_EQ (boldFace->getStyle(), "Bold");

    const auto& part = drawingParts[GetParam()];
    auto& component = part.prepare (*this);
    // An empty component would paint nothing and give no fonts to judge.
    ASSERT_FALSE (component.getBounds().isEmpty());

    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    FontRecorder recorder (image);

    {
        juce::Graphics g (recorder);
        // Paints the children as well, so text drawn by nested components is recorded too.
        component.paintEntireComponent (g, false);
    }

    int seen = 0;

    for (const auto& font : recorder.fonts)
    {
        const auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);

        // Compares typeface pointers, not names, so an installed font of the same name would not
        // pass as the embedded one.
        if (typeface == bookFace)
            seen |= book;
        else if (typeface == boldFace)
            seen |= bold;
        else
            ADD_FAILURE() << "drawn in the system's " << typeface->getName() << " " << typeface->getStyle();
    }

    // The sets must match exactly: a part listed as bold that also uses Book fails, and so does
    // one that never uses a listed face.
    EXPECT_EQ (describe (seen), describe (part.faces));
}

// GoogleTest accepts only letters, digits and underscores here, and names must be unique. "the
// editor, timing view" becomes "the_editor_timing_view".
std::string partName (const ::testing::TestParamInfo<int>& param)
{
    return juce::String (drawingParts[param.param].name).replaceCharacters (" -", "__").retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_").toStdString();
}

// The parameter is an index into drawingParts, so a new entry there gets its own test without a
// change here.
INSTANTIATE_TEST_SUITE_P (DrawingParts, TypefaceFixture, ::testing::Range (0, static_cast<int> (std::size (drawingParts))), partName);
}
