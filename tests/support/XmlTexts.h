#pragma once

#include <juce_core/juce_core.h>

#include <string>

constexpr const char* declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// levels elements, each inside the one before.
inline std::string nested (int levels, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += open;

    for (int i = 0; i < levels; ++i)
        text += close;

    return text;
}

// Elements only: the reader keeps text as child elements too, but reads it without going deeper.
inline int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;

    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, depthOf (*child));

    return deepest + 1;
}
