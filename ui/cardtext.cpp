/*
 * Text helpers for cards: they break and shorten notes, mask secrets, pick address prefixes and
 * dialog options by category, and search a card's texts for a keyword. Each category set is a list
 * of indexes into kCategories and is matched by comparing names. SplitText and MaskSecret treat
 * text as UTF-8 only when the whole string is valid UTF-8, and otherwise work by bytes. Case
 * folding covers ASCII letters only, through a 256-entry table built at compile time.
 */
#include "ui/cardtext.h"

#include "cardstore/card.h"
#include "cardstore/categories.h"
#include "framework/textcodec.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kNoteExcerptLimit = 60;
// This caps the number of asterisks MaskSecret returns, however long the secret is.
constexpr size_t kMaxMask = 255;

// Category indexes of the table, for the sets below.
enum : int {
    kWwwPages = 0,
    kFtpServers = 1,
    kNewsgroups = 2,
    kEmailContacts = 3,
    kLoginAccounts = 5,
    kPasswordManager = 11,
};

// A category matches when its name equals the name at any listed index.
bool IsOneOf(std::string_view category, std::initializer_list<int> indexes) {
    return std::any_of(indexes.begin(), indexes.end(),
                       [category](int i) { return kCategories[static_cast<size_t>(i)].name == category; });
}

// UTF-8 continuation bytes have the bit form 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Upper case of the 26 letters, every other byte as it is.
constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    }
    return table;
}
constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

unsigned char Upper(char c) { return kUpper[static_cast<unsigned char>(c)]; }

}  // namespace

// This returns the index of the space nearest before the limit, searching no lower than index 1,
// or the limit itself if no space is found. For "abc def" with limit 5, positions 5 and 4 are not
// spaces, so the search returns 3.
int FindLineBreak(const std::string& text, int nLimit) {
    // A limit of zero or less, or text that already fits, is returned unchanged.
    if (nLimit <= 0 || text.size() <= static_cast<size_t>(nLimit)) {
        return nLimit;
    }
    const auto at = [&text](int i) { return text[static_cast<size_t>(i)]; };
    if (at(nLimit) == ' ') {
        return nLimit;
    }
    if (at(nLimit - 1) == ' ') {
        return nLimit - 1;
    }
    for (int i = nLimit - 2; i >= 1; --i) {
        if (at(i) == ' ') {
            return i;
        }
    }
    return nLimit;
}

void SplitText(const std::string& text, int nPosition, std::string& strFirst, std::string& strRest) {
    // A negative position is clamped to 0, and a position past the end is clamped to the size.
    size_t cut = std::min(static_cast<size_t>(std::max(nPosition, 0)), text.size());
    // In valid UTF-8, a cut that would land inside a character steps back to that character's lead
    // byte, so neither part holds a broken character.
    if (cut < text.size() && IsContinuationByte(text[cut]) && fw::IsValidUtf8(text)) {
        while (cut > 0 && IsContinuationByte(text[cut])) {
            --cut;
        }
    }
    strFirst = text.substr(0, cut);
    strRest = text.substr(cut);
}

// Notes of 60 bytes or fewer are returned whole. A longer note is cut at the break, so the space
// found there goes to the dropped rest, and then "..." is appended.
std::string NoteExcerpt(const std::string& note) {
    if (note.size() <= static_cast<size_t>(kNoteExcerptLimit)) {
        return note;
    }
    std::string first, rest;
    SplitText(note, FindLineBreak(note, kNoteExcerptLimit), first, rest);
    return first + "...";
}

std::string MaskSecret(const std::string& secret) {
    size_t n = secret.size();
    // Characters are counted by skipping continuation bytes, so a two-byte letter yields one
    // asterisk, not two.
    if (fw::IsValidUtf8(secret)) {
        n = static_cast<size_t>(std::count_if(secret.begin(), secret.end(),
                                              [](char c) { return !IsContinuationByte(c); }));
    }
    return std::string(std::min(n, kMaxMask), '*');
}

