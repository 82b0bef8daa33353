// SPDX-License-Identifier: MIT
// text_table: the translations as a table, made by the build from the translation files.
#pragma once

#include <span>

namespace vistrel {

// nullptr where a language has no finished translation.
struct TTableEntry {
    const char* Context;
    const char* Source;
    const char* English;
    const char* Russian;
};

// Sorted by context, then source.
extern const std::span<const TTableEntry> TextTableEntries;

}  // namespace vistrel
