// The JSON importer over arbitrary text, and the export of whatever card file the bytes make: every file
// the export writes must import back to the very same cards, and every accepted import must export and
// import again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "cardstore/cardfile.h"
#include "cardstore/cardstore.h"
#include "fuzz/samecards.h"
#include "tools/clijson.h"

namespace {

// The export of `store` must import to the same cards and export to the same text.
void CheckExportImports(const CCardStore& store) {
    const std::string text = CardsToJsonText(store);
    CCardStore back;
    std::string error;
    if (!CardsFromJson(text, back, error) || !SameCards(store, back) || CardsToJsonText(back) != text) {
        std::abort();
    }
}

// The same text read from a descriptor a buffer at a time must give the same answer, message included.
void CheckDescriptorReading(std::string_view text, bool accepted, const std::string& error,
                            const CCardStore& store) {
    const int fd = memfd_create("json", MFD_CLOEXEC);
    if (fd < 0) {
        return;
    }
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return;
    }
    CCardStore other;
    std::string otherError;
    int readError = 0;
    const bool otherAccepted = CardsFromJsonDescriptor(fd, other, otherError, readError);
    close(fd);
    if (readError != 0 || otherAccepted != accepted || otherError != error || !SameCards(store, other)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CCardStore store;
    std::string error;
    const bool accepted = CardsFromJson(text, store, error);
    CheckDescriptorReading(text, accepted, error, store);
    if (accepted) {
        // What was accepted fits the card file: it saves, reads back and exports as it came.
        CMemorySink sink;
        if (!error.empty() || !SavePlain(store, sink, {})) {
            std::abort();
        }
        CCardStore read;
        if (!LoadPlain(read, sink.m_bytes, {}) || !SameCards(store, read)) {
            std::abort();
        }
        CheckExportImports(store);
    } else if (error.empty() || store.GetTotalCardCount() != 0) {
        std::abort(); // a refusal says why and changes nothing
    }

    // The same bytes as a plain card file.
    CCardStore file;
    if (LoadPlain(file, std::span<const uint8_t>(data, size), {})) {
        CheckExportImports(file);
    }
    return 0;
}