std::string_view AddressPrefix(std::string_view category) {
    if (IsOneOf(category, {kWwwPages, kPasswordManager})) {
        return "http://";
    }
    if (IsOneOf(category, {kFtpServers, kNewsgroups})) {
        return "ftp://";
    }
    if (IsOneOf(category, {kLoginAccounts})) {
        return "telnet://";
    }
    // Other categories get an empty prefix.
    return {};
}

bool OffersAttributesWhenAdding(std::string_view category) {
    return IsOneOf(category, {kWwwPages, kPasswordManager, kFtpServers, kNewsgroups});
}

bool OffersAttributesWhenEditing(std::string_view category) {
    return IsOneOf(category, {kWwwPages, kPasswordManager, kFtpServers, kNewsgroups, kEmailContacts});
}

// This set adds login accounts to those in the editing set.
bool ShowsEditUrlButton(std::string_view category) {
    return IsOneOf(category,
                   {kWwwPages, kFtpServers, kNewsgroups, kEmailContacts, kPasswordManager, kLoginAccounts});
}

bool IsBrowserCategory(std::string_view category) {
    return IsOneOf(category, {kWwwPages, kFtpServers, kNewsgroups, kEmailContacts, kPasswordManager});
}

// Only a to z change; every other byte, including UTF-8 bytes, stays as it is.
std::string UpperAscii(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(Upper(c));
    }
    return text;
}

bool ContainsKeyword(std::string_view text, std::string_view keyword, bool bIgnoreCase) {
    // A case-sensitive search is a plain find, and an empty keyword matches there too.
    if (!bIgnoreCase) {
        return text.find(keyword) != std::string_view::npos;
    }
    if (keyword.empty()) {
        return true;
    }
    // A keyword that is not upper case matches nothing, as every text is compared upper case.
    if (keyword.size() > text.size() || Upper(keyword[0]) != static_cast<unsigned char>(keyword[0])) {
        return false;
    }
    // Find searches every text of every card: the places where the keyword may start are found with
    // memchr, once for each case of its first byte, and only those are compared byte by byte.
    const char upper = keyword[0];
    const char lower = upper >= 'A' && upper <= 'Z' ? static_cast<char>(upper - 'A' + 'a') : upper;
    // pEnd is one past the last start where the keyword still fits: text of 10 and keyword of 3
    // give starts 0 to 7 and pEnd at 8.
    const char* const pEnd = text.data() + (text.size() - keyword.size() + 1);
    // This returns pEnd when the byte does not occur before it, which ends the loop.
    const auto next = [pEnd](const char* p, char c) {
        const void* pFound = p < pEnd ? std::memchr(p, c, static_cast<size_t>(pEnd - p)) : nullptr;
        return pFound ? static_cast<const char*>(pFound) : pEnd;
    };
    const char* pUpper = next(text.data(), upper);
    // A first byte that is not a letter has a single case, so only one scan runs.
    const char* pLower = lower == upper ? pEnd : next(text.data(), lower);
    // The earlier of the two candidate starts is tried first.
    for (const char* p = std::min(pUpper, pLower); p != pEnd; p = std::min(pUpper, pLower)) {
        // Comparison starts at 1 because the first byte already matched in one of its cases.
        size_t k = 1;
        while (k < keyword.size() && Upper(p[k]) == static_cast<unsigned char>(keyword[k])) {
            ++k;
        }
        if (k == keyword.size()) {
            return true;
        }
        // Only the scan that produced p moves past it, so each candidate start is tried once.
        if (p == pUpper) {
            pUpper = next(p + 1, upper);
        }
        if (p == pLower) {
            pLower = next(p + 1, lower);
        }
    }
    return false;
}

// Fields 1 to 4 and the note are searched, stopping at the first hit; the category is not
// searched.
bool CardContainsKeyword(const CCard& card, std::string_view keyword, bool bIgnoreCase) {
    return ContainsKeyword(card.GetField1(), keyword, bIgnoreCase) ||
           ContainsKeyword(card.GetField2(), keyword, bIgnoreCase) ||
           ContainsKeyword(card.GetField3(), keyword, bIgnoreCase) ||
           ContainsKeyword(card.GetField4(), keyword, bIgnoreCase) ||
           ContainsKeyword(card.GetNote(), keyword, bIgnoreCase);
}
