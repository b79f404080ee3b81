#include "engine/Translation.h"

#include <libintl.h>

#include <atomic>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <mutex>

#include "engine/Log.h"
#include "engine/Paths.h"

// gettext's documented way to make a change of LANGUAGE known to the catalogues' cache.
extern "C" int _nl_msg_cat_cntr;

namespace Lumo {

namespace {
// Read by the host's threads as they word its screens; changed on the main thread.
std::atomic<Language> gCurrent = Language::English;
std::filesystem::path gLocaleDir;
std::string gDesktopLanguage;  // LANGUAGE as the desktop gave it, before the game sets its own
std::once_flag gReady;

std::filesystem::path DefaultLocaleDir() {
    std::error_code error;
    const std::filesystem::path share = Paths::InstalledSharePath();
    const std::filesystem::path installed = share / "locale";
    if (!share.empty() && std::filesystem::exists(installed / "de" / "LC_MESSAGES" / "fondant.mo", error)) {
        return installed;
    }
#ifdef FONDANT_LOCALE_DIR
    return FONDANT_LOCALE_DIR;
#else
    return std::filesystem::current_path() / "locale";
#endif
}

// gettext picks a catalogue by LANGUAGE only while the messages locale is not plain "C"; C.UTF-8
// comes with every Debian system, so no generated de_DE or es_ES locale is needed. Only the
// messages category changes: numbers in files and JSON keep the C locale's reading.
void Prepare() {
    std::call_once(gReady, [] {
        if (const char* language = std::getenv("LANGUAGE")) {
            gDesktopLanguage = language;
        }
        if (!std::setlocale(LC_MESSAGES, "C.UTF-8") && !std::setlocale(LC_MESSAGES, "C.utf8")) {
            Log::Warning("No C.UTF-8 locale: texts stay English");
        }
        if (gLocaleDir.empty()) {
            gLocaleDir = DefaultLocaleDir();
        }
        bindtextdomain(Translation::Domain, gLocaleDir.c_str());
        bind_textdomain_codeset(Translation::Domain, "UTF-8");
        // Made here, before any thread of the game exists: a later change then only swaps the
        // value of a variable that is already there, and the environment never moves.
        setenv("LANGUAGE", Translation::Code(gCurrent.load()), 1);
    });
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

const char* Translation::Text(const char* english) {
    // gettext answers "" with the catalogue's header.
    if (gCurrent == Language::English || !english || !*english) {
        return english;
    }
    return dgettext(Domain, english);
}

const char* Translation::Plural(const char* one, const char* many, std::int64_t count) {
    const std::uint64_t magnitude =
        count < 0 ? ~static_cast<std::uint64_t>(count) + 1 : static_cast<std::uint64_t>(count);
    if (gCurrent == Language::English) {
        return magnitude == 1 ? one : many;
    }
    // The plural rules of our languages only tell one from the rest, so a huge count may be cut.
    const unsigned long n = magnitude > 1000000000UL ? 1000000000UL + magnitude % 10 : magnitude;
    return dngettext(Domain, one, many, n);
}

std::string Translation::Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            pattern[i + 1] <= '9') {
            const size_t index = static_cast<size_t>(pattern[i + 1] - '0');
            if (index < args.size()) {
                out += *(args.begin() + index);
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

Language Translation::Current() {
    return gCurrent;
}

void Translation::Use(Language language) {
    Prepare();
    if (language == gCurrent) {
        return;
    }
    gCurrent = language;
    setenv("LANGUAGE", Code(language), 1);
    ++_nl_msg_cat_cntr;
}

std::optional<Language> Translation::FromTag(std::string_view tag) {
    const std::string lower = Lower(tag.substr(0, tag.find_first_of(".@")));
    const std::string_view code = std::string_view(lower).substr(0, lower.find_first_of("_-"));
    if (code == "en") {
        return Language::English;
    }
    if (code == "de") {
        return Language::German;
    }
    if (code == "es") {
        return Language::Spanish;
    }
    return std::nullopt;
}

Language Translation::FromEnvironment() {
    Prepare();
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string_view(value ? value : "");
    };
    return FromVariables(gDesktopLanguage, variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG"));
}

Language Translation::FromVariables(std::string_view languageList, std::string_view lcAll,
                                    std::string_view lcMessages, std::string_view lang) {
    while (!languageList.empty()) {
        const size_t colon = languageList.find(':');
        if (auto language = FromTag(languageList.substr(0, colon))) {
            return *language;
        }
        languageList = colon == std::string_view::npos ? std::string_view() : languageList.substr(colon + 1);
    }
    // Only the first that is set counts: LC_ALL=fr_FR means French (English here), whatever LANG says.
    for (std::string_view value : {lcAll, lcMessages, lang}) {
        if (!value.empty()) {
            return FromTag(value).value_or(Language::English);
        }
    }
    return Language::English;
}

const char* Translation::Code(Language language) {
    switch (language) {
        case Language::German:
            return "de";
        case Language::Spanish:
            return "es";
        case Language::English:
            break;
    }
    return "en";
}

const char* Translation::Name(Language language) {
    switch (language) {
        case Language::German:
            return "Deutsch";
        case Language::Spanish:
            return "Español";
        case Language::English:
            break;
    }
    return "English";
}

std::filesystem::path Translation::LocaleDir() {
    Prepare();
    return gLocaleDir;
}

void Translation::SetLocaleDir(const std::filesystem::path& dir) {
    gLocaleDir = dir;
    if (!dir.empty()) {
        bindtextdomain(Domain, dir.c_str());
    }
}

}  // namespace Lumo
