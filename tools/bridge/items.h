#pragma once
// The verbs' argument texts as the bridge reads and writes them: comma-separated fields, quoted texts
// with backslash-escaped quotes, numbers in decimal, single numbers as little-endian binary replies.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bridge {

// Splits an item into its fields; a missing field (empty, "" or past the end) is nullopt. Quoted fields
// come back without their quotes and with the backslash before an inner quote removed.
std::vector<std::optional<std::string>> ParseItem(const std::string& item);

std::string QuoteText(const std::string& text);           // "QCS"
uint32_t FieldToNumber(const std::optional<std::string>& field); // "DW", 0 when missing
std::string NumberReply(uint32_t value);                  // a single "DW" reply: 4 bytes, little-endian

// The address with any user:password@ after its scheme:// removed; other addresses unchanged.
std::string StripUserInfo(const std::string& address);

} // namespace bridge
