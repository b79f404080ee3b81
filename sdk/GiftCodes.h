#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace OstrelSDK {

// How a gift code is written down: the admin tool stores it in this form, the server looks it
// up in it and the game sends it so, so a code matches whatever case or width it is typed in.
struct GiftCodes {
    // The code's one form: compatibility-normalised (full-width letters are the plain ones),
    // case-folded by Unicode's full folding, then upper-cased (so ASCII codes stay as they were
    // always stored: "Sweet" is "SWEET", "ß" is "SS", "ς" and "σ" are "Σ", and dotless "ı" is "I"
    // while dotted "İ" stays itself), composed, with Unicode white space around it removed.
    // Empty when `code` is not UTF-8.
    static std::optional<std::string> Fold(std::string_view code);
};

}  // namespace OstrelSDK
