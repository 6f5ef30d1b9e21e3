#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// What the framework's XML reader is safe with: texts from outside (saved states, settings files)
// are checked against these rules before the framework reads them. Each rule predicts the
// framework, so each names the versions it was checked against; the suite checks them on both.
// Deeper than anything this plug-in or the framework writes (a settings value holding the audio
// set-up is four levels down), and shallow enough that the framework's recursive reader never
// runs out of stack.
// Checked against JUCE 7.0.5 and 8.0.6.
constexpr int maximumXmlDepth = 32;

// Far above any state or settings file written here (a few hundred bytes), and small enough that
// the framework's reader, which pools every name it meets, is done at once.
// Checked against JUCE 7.0.5 and 8.0.6.
constexpr size_t maximumXmlBytes = 64 * 1024;

// True for text from outside (a saved state, a settings file) that the framework's XML reader
// handles safely; false for any of these, none of which this plug-in or the framework writes:
// - broken or overlong UTF-8: the reader steps over a lead byte's continuation bytes without
//   looking, and cuts names in the middle of an overlong character (JUCE 8.0.6's own UTF-8 check
//   passes a lead byte without its continuation);
// - "<?" anywhere but in the declaration at the start: a processing instruction inside an
//   element, followed by text, makes the reader loop for ever;
// - an entity other than the predefined ones: the reader takes it as its own name, and parses one
//   that starts with '<' again as markup, past the end of its copy.
// Text that ends inside an entity still makes the reader step one character past its end; a
// caller must pad it with white space, or refuse it too.
// Checked against JUCE 7.0.5 and 8.0.6.
bool isSafeForXmlReader (std::string_view text);

// True when the last '&' has no ';' after it.
bool endsInsideEntity (std::string_view text);

// For text the framework parses as it is, without the padding: safe, and not cut inside an entity.
bool frameworkCanReadXmlText (std::string_view text);

// What the framework's reader would make of a text, judged without running it.
enum class XmlShape
{
    noElement, // nothing but white space, comments and processing instructions before other text
    wellFormed, // one element, complete, at most maximumDepth deep, in the plain form writers use
    damaged, // anything else, including every form on which the reader's idea of the nesting
    // could differ from the text's: the reader is then never given it
};

// Checks the text up to the end of its first element (the reader stops there too) with an explicit
// stack, so no nesting can exhaust the stack here either.
// Checked against JUCE 7.0.5 and 8.0.6.
XmlShape xmlShapeOf (std::string_view text, int maximumDepth = maximumXmlDepth);

// True for a text the framework may parse whenever it likes: the framework's property files parse
// every value again when they save, and the standalone parses its audio set-up.
// Checked against JUCE 7.0.5 and 8.0.6.
bool frameworkCanParseValue (std::string_view value);
