#include "cardstore/cardfile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "cardstore/blowfish.h"
#include "cardstore/cardstore.h"
#include "cardstore/passwordkey.h"
#include "cardstore/sha1.h"

namespace {

constexpr size_t kMarkerSize = 9;
constexpr size_t kVersionSize = 12;
constexpr size_t kBlockSize = 8;
constexpr size_t kV1CheckSize = 3;
constexpr size_t kV2CheckSize = 20;
// A record needs more than this many bytes; fewer left after the last record are padding.
constexpr size_t kRecordMinRemainder = 8;

constexpr char kMsgNotQuorrel[] = "File is not a Quorrel file!";
constexpr char kMsgWrongPassword[] = "Password not correct,try again.";
constexpr char kMsgNoEntry[] = "You must enter a password!";
constexpr char kMsgBadLayout[] = "Bytes not copied correctly.";
constexpr char kMsgNoPassword[] = "The encryption password is not set.";
constexpr char kMsgHeaderWrite[] = "Write error, file heading.";

static_assert(sizeof(kMarkerEncrypted) - 1 == kMarkerSize && sizeof(kMarkerPlain) - 1 == kMarkerSize);
static_assert(sizeof(kVersion1001) - 1 == kVersionSize && sizeof(kVersion1002) - 1 == kVersionSize);
static_assert(kMarkerSize + kVersionSize == kHeaderSize);

// The texts of a record in the order the file stores them.
enum RecordText {
    kCategoryText,
    kDateText,
    kField1Text,
    kField2Text,
    kField3Text,
    kField4Text,
    kNoteText,
    kRecordTextCount
};
constexpr int kShortTextCount = kNoteText;

// A record as it lies in the body: views into the buffer, nothing copied yet.
struct RecordView {
    std::array<std::string_view, kRecordTextCount> texts;
    uint8_t autoAccess = 0;
    uint8_t newWindow = 0;
};

void Report(const MessageSink& message, const char* text) {
    if (message) {
        message(text);
    }
}

bool StartsWith(std::span<const uint8_t> bytes, size_t offset, const char* text, size_t len) {
    return bytes.size() >= offset + len && std::memcmp(bytes.data() + offset, text, len) == 0;
}

std::string_view ViewAt(std::span<const uint8_t> body, size_t pos, size_t len) {
    return {reinterpret_cast<const char*>(body.data() + pos), len};
}

// Every length is checked against what is left before it is used, so no byte outside `body` is read.
bool ScanRecord(std::span<const uint8_t> body, size_t& pos, RecordView& record) {
    const size_t end = body.size();
    size_t p = pos;
    for (int i = 0; i < kShortTextCount; ++i) {
        if (p >= end) {
            return false;
        }
        const size_t len = body[p++];
        if (len > end - p) {
            return false;
        }
        record.texts[static_cast<size_t>(i)] = ViewAt(body, p, len);
        p += len;
    }
    if (end - p < 2) {
        return false;
    }
    const size_t noteLen = size_t{body[p]} | (size_t{body[p + 1]} << 8);
    p += 2;
    if (noteLen > end - p) {
        return false;
    }
    record.texts[kNoteText] = ViewAt(body, p, noteLen);
    p += noteLen;
    if (end - p < 2) {
        return false;
    }
    record.autoAccess = body[p];
    record.newWindow = body[p + 1];
    pos = p + 2;
    return true;
}

std::unique_ptr<CCard> MakeCard(const RecordView& record) {
    const auto& t = record.texts;
    return std::make_unique<CCard>(t[kCategoryText], t[kDateText], t[kField1Text], t[kField2Text],
                                   t[kField3Text], t[kField4Text], t[kNoteText], record.autoAccess,
                                   record.newWindow);
}

// Files each record's card under its category, matched before anything is copied, so a record of no
// known category costs no allocation and is dropped. A file stores its records category by category:
// the category of the previous record is tried first.
class CCardFiler {
public:
    explicit CCardFiler(CCardStore& store) : m_store(store) {}

