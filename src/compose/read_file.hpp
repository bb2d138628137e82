#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace miaoyu::compose {

// No picture a board can hold comes from a larger file. The largest picture
// has 2^28 pixels (kMaxPixels); at 4 bytes a pixel, as in an uncompressed
// 32-bit BMP, the format with the most bytes per pixel that is in common
// use, that is 1 GiB, and a mebibyte more is room for what comes with the
// pixels: the 54 to 138 bytes of a BMP's headers, a palette of up to 1 KiB,
// an embedded colour profile, a PNG's row filters and chunk framing. A
// larger file (a disk image, a video) is turned down without being read, so
// choosing one never takes memory it cannot have.
inline constexpr std::uint64_t kMaxPictureFileBytes = (std::uint64_t{1} << 30) + (std::uint64_t{1} << 20);

// The whole content of a file. Empty for an empty path, a folder, a missing or
// unreadable file, one larger than kMaxPictureFileBytes (not read at all), one
// another program holds an exclusive lock on (we take a shared one, so no
// cooperating writer changes it under us), a read error, and a lack of memory;
// when the file shrinks while being read, the bytes that arrived.
std::string read_file(const std::string& native_path);

// read_file, except that it stops with the empty bytes as soon as the file's
// first `first_count` bytes (all of a shorter file) fail `starts_well`, so a
// large file that is plainly not what the caller wants is never read whole.
std::string read_file_if_start(const std::string& native_path, std::size_t first_count,
                               bool (*starts_well)(std::string_view first_bytes));

}  // namespace miaoyu::compose
