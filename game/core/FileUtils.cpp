/*
 * Reads whole resources and files into strings and replaces files on disk, reporting failures as
 * IoError with the path at the front of the message.
 */
#include "core/FileUtils.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/FileIo.h"
#include "engine/FileSystemCalls.h"
#include "engine/Resources.h"

namespace Fondant::Core {

std::string FileUtils::ReadResourceText(std::string_view path) {
    auto text = Lumo::Resources::LoadText(path);
    if (!text) {
        throw IoError(std::string(path) + ": resource not found");
    }
    return std::move(*text);
}

std::string FileUtils::ReadTextFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload returns false where the other would throw a filesystem_error, so a
    // missing path, a folder and a failed lookup all end in the same IoError.
    if (!std::filesystem::is_regular_file(file, ec)) {
        throw IoError(file.string() + ": file not found");
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A failed open leaves its failure bit on `in`. An empty file sets that bit on `text` instead,
    // so it passes this check and yields an empty string.
    if (!in && !in.eof()) {
        throw IoError(file.string() + ": cannot be read");
    }
    return text.str();
}

void FileUtils::WriteTextFile(const std::filesystem::path& file, const std::string& text) {
    // Level and configuration files are meant to be shared, so they follow the umask.
    if (const auto failure = Lumo::ReplaceFile(Lumo::FileSystemCalls::System(), file, text,
                                               Lumo::FileAccess::Shared)) {
        // When `replaced` is set, the new text already stands under the file's name, so a caller
        // catching this error cannot assume the old contents survived.
        throw IoError(failure->replaced ? file.string() + ": written, but not known to be on the disk ("
                                              + failure->Message() + ")"
                                        : file.string() + ": cannot be written (" + failure->Message() + ")");
    }
}

}  // namespace Fondant::Core