    void File(const RecordView& record) {
        const std::string_view name = record.texts[kCategoryText];
        if (m_nLast < 0 || kCategories[static_cast<size_t>(m_nLast)].name != name) {
            m_nLast = FindCategoryIndex(name);
            if (m_nLast < 0) {
                ++m_report.nUnknownCategory;
                return;
            }
        }
        m_store.TakeCard(m_nLast, MakeCard(record));
        ++m_report.nCardsRead;
    }

    // Ends the walk: `tail` holds the bytes after the last record that was read, `bCutOff` says the walk
    // stopped at a record that did not fit. A sound body ends in fewer zero bytes than a record needs.
    void Finish(std::span<const uint8_t> tail, bool bCutOff) {
        const bool bPaddingOnly = tail.size() <= kRecordMinRemainder &&
                                  std::all_of(tail.begin(), tail.end(), [](uint8_t b) { return b == 0; });
        m_report.bDamaged = m_report.bDamaged || bCutOff || !bPaddingOnly || m_report.nUnknownCategory > 0;
        m_store.m_readReport = m_report;
    }
    void SetDamaged() { m_report.bDamaged = true; }

private:
    CCardStore& m_store;
    int m_nLast = -1;
    CardFileReadReport m_report;
};

// Lays records into a buffer of known size; refuses, rather than cuts, a text its length field cannot
// describe, and never writes past the end.
class CRecordWriter {
public:
    CRecordWriter(uint8_t* data, size_t size, size_t pos) : m_pData(data), m_nSize(size), m_nPos(pos) {}

    bool Put(const CCard& card) {
        return PutShort(card.GetCategory()) && PutShort(card.GetDate()) && PutShort(card.GetField1()) &&
               PutShort(card.GetField2()) && PutShort(card.GetField3()) && PutShort(card.GetField4()) &&
               PutNote(card.GetNote()) && PutFlag(card.GetAutoAccess()) && PutFlag(card.GetNewWindow());
    }
    size_t GetPos() const { return m_nPos; }

private:
    bool Room(size_t len) const { return len <= m_nSize - m_nPos; }
    bool PutText(const std::string& text) {
        if (!Room(text.size())) {
            return false;
        }
        if (!text.empty()) {
            std::memcpy(m_pData + m_nPos, text.data(), text.size());
        }
        m_nPos += text.size();
        return true;
    }
    bool PutShort(const std::string& text) {
        if (text.size() > MAX_SHORT_TEXT || !Room(1)) {
            return false;
        }
        m_pData[m_nPos++] = static_cast<uint8_t>(text.size());
        return PutText(text);
    }
    bool PutNote(const std::string& text) {
        if (text.size() > MAX_NOTE_TEXT || !Room(2)) {
            return false;
        }
        m_pData[m_nPos++] = static_cast<uint8_t>(text.size() & 0xFF);
        m_pData[m_nPos++] = static_cast<uint8_t>(text.size() >> 8);
        return PutText(text);
    }
    bool PutFlag(int32_t flag) {
        if (!Room(1)) {
            return false;
        }
        // A flag read from a file keeps its byte; any other value that is not a byte counts as set.
        m_pData[m_nPos++] = (flag >= 0 && flag <= 0xFF) ? static_cast<uint8_t>(flag) : 1;
        return true;
    }

    uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos;
};

// The longest record the length fields can describe: six short texts with their length bytes, the note
// with its two, and the two flags.
constexpr size_t kMaxRecordSize = 6 * (1 + MAX_SHORT_TEXT) + 2 + MAX_NOTE_TEXT + 2;

// Bytes the encrypted reader deciphers at a time; zero means the default. Set only by tests.
size_t g_nSegmentForTesting = 0;

// Deciphers an encrypted body a segment at a time, just ahead of the record parser, so the cards in clear
// never sit in one large buffer and the parser reads bytes still in the cache. A record that runs over
// the end of a segment has its start (shorter than a record) carried into the gap in front of the next
// segment, so the parser always sees contiguous bytes. Only whole blocks are taken (ECB: each block
// deciphers by itself, exactly as in one pass).
//
// For a large body a second thread deciphers into a ring of slots, up to the ring ahead of the parser.
// The parser never depends on that thread being scheduled: a segment the thread has not finished (after
// a short wait if it is at work on it) the parser deciphers itself into one of two slots of its own. The
// thread touches the body's bytes and slots only while it is at work on a segment; once reading ends and
// that work is done, it is left to end by itself. A small body, or one whose thread cannot be started, is
// deciphered segment by segment as the parser asks.
class CDecipheredBody {
public:
    CDecipheredBody(std::span<const uint8_t> cipher, std::string_view password)
        : m_cipher(cipher), m_nSegment(SegmentSize()),
          m_nSegments(std::max<size_t>(1, (cipher.size() + m_nSegment - 1) / m_nSegment)),
          m_nRing(std::min(kRingSlots, m_nSegments)), m_nGap(m_nSegments > 1 ? kGap : 0),
          m_nSlotSize(m_nGap + std::min(m_nSegment, cipher.size())),
          m_nSlotCount(m_nRing + (m_nSegments >= kThreadMinSegments ? kOwnSlots : 0)),
          m_pSlots(std::make_unique_for_overwrite<uint8_t[]>(m_nSlotCount * m_nSlotSize)) {
        BlowfishSetKey(m_key, reinterpret_cast<const uint8_t*>(password.data()), password.size());
        Decipher(0, Slot(0));
        m_pView = Slot(0);
        m_nViewLength = SegmentLength(0);
    }
    ~CDecipheredBody() {
        if (m_pShared) {
            std::unique_lock<std::mutex> lock(m_pShared->mutex);
            m_pShared->stop = true;
            m_pShared->freed.notify_one();
            m_pShared->finished.wait(lock, [this] { return m_pShared->busy == kNone; });
        }
        WipeBytes(m_pSlots.get(), m_nSlotCount * m_nSlotSize);
        BlowfishWipe(m_key);
    }
    CDecipheredBody(const CDecipheredBody&) = delete;
    CDecipheredBody& operator=(const CDecipheredBody&) = delete;

    // Starts the second thread when the body is large enough to gain by it.
    void DecipherAhead() {
        if (m_nSlotCount == m_nRing || m_pShared) {
            return;
        }
        auto shared = std::make_shared<Shared>();
        shared->inSlot.fill(kNone);
        shared->segments = m_nSegments;
        shared->ring = m_nRing;
        try {
            std::thread(Work, shared, this).detach();
            m_pShared = std::move(shared);
        } catch (const std::system_error&) {
            // No thread to be had: the parser deciphers every segment itself.
        }
    }

