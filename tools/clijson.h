#pragma once
// Cards as JSON for quorrel-cli, and the text decoding the JSON needs: card texts are the file's bytes,
// JSON is UTF-8. Files written on Windows hold Windows-1252 texts; those are decoded, UTF-8 texts pass.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class CCardStore;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF (what a JSON writer accepts).
bool IsValidUtf8(std::string_view bytes);
// Every byte decoded as Windows-1252; the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same number, as the usual best-fit mapping does.
std::string Windows1252ToUtf8(std::string_view bytes);
// The reverse, for texts whose every character the code page holds; nullopt otherwise.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);
// A card text as JSON text: unchanged when it is valid UTF-8, decoded from Windows-1252 otherwise.
std::string CardTextToUtf8(std::string_view bytes);

class CCard;

// Writes {"cards": [...]} a card at a time, so an export never holds more than one card's text. The text
// goes to `sink` in pieces of about 64 KiB (wiped once handed over); a false from the sink stops the
// writer. Texts that are not UTF-8 are written decoded from Windows-1252 and named in the card's
// "windows1252" list, so an import stores exactly the bytes they came from.
class CJsonCardWriter {
public:
    using Sink = std::function<bool(std::string_view text)>;
    explicit CJsonCardWriter(Sink sink);
    ~CJsonCardWriter();
    CJsonCardWriter(const CJsonCardWriter&) = delete;
    CJsonCardWriter& operator=(const CJsonCardWriter&) = delete;

    bool Card(const CCard& card);
    // Closes the list and the object and hands over the rest, a line break last.
    bool Finish();

private:
    bool Flush();

    Sink m_sink;
    std::string m_strBuffer;
    bool m_bFirst = true;
    bool m_bFailed = false;
};

// The whole export of a store: its cards in the order the card file stores them.
std::string CardsToJsonText(const CCardStore& store);

// Fills an empty store from the JSON text. On a refusal returns false with a message for the user in
// `error` (naming the card by its position, from 1, and the member) and leaves the store as it was.
// The text is read in one pass, without a tree of it in memory.
bool CardsFromJson(std::string_view text, CCardStore& store, std::string& error);
// The same from a descriptor, read a buffer at a time so the text is never held whole. A read error
// fails with its errno in `readError` (and `error` empty).
bool CardsFromJsonDescriptor(int fd, CCardStore& store, std::string& error, int& readError);
