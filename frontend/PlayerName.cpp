/*
 * Turns typed or stored text into a name fit for one line of a label. Clean decodes the bytes to
 * code points, filters, trims and cuts those, and encodes the rest again, so a cut cannot split a
 * character. Stored passes the saved name through Clean on each read, and DisplayOr builds on
 * Stored.
 */
#include "frontend/PlayerName.h"

#include <cstdint>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "race/PlayerData.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8, turning each malformed sequence (bad lead byte, missing continuation,
// overlong form, surrogate, beyond U+10FFFF) into one replacement character.
std::vector<char32_t> Decode(const std::string& s) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // min is the smallest value that needs this many bytes. C0 80 decodes to 0, which is
            // below 0x80, and so is refused as overlong.
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // k counts the bytes used, the lead byte included, so i moves on even when the first
        // continuation is bad. E2 82 41 stops at k = 2: one replacement, then 41 is read as a
        // letter.
        int k = 1;
        for (; k < len && i + k < s.size(); ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) break;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            i += static_cast<size_t>(k);  // resume at the byte that broke the sequence
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Expects a code point that Decode let through; surrogates and values beyond the range are not
// checked here. 0xE9 gives C3 A9.
void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// C0 and C1 controls, DEL, and the Unicode line and paragraph separators: none of them can be
// drawn on one line of a label.
bool IsControlOrBreak(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

// Covers no-break and zero-width characters too, so a name made of nothing else trims to empty and
// counts as not chosen.
bool IsSpace(char32_t cp) {
    return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

}  // namespace

std::string PlayerName::Clean(const std::string& typed) {
    std::vector<char32_t> kept;
    for (char32_t cp : Decode(typed))
        if (!IsControlOrBreak(cp)) kept.push_back(cp);
    // Trimming comes after the controls are gone and before the cut, so neither a leading tab nor
    // leading spaces use up the character limit. Spaces inside the name stay.
    size_t begin = 0, end = kept.size();
    while (begin < end && IsSpace(kept[begin])) ++begin;
    while (end > begin && IsSpace(kept[end - 1])) --end;
    if (end - begin > static_cast<size_t>(kMaxCharacters)) end = begin + kMaxCharacters;
    while (end > begin && IsSpace(kept[end - 1])) --end;  // a cut can leave a space at the end
    std::string out;
    for (size_t i = begin; i < end; ++i) Encode(kept[i], out);
    return out;
}

std::string PlayerName::Stored() {
    return Clean(tw::PlayerPrefs::GetString(PrefKeys::Username, ""));
}

std::string PlayerName::DisplayOr(const std::string& fallback) {
    std::string name = Stored();
    return name.empty() ? fallback : name;
}

// Counts the bytes that are not continuations (10xxxxxx), so E2 82 AC adds one.
int PlayerName::Length(const std::string& utf8) {
    int n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}