    // The deciphered bytes from body offset `from` (not before the view) to the end of the view.
    std::span<const uint8_t> From(size_t from) const {
        return {m_pView + (from - m_nBase), m_nBase + m_nViewLength - from};
    }
    // Moves on to the next segment, keeping the bytes from body offset `keepFrom` in front of it; false
    // at the end of the body.
    bool More(size_t keepFrom) {
        const size_t next = m_nCurrent + 1;
        const size_t keep = m_nBase + m_nViewLength - keepFrom;
        // What is kept is the start of one record, so it always fits the gap; a longer piece is not read.
        if (next >= m_nSegments || keep > m_nGap) {
            return false;
        }
        uint8_t* data = nullptr;
        if (!m_pShared) {
            data = Slot(next % m_nRing);
            Decipher(next, data);
        } else {
            std::unique_lock<std::mutex> lock(m_pShared->mutex);
            const auto inRing = [&] { return m_pShared->inSlot[next % m_nRing] == next; };
            bool ready = inRing();
            if (!ready && m_pShared->busy == next) {
                ready = m_pShared->finished.wait_for(lock, kPatience, inRing);
            }
            lock.unlock();
            if (ready) {
                data = Slot(next % m_nRing);
            } else {
                // Of the parser's own two slots, the one the view is not in.
                m_nOwn = 1 - m_nOwn;
                data = Slot(m_nRing + m_nOwn);
                Decipher(next, data);
            }
        }
        std::memcpy(data - keep, m_pView + (keepFrom - m_nBase), keep);
        m_pView = data - keep;
        m_nBase = next * m_nSegment - keep;
        m_nViewLength = keep + SegmentLength(next);
        m_nCurrent = next;
        if (m_pShared) {
            // The ring slot of the segment just left may now take a later one.
            std::lock_guard<std::mutex> lock(m_pShared->mutex);
            m_pShared->reached = next;
            m_pShared->freed.notify_one();
        }
        return true;
    }

private:
    static constexpr size_t kDefaultSegment = 64 * 1024;
    static constexpr size_t kRingSlots = 4;
    static constexpr size_t kOwnSlots = 2;
    static constexpr size_t kThreadMinSegments = 4;
    // How long the parser waits for a segment the second thread is at work on (a 64 KiB segment takes
    // well under a millisecond) before it deciphers the segment itself.
    static constexpr std::chrono::microseconds kPatience{1000};
    static constexpr size_t kNone = std::numeric_limits<size_t>::max();
    // Room for the start of the longest record, rounded up to whole blocks.
    static constexpr size_t kGap = (kMaxRecordSize + kBlockSize - 1) / kBlockSize * kBlockSize;

    // What the parser and the second thread share; the thread holds it as long as it runs.
    struct Shared {
        std::mutex mutex;
        std::condition_variable freed;           // the parser moved on, or reading ended
        std::condition_variable finished;        // the thread finished a segment
        std::array<size_t, kRingSlots> inSlot{}; // the segment the thread finished in each ring slot
        size_t segments = 0;                     // in the body
        size_t ring = 0;                         // slots in the ring
        size_t reached = 0;                      // the segment the parser is in
        size_t busy = kNone;                     // the segment the thread is deciphering into the ring
        bool stop = false;
    };

    // Whole blocks, and at least enough for the check value to lie in the first segment.
    static size_t SegmentSize() {
        const size_t size = g_nSegmentForTesting != 0 ? g_nSegmentForTesting : kDefaultSegment;
        return std::max<size_t>(3 * kBlockSize, size / kBlockSize * kBlockSize);
    }
    size_t SegmentLength(size_t k) const { return std::min(m_nSegment, m_cipher.size() - k * m_nSegment); }
    // The data part of a slot, behind its gap.
    uint8_t* Slot(size_t slot) const { return m_pSlots.get() + slot * m_nSlotSize + m_nGap; }
    void Decipher(size_t k, uint8_t* data) const {
        BlowfishDecryptEcbInto(m_key, m_cipher.data() + k * m_nSegment, data, SegmentLength(k) / kBlockSize);
    }

    // The second thread: deciphers the segments after the one the parser is in, each into its ring slot
    // once the parser has left the segment the slot held before. It uses `body` only while `busy`.
    static void Work(std::shared_ptr<Shared> shared, const CDecipheredBody* body) {
        const size_t segments = shared->segments;
        const size_t ring = shared->ring;
        std::unique_lock<std::mutex> lock(shared->mutex);
        size_t k = 1;
        for (;;) {
            shared->freed.wait(lock, [&] {
                k = std::max(k, shared->reached + 1);
                return shared->stop || k >= segments || k < shared->reached + ring;
            });
            if (shared->stop || k >= segments) {
                return;
            }
            shared->busy = k;
            lock.unlock();
            body->Decipher(k, body->Slot(k % ring));
            lock.lock();
            shared->busy = kNone;
            shared->inSlot[k % ring] = k;
            ++k;
            shared->finished.notify_all();
        }
    }

