// How the programs that open one database file keep out of each other's way: one of them holds it and may change it,
// and the others read it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/files.h"

namespace kov::kdb {

// What the programs on one database file share in memory, named after the file: how many times its holder has
// begun or ended writing blocks back (odd while it writes), and how many readers are waiting to get a word in.
struct SharedCounts {
    uint64_t writes = 0;
    uint32_t waiting_readers = 0;
};

// One program's view of the shared counts. Only the holder makes them; a reader finds them, or not.
class SharedMemory {
public:
    // Null when there are none, or where the system cannot share them.
    static std::unique_ptr<SharedMemory> open(std::FILE* database, bool make);
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    // The holder's, before it lets go of the file, takes their name away.
    ~SharedMemory();

    SharedCounts& counts() { return *counts_; }
    // False once the holder that made them has closed the file.
    bool is_current() const;

private:
    struct System;
    SharedMemory(std::unique_ptr<System> system, SharedCounts* counts);
    std::unique_ptr<System> system_;
    SharedCounts* counts_;
};

// The lock lies far beyond the last byte that a database file can have, where no read or write of its blocks goes, so
// it keeps nobody from reading it. The system lets go of it when the program ends, however it ends.
class DatabaseLock {
public:
    // `file` is open on the database, for update in the program that is to hold it. With a null file, or on a file
    // system without locks, nobody is kept out.
    explicit DatabaseLock(File file);
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;
    ~DatabaseLock();

    // Holds the database for writing, for as long as this lives. False, at once, when another program holds it.
    bool hold();
    bool holds() const { return held_; }

    // The holder's writing of blocks. It costs no call to the system, unless a reader has waited too long.
    class Writing {
    public:
        explicit Writing(DatabaseLock& lock);
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;
        ~Writing();

    private:
        DatabaseLock& lock_;
        bool locked_ = false;
    };

    // A reader's: runs `read` again until the holder wrote nothing while it ran. A failure of a run that met a
    // writing is not reported.
    void read_whole(const std::function<void()>& read);

private:
    enum class Kind { shared, exclusive };
    enum class Answer { taken, refused, not_supported };
    // Bytes counted from the first lock byte: the holder's, and the one that keeps writers and long waiting
    // readers apart.
    enum class Place { holder = 0, blocks = 1 };

    // The system's side, one for each system.
    Answer lock(Place place, Kind kind, bool wait);
    void unlock(Place place);
    bool is_held_by_another();

    // True when the read saw no writing.
    bool read_once(const std::function<void()>& read, bool waited_long);

    File file_;
    bool held_ = false;
    std::unique_ptr<SharedMemory> shared_;  // the holder's
};

}  // namespace kov::kdb
