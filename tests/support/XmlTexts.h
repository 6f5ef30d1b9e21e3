/*
 * Builds XML text for tests: nested (2) gives "<a><a></a></a>", and zero or fewer levels give an
 * empty string.
 */
#pragma once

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