    std::span<const uint8_t> m_cipher;
    size_t m_nSegment;  // bytes per segment, whole blocks
    size_t m_nSegments; // segments in the body, at least one
    size_t m_nRing;     // ring slots
    size_t m_nGap;      // room in front of each slot's data for a carried record start
    size_t m_nSlotSize;
    size_t m_nSlotCount; // the ring, then the parser's own two when a second thread may be used
    BlowfishKey m_key;
    std::unique_ptr<uint8_t[]> m_pSlots;

    // The parser's side.
    const uint8_t* m_pView = nullptr;
    size_t m_nViewLength = 0;
    size_t m_nBase = 0;    // body offset of the view's first byte
    size_t m_nCurrent = 0; // segment in view
    size_t m_nOwn = 0;     // the parser's own slot used last
    std::shared_ptr<Shared> m_pShared;
};

void AssignSecret(std::string& target, const std::string& value) {
    WipeString(target);
    target = value;
}

int32_t ClampBodyLength(size_t length) {
    return length > size_t{std::numeric_limits<int32_t>::max()} ? std::numeric_limits<int32_t>::max()
                                                                : static_cast<int32_t>(length);
}

size_t BodyLength(std::span<const uint8_t> file) {
    return file.size() > kHeaderSize ? file.size() - kHeaderSize : 0;
}

bool FitsItsLengthFields(const CCard& card) {
    return card.GetCategory().size() <= MAX_SHORT_TEXT && card.GetDate().size() <= MAX_SHORT_TEXT &&
           card.GetField1().size() <= MAX_SHORT_TEXT && card.GetField2().size() <= MAX_SHORT_TEXT &&
           card.GetField3().size() <= MAX_SHORT_TEXT && card.GetField4().size() <= MAX_SHORT_TEXT &&
           card.GetNote().size() <= MAX_NOTE_TEXT;
}

// Whether every card's texts fit their length fields, so the streamed body can be written whole.
bool AllTextsFit(const CCardStore& store) {
    for (int index = 0; index < CATEGORY_COUNT; ++index) {
        const CCardArray& array = store.GetCategoryArray(index);
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            if (!FitsItsLengthFields(*array.GetCard(i))) {
                return false;
            }
        }
    }
    return true;
}

// Lays the body out a chunk at a time and hands each chunk to the sink, enciphered while it is still in
// the cache when a key is given: no buffer of the whole body is filled, enciphered, copied and wiped in
// separate passes, and the cards in clear never sit in one large buffer. Chunks are whole blocks, so the
// bytes are exactly those of enciphering the whole body at once (ECB).
class CBodyStream {
public:
    CBodyStream(CByteSink& sink, const BlowfishKey* key)
        : m_sink(sink), m_pKey(key), m_pBuffer(std::make_unique_for_overwrite<uint8_t[]>(kCapacity)) {}
    ~CBodyStream() { WipeBytes(m_pBuffer.get(), kCapacity); }
    CBodyStream(const CBodyStream&) = delete;
    CBodyStream& operator=(const CBodyStream&) = delete;

    bool PutBytes(const uint8_t* data, size_t len) {
        if (len > kCapacity - m_nPos) {
            return false;
        }
        std::memcpy(m_pBuffer.get() + m_nPos, data, len);
        m_nPos += len;
        return Drain();
    }
    // A record always fits behind less than a chunk; the writer still checks every length and the room.
    bool Put(const CCard& card) {
        CRecordWriter writer(m_pBuffer.get(), kCapacity, m_nPos);
        if (!writer.Put(card)) {
            return false;
        }
        m_nPos = writer.GetPos();
        return Drain();
    }
    // Zero padding to whole blocks, then the rest to the sink.
    bool Finish() {
        const size_t padding = (kBlockSize - m_nPos % kBlockSize) % kBlockSize;
        std::memset(m_pBuffer.get() + m_nPos, 0, padding);
        m_nPos += padding;
        return m_nPos == 0 || Send(0, m_nPos);
    }
    uint64_t GetWritten() const { return m_nWritten; }
    // The sink refused bytes (it knows why), as opposed to a record that could not be laid out.
    bool SinkFailed() const { return m_bSinkFailed; }

private:
    static constexpr size_t kChunk = 64 * 1024;
    static constexpr size_t kCapacity = kChunk + kMaxRecordSize + kBlockSize;
    static_assert(kChunk % kBlockSize == 0);

