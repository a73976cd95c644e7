/*
 * Reads and writes the item texts passed between the bridge and its callers. It splits an item
 * into optional comma-separated fields, quotes texts with backslash-escaped inner quotes, reads
 * decimal numbers and packs a number as a 4-byte little-endian reply. It also removes user
 * information from an address before it is shown.
 */
#include "tools/bridge/items.h"

#include <cstdlib>

namespace bridge {

std::vector<std::optional<std::string>> ParseItem(const std::string& item) {
    std::vector<std::optional<std::string>> fields;
    size_t i = 0;
    const size_t n = item.size();
    while (true) {
        std::string field;
        // A quoted field runs to the next quote that is not preceded by a backslash. A backslash
        // counts as an escape only before a quote, so \x stays two characters. Anything between
        // the closing quote and the next comma is skipped, e.g. "a\"b"zz,5 gives a"b and 5.
        if (i < n && item[i] == '"') {
            ++i;
            while (i < n && item[i] != '"') {
                if (item[i] == '\\' && i + 1 < n && item[i + 1] == '"') {
                    ++i;
                }
                field += item[i++];
            }
            while (i < n && item[i] != ',') {
                ++i;
            }
        } else {
            while (i < n && item[i] != ',') {
                field += item[i++];
            }
        }
        // An empty unquoted field and "" both become nullopt. The loop body runs at least once, so
        // an empty item still gives one field, nullopt.
        fields.push_back(field.empty() ? std::nullopt : std::optional<std::string>(field));
        if (i >= n) {
            break;
        }
        // A trailing comma loops once more and adds a last nullopt, e.g. "x," gives {x, nullopt}.
        ++i; // past the comma
    }
    return fields;
}

std::string QuoteText(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

uint32_t FieldToNumber(const std::optional<std::string>& field) {
    if (!field) {
        return 0;
    }
    // Reading stops at the first non-digit, so "12ab" gives 12 and "ab" gives 0.
    return static_cast<uint32_t>(std::strtoul(field->c_str(), nullptr, 10));
}

std::string NumberReply(uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        // Byte i holds bits 8i to 8i+7, e.g. 0x01020304 becomes the bytes 04 03 02 01.
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

std::string StripUserInfo(const std::string& address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos) {
        return address;
    }
    const size_t hostStart = scheme + 3;
    const size_t authorityEnd = address.find_first_of("/?#", hostStart);
    const size_t at = address.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd - 1);
    // An @ found before the :// belongs to no authority, so the address is returned unchanged.
    if (at == std::string::npos || at < hostStart) {
        return address;
    }
    return address.substr(0, hostStart) + address.substr(at + 1);
}

} // namespace bridge
