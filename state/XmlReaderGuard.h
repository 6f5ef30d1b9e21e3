#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// Which XML texts from outside (saved states, settings files) count as this plug-in's own, and
// which as damaged. The faults of the framework's reader these rules once predicted are fixed in its
// copy; two kinds of text the rules refuse still lead it astray, broken UTF-8 (a loop) and a
// document type (its entity expansion), so these rules must run before it reads either.
// Deeper than anything this plug-in or the framework writes (a settings value holding the audio
// set-up is four levels down): a text nested deeper is not one of ours.
constexpr int maximumXmlDepth = 32;

// Far above any state or settings file written here (a few hundred bytes): a larger text is not
// one of ours either.
constexpr size_t maximumXmlBytes = 64 * 1024;

// True for UTF-8 in its one canonical form, without encoded surrogates, as every text written here
// is: broken or overlong forms are damage, and a surrogate would be saved again as a character
// reference no reader may take, so a state holding one would not restore from its own next save.
bool isCanonicalUtf8 (std::string_view text);

// What a text holds, judged by the plain form of XML writers produce.
enum class XmlShape
{
    noElement, // nothing but white space, comments and processing instructions before other text
    wellFormed, // one element, complete, at most maximumDepth deep, in the plain form writers use
    damaged, // anything else, including every form the reader bends the rules for (a space after
    // '<', an unquoted attribute, a close tag naming another element, an entity no document of
    // ours holds, an instruction inside an element)
};

// Checks the text up to the end of its first element (the reader stops there too) with an explicit
// stack, so no nesting can exhaust the stack here.
XmlShape xmlShapeOf (std::string_view text, int maximumDepth = maximumXmlDepth);

// True for a settings value the plug-in takes: canonical UTF-8 and either no markup or markup in
// the plain form, two levels shallower than a file (the framework's property files parse every
// value again when they save, and keep one that parses as an element inside the file's two).
bool isPlainValue (std::string_view value);