    // Sends every whole chunk and keeps the rest (less than a chunk) at the front, so the next record
    // always fits.
    bool Drain() {
        size_t sent = 0;
        for (; m_nPos - sent >= kChunk; sent += kChunk) {
            if (!Send(sent, kChunk)) {
                return false;
            }
        }
        if (sent != 0) {
            std::memmove(m_pBuffer.get(), m_pBuffer.get() + sent, m_nPos - sent);
            m_nPos -= sent;
        }
        return true;
    }
    bool Send(size_t from, size_t len) {
        uint8_t* bytes = m_pBuffer.get() + from;
        if (m_pKey != nullptr) {
            BlowfishEncryptEcb(*m_pKey, bytes, len / kBlockSize);
        }
        m_nWritten += len;
        m_bSinkFailed = !m_sink.Write(bytes, len);
        return !m_bSinkFailed;
    }

    CByteSink& m_sink;
    const BlowfishKey* m_pKey;
    std::unique_ptr<uint8_t[]> m_pBuffer;
    size_t m_nPos = 0;
    uint64_t m_nWritten = 0;
    bool m_bSinkFailed = false;
};

bool SaveFile(CCardStore& store, CByteSink& sink, const MessageSink& message, bool encrypted) {
    // Every text is checked before the first byte goes out, so a body that cannot be made fails the save
    // with nothing written.
    uint32_t bodySize = 0;
    uint32_t padding = 0;
    if (!ComputeBodySize(store, bodySize, padding)) {
        Report(message, kMsgBadLayout);
        return false;
    }
    store.m_digest = Sha1OfText(store.m_strPassword);
    if (!AllTextsFit(store)) {
        Report(message, kMsgBadLayout);
        return false;
    }
    if (encrypted && store.m_strPassword.empty()) {
        Report(message, kMsgNoPassword);
        return false;
    }
    if (!WriteFileHeader(sink, encrypted)) {
        Report(message, kMsgHeaderWrite);
        return false;
    }

    // One key schedule for the whole body.
    BlowfishKey key;
    if (encrypted) {
        BlowfishSetKey(key, reinterpret_cast<const uint8_t*>(store.m_strPassword.data()),
                       store.m_strPassword.size());
    }
    bool ok;
    {
        CBodyStream stream(sink, encrypted ? &key : nullptr);
        ok = stream.PutBytes(store.m_digest.data(), kV2CheckSize);
        for (int index : kFileCategoryOrder) {
            const CCardArray& array = store.GetCategoryArray(index);
            for (int32_t i = 0; ok && i < array.GetCount(); ++i) {
                ok = stream.Put(*array.GetCard(i));
            }
        }
        ok = ok && stream.Finish();
        // Neither can happen once the texts are checked; a body that disagrees with its size is no card
        // file.
        if ((!ok && !stream.SinkFailed()) || (ok && stream.GetWritten() != bodySize)) {
            Report(message, kMsgBadLayout);
            ok = false;
        }
    }
    if (encrypted) {
        BlowfishWipe(key);
    }
    return ok;
}

} // namespace

void SetDecipherSegmentForTesting(size_t bytes) {
    g_nSegmentForTesting = bytes;
}

uint32_t BlockCount(uint32_t bytes) {
    return bytes / kBlockSize + (bytes % kBlockSize != 0 ? 1 : 0);
}

