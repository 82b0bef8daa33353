// files: reading a whole file and writing one all or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

// Reads a whole file; EFileError names the file and the reason when it cannot.
std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName);

// Writes all or nothing: the bytes go to a temporary file beside the target, which replaces the
// target only once complete and flushed. On failure the temporary file is removed, any earlier
// file stays as it was, and EFileError names the file and the reason.
void WriteFileAtomically(const std::string& fileName, const void* data, std::size_t size);

}  // namespace vistrel
