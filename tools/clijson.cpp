/*
 * Converts a card store to and from JSON of the form {"cards": [...]}. On export, CJsonCardWriter
 * streams the cards to a sink in chunks. A text that is not valid UTF-8 is written as its
 * Windows-1252 decoding, and its key is listed under "windows1252" so that import can restore the
 * original bytes. On import, nlohmann's SAX parser runs over a string, or over a descriptor a
 * buffer at a time through CDescriptorText and CDescriptorIterator. CCardsReader checks each
 * member as it arrives and builds the cards, and Finish adds them to the store only once the whole
 * text has passed, so a refused import leaves the store unchanged.
 */
#include "tools/clijson.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "cardstore/card.h"
#include "cardstore/cardarray.h"
#include "cardstore/cardstore.h"
#include "cardstore/categories.h"

namespace {

// The writer hands its buffer to the sink once the buffer reaches this size. A single card may
// push it past that, hence the extra space reserved in the constructor.
constexpr size_t kChunk = 64 * 1024;

// Windows-1252 bytes 0x80..0x9F; the rest of the code page is Latin-1. The five undefined bytes keep
// their own number.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Encodes by range: 1 byte below U+0080, 2 below U+0800, 3 below U+10000, and 4 otherwise. For
// example, U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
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

// Length of the valid UTF-8 sequence at `pos` and its code point, or 0 when it is not one.
size_t DecodeUtf8At(std::string_view s, size_t pos, char32_t& cp) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    const uint8_t b0 = byte(pos);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len = 0;
    uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // Lead bytes C0 and C1, F5 to FF, and bare continuation bytes 80 to BF fall through to the
    // final else and are rejected.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0; // overlong
        if (b0 == 0xED)
            hi = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90; // overlong
        if (b0 == 0xF4)
            hi = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is invalid, e.g. a lone E2 as the last byte
    // returns 0.
    if (s.size() - pos < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        const uint8_t b = byte(pos + i);
        if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
            return 0;
        // E2 82 AC traced: cp starts at 2, becomes 2<<6|2 = 0x82, then 0x82<<6|0x2C = 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

// One card text: its JSON key, the most bytes it may take when stored, and the CCard setter that
// stores it.
struct TextMember {
    const char* key;
    size_t limit;
    void (CCard::*set)(std::string);
};

// The order is the index used by PendingCard and by the seen slots. Index 0 must be category,
// because Accept checks texts[0]. CJsonCardWriter::Card lists its getters in this same order.
const std::array<TextMember, 7> kTextFields = {{
    {"category", MAX_SHORT_TEXT, &CCard::SetCategory},
    {"date", MAX_SHORT_TEXT, &CCard::SetDate},
    {"field1", MAX_SHORT_TEXT, &CCard::SetField1},
    {"field2", MAX_SHORT_TEXT, &CCard::SetField2},
    {"field3", MAX_SHORT_TEXT, &CCard::SetField3},
    {"field4", MAX_SHORT_TEXT, &CCard::SetField4},
    {"note", MAX_NOTE_TEXT, &CCard::SetNote},
}};

struct FlagMember {
    const char* key;
    void (CCard::*set)(int32_t);
};

const std::array<FlagMember, 2> kFlagFields = {{
    {"autoAccess", &CCard::SetAutoAccess},
    {"newWindow", &CCard::SetNewWindow},
}};

// For example, position 3 and key note give: card 3, field "note":
std::string CardPrefix(size_t position, std::string_view key) {
    return "card " + std::to_string(position) + ", field \"" + std::string(key) + "\": ";
}

// The bytes to store for a JSON text: its UTF-8, or, when that is over the limit, the Windows-1252 form
// of the same text if that fits and reads back as the same text (a text exported from a Windows file
// grows when decoded; it must still go back in).
std::optional<std::string> StoredBytes(const std::string& utf8, size_t limit) {
    // Windows-1252 is tried only when the UTF-8 form is over the limit. The Windows-1252 form is
    // used only if it fits and is not itself valid UTF-8, because CardTextToUtf8 would read valid
    // UTF-8 back as UTF-8. For example, é is C3 A9 in UTF-8 but the single byte E9 in
    // Windows-1252, which is not valid UTF-8.
    if (utf8.size() <= limit)
        return utf8;
    std::optional<std::string> cp1252 = Utf8ToWindows1252(utf8);
    if (cp1252 && cp1252->size() <= limit && !IsValidUtf8(*cp1252))
        return cp1252;
    return std::nullopt;
}

std::string LineAndColumn(size_t line, size_t lineStart, size_t byte) {
    // The column counts from 1 at the line start. A byte at or before the line start also gives
    // column 1.
    const size_t column = byte > lineStart ? byte - lineStart : 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where byte `byte` of the text lies, as "line L, column C".
std::string PlaceOf(std::string_view text, size_t byte) {
    byte = std::min(byte, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return LineAndColumn(line, lineStart, byte);
}

using PlaceFinder = std::function<std::string(size_t byte)>;

// JSON read from a descriptor a buffer at a time, so the text is never held whole. It keeps the places
// of the last line breaks, enough to say where the parser stopped (it reads a byte or two ahead).
class CDescriptorText {
public:
    explicit CDescriptorText(int fd) : m_fd(fd) {}
    ~CDescriptorText() { WipeBytes(m_buffer.data(), m_buffer.size()); }
    CDescriptorText(const CDescriptorText&) = delete;
    CDescriptorText& operator=(const CDescriptorText&) = delete;

    // The next byte, or -1 at the end (or on a read error).
    int Peek() {
        // The buffer is refilled only once every byte in it has been taken, so repeated Peeks read
        // nothing new.
        if (m_nPos == m_nLength && !Fill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_nPos]);
    }
    void Advance() {
        // The caller must have seen Peek return a byte. Each break's absolute offset goes into a
        // ring of 16, and m_nBreaks counts all breaks, so m_nBreaks % 16 is the next slot.
        if (m_buffer[m_nPos++] == '\n') {
            m_breaks[m_nBreaks % m_breaks.size()] = m_nOffset;
            ++m_nBreaks;
        }
        ++m_nOffset;
    }
    int GetError() const { return m_nError; }
    std::string PlaceOf(size_t byte) const {
        byte = std::min(byte, m_nOffset);
        // Line breaks before byte - 1, as the whole-text count has it.
        size_t line = 1 + m_nBreaks, lineStart = 0;
        for (size_t k = 0; k < std::min(m_nBreaks, m_breaks.size()); ++k) {
            const size_t at = m_breaks[(m_nBreaks - 1 - k) % m_breaks.size()];
            if (at + 1 < byte) {
                lineStart = at + 1;
                break;
            }
            --line;
        }
        return LineAndColumn(line, lineStart, byte);
    }

private:
    bool Fill() {
        for (;;) {
            // A read interrupted by a signal is retried. An error keeps errno, and both an error
            // and end of file make Peek return -1.
            const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                m_nError = errno;
            if (n <= 0)
                return false;
            m_nPos = 0;
            m_nLength = static_cast<size_t>(n);
            return true;
        }
    }

    int m_fd;
    std::array<char, 65536> m_buffer{};
    size_t m_nPos = 0;
    size_t m_nLength = 0;
    size_t m_nOffset = 0; // bytes taken so far
    // Only the 16 newest breaks are kept. The walk back in PlaceOf needs only those past the place
    // asked about, plus one before it.
    std::array<size_t, 16> m_breaks{};
    size_t m_nBreaks = 0;
    int m_nError = 0;
};

// The parser's view of a CDescriptorText: an input iterator; the end is the iterator without a text.
class CDescriptorIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    CDescriptorIterator() = default;
    explicit CDescriptorIterator(CDescriptorText* text) : m_pText(text) {}
    char operator*() const { return static_cast<char>(m_pText->Peek()); }
    CDescriptorIterator& operator++() {
        m_pText->Advance();
        return *this;
    }
    // Two iterators compare equal when both are at the end or both are not, which is all the
    // parser needs against the default-constructed end. Copies share the one text, so advancing
    // any of them advances all.
    bool operator==(const CDescriptorIterator& other) const { return AtEnd() == other.AtEnd(); }
    bool operator!=(const CDescriptorIterator& other) const { return !(*this == other); }

private:
    // Peek may read from the descriptor, so this comparison can block on the read.
    bool AtEnd() const { return m_pText == nullptr || m_pText->Peek() < 0; }

    CDescriptorText* m_pText = nullptr;
};

// A parse error's own description without the "last read" text, which may quote a secret.
std::string ParseErrorMessage(const nlohmann::detail::exception& e, size_t byte, const PlaceFinder& placeOf) {
    std::string reason;
    // 406 is the library's id for a number that overflows while parsing.
    if (e.id == 406) {
        reason = "a number too large for any JSON type";
    } else {
        const std::string what = e.what();
        // Keeps the text from "syntax error" on and cuts it before "; last read". Other exceptions
        // report only the place.
        if (size_t at = what.find(": syntax error"); at != std::string::npos) {
            reason = what.substr(at + 2);
            if (size_t cut = reason.find("; last read"); cut != std::string::npos)
                reason.resize(cut);
        }
    }
    std::string message = "malformed JSON at " + placeOf(byte);
    if (!reason.empty())
        message += " (" + reason + ")";
    return message;
}

constexpr char kWindows1252Member[] = "windows1252";

// A linear search over the fixed tables; this one and FindFlagMember return null for any other
// key.
const TextMember* FindTextMember(std::string_view key) {
    for (const TextMember& f : kTextFields)
        if (key == f.key)
            return &f;
    return nullptr;
}

const FlagMember* FindFlagMember(std::string_view key) {
    for (const FlagMember& f : kFlagFields)
        if (key == f.key)
            return &f;
    return nullptr;
}

// The import as the parser walks the text: {"cards": [card, ...]} and nothing else. Every member is
// checked as it comes, so the first fault stops the walk and is named; no tree of the text is built.
class CCardsReader : public nlohmann::json_sax<nlohmann::json> {
public:
    // PlaceOf turns the parser's byte position into a line and column for the error message.
    explicit CCardsReader(PlaceFinder placeOf) : m_placeOf(std::move(placeOf)) {}

    bool null() override { return Value("null"); }
    bool boolean(bool val) override {
        // A flag accepts true or false as 1 or 0, or an unsigned number up to 255. A negative,
        // larger or fractional number falls through to Value and fails.
        if (m_where == Where::CardValue && m_pFlag) {
            return SetFlag(val ? 1 : 0);
        }
        return Value("boolean");
    }
    bool number_integer(number_integer_t) override { return Value("number"); }
    bool number_unsigned(number_unsigned_t val) override {
        if (m_where == Where::CardValue && m_pFlag && val <= 0xFF) {
            return SetFlag(static_cast<int32_t>(val));
        }
        return Value("number");
    }
    bool number_float(number_float_t, const string_t&) override { return Value("number"); }
    bool binary(binary_t&) override { return Value("binary"); }
    bool string(string_t& val) override {
        if (m_where == Where::CardValue && m_pText) {
            // The text is stored at its member's index in kTextFields, and the walk returns to
            // Card to read the next key.
            m_card.texts[static_cast<size_t>(m_pText - kTextFields.data())] = std::move(val);
            m_where = Where::Card;
            return true;
        }
        if (m_where == Where::Windows1252List) {
            // Names in the windows1252 list must be text member keys, and each may appear only
            // once.
            const TextMember* named = FindTextMember(val);
            if (!named) {
                return Fail(CardPrefix(m_nPosition, kWindows1252Member) +
                            "names no text member: " + nlohmann::json(val).dump());
            }
            bool& flag = m_card.windows1252[static_cast<size_t>(named - kTextFields.data())];
            if (flag) {
                return Fail(CardPrefix(m_nPosition, kWindows1252Member) + "names \"" + named->key +
                            "\" twice");
            }
            flag = true;
            return true;
        }
        return Value("text");
    }
    bool start_object(std::size_t) override {
        switch (m_where) {
        // The first object is the root. Every later object directly inside the list is a card,
        // numbered from 1 as it opens.
        case Where::Start:
            m_where = Where::Root;
            return true;
        case Where::Cards:
            ++m_nPosition;
            m_card = PendingCard{};
            m_where = Where::Card;
            return true;
        // An object anywhere else, such as a card value or a nested object, fails with a message
        // that depends on where it appears.
        default:
            return Value("object");
        }
    }
    bool key(string_t& val) override {
        if (m_where == Where::Root) {
            // The root allows only the key "cards", and only once.
            if (val != "cards") {
                return Fail("unknown member " + nlohmann::json(val).dump() +
                            "; expected an object with a \"cards\" list and nothing else");
            }
            if (m_bCardsSeen) {
                return Fail("the member \"cards\" is given twice");
            }
            m_bCardsSeen = true;
            m_where = Where::CardsValue;
            return true;
        }
        // In a card.
        m_pText = FindTextMember(val);
        m_pFlag = m_pText ? nullptr : FindFlagMember(val);
        size_t slot = 0;
        if (m_pText) {
            slot = static_cast<size_t>(m_pText - kTextFields.data());
        } else if (m_pFlag) {
            // For example, newWindow is flag index 1, so its slot is 7 + 1 = 8.
            slot = kTextFields.size() + static_cast<size_t>(m_pFlag - kFlagFields.data());
        } else if (val == kWindows1252Member) {
            slot = kTextFields.size() + kFlagFields.size();
        } else {
            // A misspelt field would otherwise drop what the user wrote there.
            return Fail("card " + std::to_string(m_nPosition) + ", field " + nlohmann::json(val).dump() +
                        ": unknown field");
        }
        if (m_card.seen[slot]) {
            return Fail(CardPrefix(m_nPosition, val) + "given twice");
        }
        m_card.seen[slot] = true;
        // The key is kept only for the messages that Value writes.
        m_strKey = val;
        m_where = Where::CardValue;
        return true;
    }
    bool end_object() override {
        // The root closes only after "cards" was seen, so {} is refused.
        if (m_where == Where::Root) {
            if (!m_bCardsSeen) {
                return Fail("expected an object with a \"cards\" list");
            }
            m_where = Where::End;
            return true;
        }
        // The end of a card.
        m_where = Where::Cards;
        return Accept();
    }
    bool start_array(std::size_t) override {
        if (m_where == Where::CardsValue) {
            m_where = Where::Cards;
            return true;
        }
        // An array after a key that is neither a text nor a flag can only be windows1252, because
        // unknown keys have already failed.
        if (m_where == Where::CardValue && !m_pText && !m_pFlag) {
            m_where = Where::Windows1252List;
            return true;
        }
        return Value("list");
    }
    bool end_array() override {
        // A closing list is either the windows1252 list or the cards list. After the cards list,
        // the walk is back in the root object.
        m_where = m_where == Where::Windows1252List ? Where::Card : Where::Root;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        // The first message is kept even if the parser reports more.
        return Fail(ParseErrorMessage(ex, position, m_placeOf));
    }

    // What the walk refused, or empty.
    const std::string& GetError() const { return m_strError; }
    // Not const, so Finish can move the cards out into the store.
    std::vector<std::pair<int, std::unique_ptr<CCard>>>& GetCards() { return m_accepted; }

private:
    // Start comes before the root, Root is inside it, CardsValue follows the "cards" key, Cards is
    // inside the list, Card is inside a card, CardValue follows a card's key, and Windows1252List
    // is inside that member's list.
    enum class Where { Start, Root, CardsValue, Cards, Card, CardValue, Windows1252List, End };

    // Everything read for one card, held until its end so that checks across members (windows1252,
    // category) can run. texts and windows1252 are indexed like kTextFields, and flags like
    // kFlagFields.
    struct PendingCard {
        std::array<std::optional<std::string>, 7> texts;
        std::array<int32_t, 2> flags{};
        std::array<bool, 7> windows1252{};
        std::array<bool, 7 + 2 + 1> seen{};
    };
    // Keeps the literal sizes in PendingCard in step with the two tables.
    static_assert(std::tuple_size_v<decltype(kTextFields)> == 7 &&
                  std::tuple_size_v<decltype(kFlagFields)> == 2);

    bool Fail(std::string message) {
        // Only the first message is kept. Returning false stops the parser.
        if (m_strError.empty())
            m_strError = std::move(message);
        return false;
    }
    // A value where it has no place, or of the wrong type for its member.
    bool Value(const char* type) {
        // The message depends on where the value appeared.
        switch (m_where) {
        case Where::Start:
            return Fail("expected an object with a \"cards\" list");
        case Where::CardsValue:
            return Fail("\"cards\" is not a list");
        case Where::Cards:
            // m_nPosition counts only cards opened so far, so a non-object in the list is the next
            // card. For example, [{...}, 5] reports card 2.
            return Fail("card " + std::to_string(m_nPosition + 1) + ": not an object");
        case Where::CardValue:
            if (m_pText)
                return Fail(CardPrefix(m_nPosition, m_strKey) + "expected a text, found " + type);
            if (m_pFlag)
                return Fail(CardPrefix(m_nPosition, m_strKey) +
                            "expected a number from 0 to 255, true or false");
            return Fail(CardPrefix(m_nPosition, m_strKey) + "expected a list of text member names");
        case Where::Windows1252List:
            return Fail(CardPrefix(m_nPosition, kWindows1252Member) + "expected a list of text member names");
        default:
            return Fail("expected an object with a \"cards\" list");
        }
    }
    bool SetFlag(int32_t value) {
        m_card.flags[static_cast<size_t>(m_pFlag - kFlagFields.data())] = value;
        m_where = Where::Card;
        return true;
    }
    // Checks a whole card and keeps it for the store.
    bool Accept() {
        // The card is checked member by member, then as a whole. Nothing reaches the store here.
        auto card = std::make_unique<CCard>();
        for (size_t i = 0; i < kTextFields.size(); ++i) {
            const TextMember& field = kTextFields[i];
            // windows1252 may not name a member the card does not have.
            if (m_card.windows1252[i] && !m_card.texts[i]) {
                return Fail(CardPrefix(m_nPosition, kWindows1252Member) + "names \"" + field.key +
                            "\", which the card does not have");
            }
            if (!m_card.texts[i])
                continue;
            const std::string& utf8 = *m_card.texts[i];
            std::optional<std::string> bytes;
            // A text listed in windows1252 must encode to Windows-1252 within the limit. Any other
            // text goes through StoredBytes, which may also choose Windows-1252.
            if (m_card.windows1252[i]) {
                bytes = Utf8ToWindows1252(utf8);
                if (!bytes)
                    return Fail(CardPrefix(m_nPosition, field.key) +
                                "has characters Windows-1252 does not hold");
                if (bytes->size() > field.limit)
                    return Fail(CardPrefix(m_nPosition, field.key) + std::to_string(bytes->size()) +
                                " bytes, at most " + std::to_string(field.limit));
            } else {
                bytes = StoredBytes(utf8, field.limit);
                if (!bytes)
                    return Fail(CardPrefix(m_nPosition, field.key) + std::to_string(utf8.size()) +
                                " bytes, at most " + std::to_string(field.limit));
            }
            ((*card).*field.set)(std::move(*bytes));
        }
        for (size_t i = 0; i < kFlagFields.size(); ++i)
            ((*card).*kFlagFields[i].set)(m_card.flags[i]);
        if (!m_card.texts[0])
            return Fail(CardPrefix(m_nPosition, "category") + "missing");
        // The category is looked up by its stored bytes, which may have been converted to
        // Windows-1252 above; the error message decodes them back for display.
        const int category = FindCategoryIndex(card->GetCategory());
        if (category < 0) {
            return Fail(CardPrefix(m_nPosition, "category") + "unknown category " +
                        nlohmann::json(CardTextToUtf8(card->GetCategory())).dump());
        }
        // The card is kept with its category index until Finish moves it into that category's
        // array.
        m_accepted.emplace_back(category, std::move(card));
        return true;
    }

    PlaceFinder m_placeOf;
    Where m_where = Where::Start;
    bool m_bCardsSeen = false;
    size_t m_nPosition = 0; // the card being read, from 1
    PendingCard m_card;
    std::string m_strKey;
    const TextMember* m_pText = nullptr;
    const FlagMember* m_pFlag = nullptr;
    std::string m_strError;
    std::vector<std::pair<int, std::unique_ptr<CCard>>> m_accepted;
};

// A valid UTF-8 text as a JSON string, escaped as JSON writers commonly do (two-character escapes
// where JSON has them, \u00xx for the other control characters, everything else as it is), without
// the library's copy of every text.
void AppendJsonString(std::string& out, std::string_view utf8) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    // The bytes from plain up to an escape are appended in one piece. For example, a"b appends a,
    // then \", and b is added after the loop.
    size_t plain = 0; // start of the run of bytes that need no escape
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Bytes from 0x80 up (parts of multi-byte UTF-8) and 0x7F pass through unchanged.
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(utf8.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            break;
        }
    }
    out.append(utf8.data() + plain, utf8.size() - plain);
    out += '"';
}

} // namespace

