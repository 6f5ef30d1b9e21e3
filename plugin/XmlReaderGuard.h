#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace orbivex
{
// True for text from outside (a saved state, a settings file) that the framework's XML reader
// handles safely; false for any of these, none of which this plug-in or the framework writes:
// - broken or overlong UTF-8: the reader steps over a lead byte's continuation bytes without
//   looking, and cuts names in the middle of an overlong character;
// - "<?" anywhere but in the declaration at the start: a processing instruction inside an
//   element, followed by text, makes the reader loop for ever;
// - an entity other than the predefined ones: the reader takes it as its own name, and parses one
//   that starts with '<' again as markup, past the end of its copy.
// Text that ends inside an entity still makes the reader step one character past its end; a
// caller must pad it with white space, or refuse it too.
bool isSafeForXmlReader (std::string_view text);

// True when the last '&' has no ';' after it.
bool endsInsideEntity (std::string_view text);

// For text the framework parses as it is, without the padding: safe, and not cut inside an entity.
bool frameworkCanReadXmlText (std::string_view text);

// True unless the file holds text that the framework's XML reader would hang on or read past the
// end of; a missing, empty or unreadable file passes, since the framework copes with those.
// Checked before the framework opens a settings file of ours or its own.
bool frameworkCanReadSettings (const juce::File& file);
}
