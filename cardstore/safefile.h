#pragma once
// Writing a file so that a failure at any point leaves the previous file whole: the bytes go to an
// unnamed temporary file in the target's folder, are flushed to disk and only then given a name that is
// renamed over the target. A save killed part-way leaves no copy of the cards behind.
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "cardstore/bytesink.h"

class CSafeFileWriter : public CByteSink {
public:
    CSafeFileWriter() = default;
    ~CSafeFileWriter() override; // an uncommitted temporary is removed
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // Creates the temporary next to `path` (next to the file a symbolic link points to, even one not made
    // yet). An existing target's permission bits are kept, and its owner and group where the system lets
    // us; a new file is created readable and writable by its owner only. Leftovers of earlier saves of
    // the same file that no live process is writing are removed first.
    bool Open(const std::string& path);
    bool Write(const uint8_t* data, size_t len) override;
    // Flushes, renames over the target and syncs the folder. False leaves the target as it was.
    bool Commit();
    void Abort();
    // Why the last step failed, for the user.
    const std::string& GetError() const { return m_strError; }

    // Test seam: from now on every writer in the process fails, as on a full disk, once it has written
    // this many bytes in total (the bytes up to the limit reach its temporary). nullopt switches it off.
    static void SetFailAfterForTesting(std::optional<uint64_t> bytes);
    // Test seam: the writer behaves as on a file system without unnamed temporary files, and names its
    // temporary from the start.
    static void SetNamedTemporaryForTesting(bool named);

private:
    bool OpenNamedTemporary(const std::string& folder);

    std::string m_strPath;     // the file written: the target, links followed
    std::string m_strTempPath; // the temporary's name while it has one
    std::string m_strError;
    int m_fd = -1;
    bool m_bUnnamed = false; // the temporary has no name until Commit
    uint64_t m_nWritten = 0;
    bool m_bFailed = false;
};

// The name of the temporary a save of `path` uses beside it: "." + file name + "." + 12 hex digits +
// ".tmp". True when `name` (a name in the target's folder) is one of them.
bool IsSaveTemporaryOf(const std::string& name, const std::string& path);

// Reads a whole file; nullopt (with the reason in *error) when it cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string* error);
// Reads a card file: only a regular file, and only when it is no longer than a card file can be (the
// header and a body whose length fits 32 bits). Anything else is refused at once, before a byte of it
// is read, so a device, a pipe or a huge file neither blocks nor fills the memory.
std::optional<std::vector<uint8_t>> ReadCardFileBytes(const std::string& path, std::string* error);
// The first step of ReadCardFileBytes, for a reader that wants only part of the file: the open
// descriptor and the file's size, or -1 with the reason in *error.
int OpenCardFile(const std::string& path, uint64_t& size, std::string* error);
// The longest file ReadCardFileBytes takes.
constexpr uint64_t kMaxCardFileSize = 21 + uint64_t{0xFFFFFFFF};
