#include "core/FileUtils.h"

#include <fstream>
#include <sstream>
#include <system_error>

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
    if (!std::filesystem::is_regular_file(file, ec)) {
        throw IoError(file.string() + ": file not found");
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        throw IoError(file.string() + ": cannot be read");
    }
    return text.str();
}

void FileUtils::WriteTextFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw IoError(file.string() + ": cannot be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        throw IoError(file.string() + ": cannot be replaced");
    }
}

}  // namespace Fondant::Core
