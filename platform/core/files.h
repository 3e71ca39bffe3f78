#pragma once
// Reading the files the program is handed (level texts, input scripts, records, resources,
// images): every reader goes through readWholeFile, so each refuses what is not a plain file and
// reports a read that fails, with the same words. writeWholeFile is its counterpart for files the
// program makes (screenshots), checked to the last byte.
//
//   std::string error;
//   auto text = readWholeFile(path, &error, 1u << 20);   // nothing, and a message, on failure
//   if (!text) return fail(error);      // "cannot read x.txt: it is a directory, not a file"
//   stripByteOrderMark(*text);
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t defaultReadLimit = std::size_t{64} << 20;

// The bytes of a regular file, or nothing with `*error` set to a message that starts with
// "cannot read <file>: ". Directories, devices, FIFOs and sockets are refused without waiting on
// them (a FIFO with no writer never blocks), and so is a file larger than `maxBytes` (the
// message names the limit). A read that fails part way is an error, never a short text.
std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::string* error = nullptr,
                                         std::size_t maxBytes = defaultReadLimit);

// Writes `bytes` as the whole of `file` (made or emptied first). False, with `*error` set to
// "cannot write <file>: ...", when the file cannot be made or any write or the close fails (a
// full disk, /dev/full): a file that says it was written was written whole.
bool writeWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

// Removes a leading UTF-8 byte-order mark, which some editors write.
void stripByteOrderMark(std::string& text);

// "1 MB", "64 KB" or "1500 bytes", for messages about limits.
std::string byteSizeText(std::size_t bytes);

// Outside text fit for a message: printable ASCII kept, any other byte shown as '?', and cut
// after `maxChars` characters with "...", so a binary file cannot fill or garble the console.
std::string printable(std::string_view text, std::size_t maxChars = 40);

}  // namespace platform