bool ComputeBodySize(const CCardStore& store, uint32_t& bodySize, uint32_t& padding) {
    const uint64_t n = kV2CheckSize + store.GetTotalStoredSize();
    const uint64_t size = (n + kBlockSize - 1) / kBlockSize * kBlockSize;
    if (size > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    bodySize = static_cast<uint32_t>(size);
    padding = static_cast<uint32_t>(size - n);
    return true;
}

bool LayoutBody(CCardStore& store, std::vector<uint8_t>& body, const MessageSink& message) {
    WipeBytes(body.data(), body.size());
    body.clear();
    uint32_t bodySize = 0;
    uint32_t padding = 0;
    if (!ComputeBodySize(store, bodySize, padding)) {
        Report(message, kMsgBadLayout);
        return false;
    }
    body.assign(bodySize, 0);

    store.m_digest = Sha1OfText(store.m_strPassword);
    std::memcpy(body.data(), store.m_digest.data(), kV2CheckSize);

    CRecordWriter writer(body.data(), body.size(), kV2CheckSize);
    bool ok = true;
    for (int index : kFileCategoryOrder) {
        const CCardArray& array = store.GetCategoryArray(index);
        for (int32_t i = 0; ok && i < array.GetCount(); ++i) {
            ok = writer.Put(*array.GetCard(i));
        }
    }
    // The file must say exactly what the cards hold: a short or overlong layout is not written at all.
    if (!ok || writer.GetPos() + padding != body.size()) {
        WipeBytes(body.data(), body.size());
        body.clear();
        Report(message, kMsgBadLayout);
        return false;
    }
    return true;
}

bool WriteFileHeader(CByteSink& sink, bool encrypted) {
    std::array<uint8_t, kHeaderSize> header{};
    std::memcpy(header.data(), encrypted ? kMarkerEncrypted : kMarkerPlain, kMarkerSize);
    std::memcpy(header.data() + kMarkerSize, kVersion1002, kVersionSize);
    return sink.Write(header.data(), header.size());
}

bool IsEncryptedFile(std::span<const uint8_t> file) {
    return StartsWith(file, 0, kMarkerEncrypted, kMarkerSize);
}

bool SavePlain(CCardStore& store, CByteSink& sink, const MessageSink& message) {
    return SaveFile(store, sink, message, false);
}

bool SaveEncrypted(CCardStore& store, CByteSink& sink, const MessageSink& message) {
    return SaveFile(store, sink, message, true);
}

bool LoadPlain(CCardStore& store, std::span<const uint8_t> file, const MessageSink& message) {
    if (file.empty()) {
        return false;
    }
    if (!StartsWith(file, 0, kMarkerPlain, kMarkerSize)) {
        Report(message, kMsgNotQuorrel);
        return false;
    }
    const size_t length = BodyLength(file);
    store.m_nBodyLength = ClampBodyLength(length);
    store.m_readReport = {};
    // Only the old version carries the short check value; anything else is taken as the current one.
    const size_t checkSize =
        StartsWith(file, kMarkerSize, kVersion1001, kVersionSize) ? kV1CheckSize : kV2CheckSize;
    ParseBody(store, file.subspan(file.size() - length), checkSize);
    // The writer fills whole blocks: a body that does not end on one was cut off.
    if (length % kBlockSize != 0) {
        store.m_readReport.bDamaged = true;
    }
    return true;
}

bool LoadEncrypted(CCardStore& store, std::span<const uint8_t> file, const PasswordPrompt& prompt,
                   const MessageSink& message) {
    if (file.empty()) {
        return false;
    }
    const size_t length = BodyLength(file);
    // The block count is a 32-bit number: a larger body is no card file this program wrote.
    if (!IsEncryptedFile(file) || length > std::numeric_limits<uint32_t>::max() - (kBlockSize - 1)) {
        Report(message, kMsgNotQuorrel);
        return false;
    }
    store.m_nBodyLength = ClampBodyLength(length);
    store.m_readReport = {};

    std::optional<std::string> entry = prompt ? prompt() : std::nullopt;
    if (!entry) {
        return false;
    }
    AssignSecret(store.m_strEnteredPassword, *entry);
    const bool empty = entry->empty();
    if (empty) {
        Report(message, kMsgNoEntry);
    }

    // A file that ends at or inside its header has no check value to match.
    if (length == 0) {
        WipeString(*entry);
        Report(message, kMsgWrongPassword);
        return false;
    }
    const bool v1 = StartsWith(file, kMarkerSize, kVersion1001, kVersionSize);
    const bool v2 = StartsWith(file, kMarkerSize, kVersion1002, kVersionSize);
    if (!v1 && !v2) {
        WipeString(*entry);
        return false;
    }
    // Without a password the body stays enciphered; it is refused even if its first bytes happened to
    // equal the empty text's check value.
    if (empty) {
        Report(message, kMsgWrongPassword);
        return false;
    }

    // A trailing partial block cannot be deciphered: its bytes are neither check value nor cards.
    const size_t usable = length / kBlockSize * kBlockSize;
    CDecipheredBody body(file.subspan(kHeaderSize, usable), *entry);
    const std::span<const uint8_t> start = body.From(0);
    const bool match = v1 ? CheckPasswordV1(store, start.data(), start.size())
                          : CheckPasswordV2(store, start.data(), start.size());
    if (!match) {
        WipeString(*entry);
        Report(message, kMsgWrongPassword);
        return false;
    }
    AssignSecret(store.m_strPassword, *entry);
    WipeString(*entry);
    store.m_bEncryptOnSave = 1;
    body.DecipherAhead();

    // The same walk as ParseBody, over a view that moves along the body.
    CCardFiler filer(store);
    if (usable != length) {
        filer.SetDamaged(); // a cut-off end: the last block is partial
    }
    size_t pos = v1 ? kV1CheckSize : kV2CheckSize;
    RecordView record;
    bool bCutOff = false;
    while (pos < usable && usable - pos > kRecordMinRemainder) {
        const std::span<const uint8_t> bytes = body.From(pos);
        size_t taken = 0;
        if (ScanRecord(bytes, taken, record)) {
            filer.File(record);
            pos += taken;
        } else if (!body.More(pos)) {
            bCutOff = true; // the record runs past the end of the body
            break;
        }
    }
    // The tail may start in the view and end in the next segment.
    const size_t rest = pos < usable ? usable - pos : 0;
    std::span<const uint8_t> tail = rest == 0 ? std::span<const uint8_t>() : body.From(pos);
    if (tail.size() < rest && body.More(pos)) {
        tail = body.From(pos);
    }
    filer.Finish(tail.first(std::min(tail.size(), rest)), bCutOff || tail.size() < rest);
    return true;
}

bool LoadCardFile(CCardStore& store, std::span<const uint8_t> file, const PasswordPrompt& prompt,
                  const MessageSink& message) {
    if (file.empty()) {
        return false;
    }
    return IsEncryptedFile(file) ? LoadEncrypted(store, file, prompt, message)
                                 : LoadPlain(store, file, message);
}

void ParseBody(CCardStore& store, std::span<const uint8_t> body, size_t checkSize) {
    CCardFiler filer(store);
    // A body too short for its check value was cut off.
    if (body.size() < checkSize) {
        filer.SetDamaged();
    }
    size_t pos = checkSize;
    RecordView record;
    bool bCutOff = false;
    while (pos < body.size() && body.size() - pos > kRecordMinRemainder) {
        if (!ScanRecord(body, pos, record)) {
            bCutOff = true;
            break;
        }
        filer.File(record);
    }
    filer.Finish(pos < body.size() ? body.subspan(pos) : std::span<const uint8_t>(), bCutOff);
}

bool ReadCardRecord(std::span<const uint8_t> body, size_t& pos, CCard& card) {
    RecordView record;
    if (!ScanRecord(body, pos, record)) {
        return false;
    }
    const auto& t = record.texts;
    card = CCard(t[kCategoryText], t[kDateText], t[kField1Text], t[kField2Text], t[kField3Text],
                 t[kField4Text], t[kNoteText], record.autoAccess, record.newWindow);
    return true;
}