// An empty text is valid; any byte that does not start a complete, valid sequence makes the whole
// text invalid.
bool IsValidUtf8(std::string_view bytes) {
    char32_t cp = 0;
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t len = DecodeUtf8At(bytes, pos, cp);
        if (len == 0)
            return false;
        pos += len;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        // 0x80 to 0x9F go through the table. Every other byte maps to the code point of the same
        // number, e.g. E9 becomes U+00E9, written as C3 A9.
        AppendUtf8(out, b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char32_t{b});
    }
    return out;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char32_t cp = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t len = DecodeUtf8At(utf8, pos, cp);
        if (len == 0)
            return std::nullopt;
        pos += len;
        // ASCII and U+00A0 to U+00FF map to their own byte. Every other code point must be found
        // in the table, and its byte is 0x80 plus its index there. A code point not in the table
        // fails the whole text.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        const auto it = std::find(kCp1252High.begin(), kCp1252High.end(), cp);
        if (it == kCp1252High.end())
            return std::nullopt;
        out += static_cast<char>(0x80 + (it - kCp1252High.begin()));
    }
    return out;
}

std::string CardTextToUtf8(std::string_view bytes) {
    // Valid UTF-8 is taken as UTF-8 and anything else as Windows-1252, which is why StoredBytes
    // refuses a Windows-1252 form that is valid UTF-8.
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

CJsonCardWriter::CJsonCardWriter(Sink sink) : m_sink(std::move(sink)) {
    m_strBuffer.reserve(kChunk + 4096);
    m_strBuffer = "{\n  \"cards\": [";
}

CJsonCardWriter::~CJsonCardWriter() {
    WipeString(m_strBuffer);
}

bool CJsonCardWriter::Card(const CCard& card) {
    if (m_bFailed)
        return false;
    // Separating commas go before each card after the first, so the list never ends with a
    // trailing comma.
    m_strBuffer += m_bFirst ? "\n    {" : ",\n    {";
    m_bFirst = false;
    const std::array<const std::string*, 7> texts = {
        &card.GetCategory(), &card.GetDate(),   &card.GetField1(), &card.GetField2(),
        &card.GetField3(),   &card.GetField4(), &card.GetNote()};
    std::string windows1252;
    for (size_t i = 0; i < texts.size(); ++i) {
        m_strBuffer += i == 0 ? "\n      \"" : ",\n      \"";
        m_strBuffer += kTextFields[i].key;
        m_strBuffer += "\": ";
        // Bytes that are not valid UTF-8 are written decoded from Windows-1252, and their key is
        // added to the windows1252 list, so import encodes them back to the same bytes.
        if (IsValidUtf8(*texts[i])) {
            AppendJsonString(m_strBuffer, *texts[i]);
        } else {
            std::string decoded = Windows1252ToUtf8(*texts[i]);
            AppendJsonString(m_strBuffer, decoded);
            WipeString(decoded);
            windows1252 += windows1252.empty() ? "\"" : ", \"";
            windows1252 += kTextFields[i].key;
            windows1252 += '"';
        }
    }
    // As stored: a foreign file may hold another byte than 0 or 1, and it is not ours to change.
    m_strBuffer += ",\n      \"autoAccess\": " + std::to_string(card.GetAutoAccess());
    m_strBuffer += ",\n      \"newWindow\": " + std::to_string(card.GetNewWindow());
    // The windows1252 member is written only when some text needed it.
    if (!windows1252.empty())
        m_strBuffer += ",\n      \"windows1252\": [" + windows1252 + "]";
    m_strBuffer += "\n    }";
    // The buffer goes to the sink once it holds kChunk bytes or more. After a sink failure, every
    // later call returns false without writing.
    return m_strBuffer.size() < kChunk || Flush();
}

bool CJsonCardWriter::Finish() {
    if (m_bFailed)
        return false;
    // With no cards the list closes as "cards": []; otherwise the closing bracket goes on a line
    // of its own.
    m_strBuffer += m_bFirst ? "]\n}\n" : "\n  ]\n}\n";
    return Flush();
}

bool CJsonCardWriter::Flush() {
    // After a failure the sink is not called again, but the buffer is still wiped and cleared.
    if (!m_bFailed && !m_sink(m_strBuffer))
        m_bFailed = true;
    // Wiped in place, so the capacity (and the next chunk's bytes) stay in the one buffer.
    WipeBytes(m_strBuffer.data(), m_strBuffer.size());
    m_strBuffer.clear();
    return !m_bFailed;
}

// Cards are written category by category in kFileCategoryOrder. This sink never fails, so the
// return values are not checked.
std::string CardsToJsonText(const CCardStore& store) {
    std::string text;
    CJsonCardWriter writer([&text](std::string_view piece) {
        text += piece;
        return true;
    });
    for (int index : kFileCategoryOrder) {
        const CCardArray& array = store.GetCategoryArray(index);
        for (int32_t i = 0; i < array.GetCount(); ++i)
            writer.Card(*array.GetCard(i));
    }
    writer.Finish();
    return text;
}

namespace {

// Everything is checked before the first card reaches the store, so a refusal changes nothing.
bool Finish(bool parsed, CCardsReader& reader, CCardStore& store, std::string& error) {
    // A failed parse that left no message of the reader's own is reported as plain malformed JSON.
    if (!parsed || !reader.GetError().empty()) {
        error = reader.GetError().empty() ? "malformed JSON" : reader.GetError();
        return false;
    }
    // Ownership of each card moves to its category's array; nothing is added when any check
    // failed.
    for (auto& [category, card] : reader.GetCards())
        store.GetCategoryArray(category).AddCard(std::move(card));
    return true;
}

} // namespace

bool CardsFromJson(std::string_view text, CCardStore& store, std::string& error) {
    // The lambda captures the view of the text, which outlives the parse in this call.
    CCardsReader reader([text](size_t byte) { return PlaceOf(text, byte); });
    const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    return Finish(parsed, reader, store, error);
}

bool CardsFromJsonDescriptor(int fd, CCardStore& store, std::string& error, int& readError) {
    CDescriptorText text(fd);
    CCardsReader reader([&text](size_t byte) { return text.PlaceOf(byte); });
    // The parser pulls bytes through the iterator, and the text reads the descriptor only as they
    // are needed.
    const bool parsed =
        nlohmann::json::sax_parse(CDescriptorIterator(&text), CDescriptorIterator(), &reader);
    readError = text.GetError();
    // A read error takes precedence over the parse result, which has only seen an early end. error
    // is cleared, readError holds errno, and the store is left unchanged.
    if (readError != 0) {
        error.clear();
        return false;
    }
    return Finish(parsed, reader, store, error);
}
