#pragma once
// The console program's sector-addressed disc reads, served from the extracted
// files of the content store.

#include <cstdint>
#include <string>
#include <string_view>

namespace OV::Content {

// Copies count bytes of consecutive 2,048-byte sectors starting at first into
// destination; a file's last sector reads as zeros past its bytes, and a request
// may run on into the file that follows. 1 on success, 0 on failure.
int32_t ReadDiscSectors(int32_t first, uint32_t count, void* destination);

// Why the last read that failed on an extracted file failed ("cannot read <file>:
// <cause>"), cleared by taking it; empty when none did since.
std::string TakeDiscReadFailure();

// Logs one served read: at info for the first read of a file, at debug afterwards.
void LogDiscRead(std::string_view path, uint32_t sector, uint32_t bytes, std::string_view form, bool firstRead);

// Frees the set of files read so far (at process exit, and between tests).
void DestroyReadFileSet();

}  // namespace OV::Content
