#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace Lumo {

// The languages the game ships. English is the source: its texts are the catalogues' msgids.
enum class Language { English, German, Spanish };

// The one lookup for every text a player reads, through the C library's gettext and the
// catalogues compiled from po/ ("fondant.mo" under share/locale). Use() runs on the main thread;
// the lookups may run on any.
class Translation {
public:
    static constexpr const char* Domain = "fondant";

    // The text in the current language; `english` itself when the catalogue has none.
    static const char* Text(const char* english);
    // The singular or the plural form for `count` in the current language.
    static const char* Plural(const char* one, const char* many, std::int64_t count);
    // `pattern` with each "{0}", "{1}"... replaced by that argument; anything else stays.
    static std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);

    static Language Current();
    // Switches every later lookup to `language`.
    static void Use(Language language);
    // The language of a locale or language name ("de_DE.UTF-8", "es", "en_GB@euro"); none for
    // one the game does not ship, or for "C" and "POSIX".
    static std::optional<Language> FromTag(std::string_view tag);
    // The desktop's language in gettext's order: the first shipped entry of LANGUAGE's list,
    // else the first set of LC_ALL, LC_MESSAGES and LANG; English when none names one we ship.
    static Language FromEnvironment();
    // The same rule on given values (LANGUAGE's list, LC_ALL, LC_MESSAGES, LANG; empty for unset).
    static Language FromVariables(std::string_view languageList, std::string_view lcAll,
                                  std::string_view lcMessages, std::string_view lang);
    // The two-letter code used for the catalogue's folder and for the settings value.
    static const char* Code(Language language);
    // The language's own name, as the settings show it: "English", "Deutsch", "Español".
    static const char* Name(Language language);

    // Where the compiled catalogues are: share/locale beside the bin folder of an installed
    // game, else the build tree's. Tests may point it elsewhere.
    static std::filesystem::path LocaleDir();
    static void SetLocaleDir(const std::filesystem::path& dir);
};

}  // namespace Lumo

// Markers that xgettext reads (see po/README): _ looks a text up now, N_ only marks one kept in a
// table and looked up where it is shown, _n picks the plural form.
#define _(english) ::Lumo::Translation::Text(english)
#define N_(english) english
#define _n(one, many, count) ::Lumo::Translation::Plural(one, many, count)
