// The process-wide cache of parsed profile files, keyed by path and checked
// against the file's size, modification time and inode on every read, and
// the atomic write of a profile file (temporary file renamed into place).
#pragma once

#include "platform/ProfileDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform {

class ProfileFileCache {
public:
    enum class Status { Ok, Missing, Error };
    struct Result {
        Status status = Status::Missing;
        std::shared_ptr<const ProfileDocument> document; // set when Ok
    };

    static ProfileFileCache& Instance();

    // The current parsed form of the file; Missing when the file or its
    // folder does not exist, Error when it exists but cannot be read.
    Result Load(const std::string& path);
    // Writes the document in its encoding and line ends through a
    // temporary file in the same folder, keeps the mode of a file it
    // replaces and caches the result. A file that held bytes no encoding of
    // it reads is first copied beside it (".bad") and the copy named in a
    // box. False when anything fails; the old file is then untouched.
    // While writes are deferred, Store only updates the cache (reads see
    // the pending document) and the file is written when deferral ends.
    bool Store(const std::string& path, ProfileDocument document);
    void Flush();
    // For a program's start, which names what it finds in its own box: a
    // file that holds bytes no encoding of it reads is copied beside it now
    // (".bad", or ".bad1", ... beside earlier copies) and written anew from
    // what reads of it. The copy's name; "" when the file reads whole or is
    // missing, or could not be kept (it is then left as it was).
    std::string KeepUnreadFileAside(const std::string& path);

    // While writes are deferred and the file already has a pending document
    // that nobody else holds, applies the edit to it in place (no copy of
    // the whole file a key) and returns true; false when the caller must do
    // the load-edit-store cycle. Readers wait for the edit.
    bool EditPendingInPlace(const std::string& path, const std::function<bool(ProfileDocument&)>& edit);

    // Deferral nests; EndDeferral of the outermost level writes every
    // pending file and returns false when any write failed.
    void BeginDeferral();
    bool EndDeferral();
    bool IsDeferring();

    // Held across a load-edit-store cycle so that two threads writing keys of
    // one file do not lose one of the keys.
    std::mutex& WriteMutex() { return m_writeMutex; }

private:
    struct Stamp {
        std::int64_t size = -1;
        std::int64_t mtimeNs = 0;
        std::uint64_t inode = 0;
        std::uint64_t device = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const ProfileDocument> document;
        bool pending = false; // written to the cache only, file still to write
    };

    std::shared_ptr<const ProfileDocument> Cached(const std::string& path, const Stamp& stamp);
    void Remember(const std::string& path, const Stamp& stamp,
                  std::shared_ptr<const ProfileDocument> document);
    void Forget(const std::string& path);
    Result ReadAndParse(const std::string& path);
    std::shared_ptr<const ProfileDocument> Pending(const std::string& path);
    // keptAs, when given, gets the name of a copy kept of an unread file,
    // which is then not named in a box.
    bool WriteFile(const std::string& path, ProfileDocument document, std::string* keptAs = nullptr);
    std::string KeepUnreadFile(const std::string& path, const std::string& target, bool tell);

    std::mutex m_mutex; // guards m_entries, m_deferDepth and m_keptAside
    std::unordered_map<std::string, Entry> m_entries;
    int m_deferDepth = 0;
    std::unordered_map<std::string, std::string>
        m_keptAside;         // unread files copied aside, not yet replaced: their copies
    std::mutex m_writeMutex; // serialises the load-edit-store cycles of all writers
};

// The text naming an unread file and the copy kept of it.
std::string UnreadFileKeptText(const std::string& path, const std::string& aside);

} // namespace platform
