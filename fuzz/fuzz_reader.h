// SPDX-License-Identifier: MIT
// fuzz_reader: running one reader over one fuzz input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/exceptions.h"
#include "base/streams.h"

// Runs one reader over one fuzz input. Refusing the input with our own exception is a correct
// outcome; anything else (another exception, a crash, a sanitizer report) is a finding.
template <typename Read>
int FuzzReader(const std::uint8_t* data, std::size_t size, Read read) {
    // An exact-size heap copy, so that AddressSanitizer sees a read past the input's end.
    vistrel::TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    try {
        read(stream);
    } catch (const vistrel::Exception&) {}
    return 0;
}
