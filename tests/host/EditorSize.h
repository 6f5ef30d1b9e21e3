#pragma once

#include "editor/EditorLayout.h"

#include <ostream>

// An editor's size as a host sees it, in the hosts' tests of the editors.
struct EditorSize
{
    int width, height;

    bool operator== (const EditorSize& other) const { return width == other.width && height == other.height; }
};

inline std::ostream& operator<< (std::ostream& os, const EditorSize& size) { return os << size.width << " x " << size.height; }

// The editor's own limits.
constexpr EditorSize minimumSize { EditorLayout::minimumWidth, EditorLayout::minimumHeight };
constexpr EditorSize maximumSize { EditorLayout::maximumWidth, EditorLayout::maximumHeight };
