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
// target only once complete and flushed. The temporary file has no name until then where the file
// system allows (O_TMPFILE), so that a killed process leaves nothing behind. A symbolic link is
// followed and the file it points to replaced; an existing file the user may not write is refused.
// On failure any earlier file stays as it was and EFileError names the file and the reason.
void WriteFileAtomically(const std::string& fileName, const void* data, std::size_t size);

}  // namespace vistrel
