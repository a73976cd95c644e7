// The card file reader over arbitrary bytes, plain and encrypted; whatever it reads must save and read
// back to the same cards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cardstore/cardfile.h"
#include "cardstore/cardstore.h"
#include "fuzz/samecards.h"
#include "cardstore/passwordkey.h"

namespace {

constexpr char kPassword[] = "fuzzpassword";

std::optional<std::string> AnswerPrompt() {
    return std::string(kPassword);
}

// Everything the reader accepted fits the file's length fields, so it must save and read back unchanged.
void CheckRoundTrip(CCardStore& store, bool encrypted) {
    CMemorySink sink;
    if (!(encrypted ? SaveEncrypted(store, sink, {}) : SavePlain(store, sink, {}))) {
        std::abort();
    }
    CCardStore back;
    if (!LoadCardFile(back, sink.m_bytes, AnswerPrompt, {}) || !SameCards(store, back)) {
        std::abort();
    }
    // A file this program wrote is never taken for a damaged one.
    if (back.m_readReport.bDamaged || back.m_readReport.nCardsRead != back.GetTotalCardCount()) {
        std::abort();
    }
}

void ReadPlain(std::span<const uint8_t> file) {
    CCardStore store;
    if (LoadPlain(store, file, {})) {
        CheckRoundTrip(store, false);
    }
}

void ReadEncrypted(std::span<const uint8_t> file) {
    CCardStore store;
    if (LoadEncrypted(store, file, AnswerPrompt, {})) {
        CheckRoundTrip(store, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    // Bit 2 of the first byte makes the encrypted reader decipher a few blocks at a time (more with the
    // high bits), so records run over segment ends and a second thread deciphers ahead even in small
    // inputs.
    SetDecipherSegmentForTesting(size > 0 && (data[0] & 4) != 0 ? 24 + 8 * static_cast<size_t>(data[0] >> 3)
                                                                : 0);
    ReadPlain(input);
    ReadEncrypted(input);

    // Random bytes almost never decipher to a valid check value. An odd first byte makes the rest the
    // deciphered body of an encrypted file (bit 1 chooses the old version), so the record parser is
    // reached through the encrypted path too.
    if (size > 0 && (data[0] & 1) != 0) {
        std::vector<uint8_t> body(data + 1, data + size);
        body.resize((body.size() + 7) / 8 * 8, 0);
        EncryptBuffer(kPassword, static_cast<uint32_t>(body.size() / 8), body.data());
        std::vector<uint8_t> file(kMarkerEncrypted, kMarkerEncrypted + 9);
        const char* version = (data[0] & 2) != 0 ? kVersion1001 : kVersion1002;
        file.insert(file.end(), version, version + 12);
        file.insert(file.end(), body.begin(), body.end());
        ReadEncrypted(file);
    }
    return 0;
}
