/*
 * Reduces a typed code to one UTF-8 spelling, so that codes can be compared as plain strings. The
 * text becomes UTF-16, passes through ICU's NFKC case folding, upper-casing and NFC in that order,
 * is trimmed and goes back to UTF-8. Each conversion runs twice, first to learn the length and
 * then to fill a buffer of that size.
 */
#include "sdk/GiftCodes.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <vector>

namespace OstrelSDK {

namespace {

using Units = std::vector<UChar>;

std::optional<Units> FromUtf8(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    // Measuring without a buffer reports an overflow even for good input, so that status is
    // expected here; invalid UTF-8 gives a different error and ends the call.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return std::nullopt;
    }
    // The extra unit leaves room for the terminating NUL that ICU writes; the resize below takes
    // it off again.
    Units out(static_cast<size_t>(length) + 1);
    // ICU functions do nothing when the status already holds an error, so the overflow left by
    // measuring must be cleared first.
    status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string ToUtf8(const Units& units) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, units.data(), static_cast<int32_t>(units.size()), &status);
    std::string out(static_cast<size_t>(length) + 1, '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, units.data(),
                static_cast<int32_t>(units.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
    return out;
}

// Runs one of ICU's "preflight, then fill" calls over `in`.
template <class Call>
Units Transform(const Units& in, Call call) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = call(nullptr, 0, in, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return {};
    }
    Units out(static_cast<size_t>(length) + 1);
    status = U_ZERO_ERROR;
    const int32_t written = call(out.data(), static_cast<int32_t>(out.size()), in, &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(written) : 0);
    return out;
}

}  // namespace

std::optional<std::string> GiftCodes::Fold(std::string_view code) {
    std::optional<Units> text = FromUtf8(code);
    if (!text) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* casefold = unorm2_getNFKCCasefoldInstance(&status);
    const UNormalizer2* compose = unorm2_getNFCInstance(&status);
    // One check covers both getters, since the second does nothing after a failure of the first.
    // The instances are ICU's own singletons and must not be closed.
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    Units folded = Transform(*text, [casefold](UChar* out, int32_t size, const Units& in, UErrorCode* s) {
        return unorm2_normalize(casefold, in.data(), static_cast<int32_t>(in.size()), out, size, s);
    });
    Units upper = Transform(folded, [](UChar* out, int32_t size, const Units& in, UErrorCode* s) {
        // The root locale: a code means the same to every player, whatever their language.
        return u_strToUpper(out, size, in.data(), static_cast<int32_t>(in.size()), "", s);
    });
    // Upper-casing can take a composed letter apart: U+0390 becomes U+0399 U+0308 U+0301, which
    // this step joins to U+03AA U+0301.
    Units composed = Transform(upper, [compose](UChar* out, int32_t size, const Units& in, UErrorCode* s) {
        return unorm2_normalize(compose, in.data(), static_cast<int32_t>(in.size()), out, size, s);
    });
    // Surrounding white space of any script goes (NFKC has made most of it a plain space).
    size_t begin = 0;
    size_t end = composed.size();
    // Testing single UTF-16 units is enough, because all Unicode white space lies below U+10000. A
    // code of nothing but spaces ends with begin equal to end and gives an empty text, not
    // nullopt.
    while (begin < end && u_isUWhiteSpace(composed[begin])) {
        ++begin;
    }
    while (end > begin && u_isUWhiteSpace(composed[end - 1])) {
        --end;
    }
    return ToUtf8(Units(composed.begin() + static_cast<std::ptrdiff_t>(begin),
                        composed.begin() + static_cast<std::ptrdiff_t>(end)));
}

}  // namespace OstrelSDK
