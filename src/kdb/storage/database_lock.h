// How the programs that open one database file keep out of each other's way: one of them holds it and may change it,
// and the others read it, never while it writes blocks back.
#pragma once

#include <functional>

#include "runtime/files.h"

namespace kov::kdb {

// The locks lie far beyond the last byte that a database file can have, where no read or write of its blocks goes, so
// they keep nobody from reading it. The system lets go of them when the program ends, however it ends. Nothing but the
// file itself is shared, so the guard works for every program that may read the file, on this machine or another.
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

    // The holder's writing of blocks: it waits for the reads that are under way, and the reads that begin meanwhile
    // wait for it, so that readers who take turns cannot keep it waiting, however many they are.
    class Writing {
    public:
        explicit Writing(DatabaseLock& lock);
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;
        ~Writing();

    private:
        DatabaseLock& lock_;
        bool locked_ = false;
        bool gate_shut_ = false;
    };

    // A reader's: runs `read` while the holder writes nothing, waiting for a writing that waits or has begun to end.
    void read_whole(const std::function<void()>& read);

private:
    enum class Kind { shared, exclusive };
    enum class Answer { taken, refused, not_supported };
    // Bytes counted from the first lock byte: the holder's; the one that keeps writing and reading apart; the gate,
    // which the holder shuts while it waits for the reads under way; and the sign that it keeps up while it does not
    // wait. A reader that finds the sign up goes straight to the blocks: its try of the sign is refused and takes
    // nothing, and it leaves the gate alone. A reader that finds the sign down passes the gate first, holding it only
    // for the two calls that take it and let it go.
    enum class Place { holder = 0, blocks = 1, gate = 2, sign = 3 };

    // The system's side, one for each system.
    Answer lock(Place place, Kind kind, bool wait);
    void unlock(Place place);

    File file_;
    bool held_ = false;
    bool sign_up_ = false;
};

}  // namespace kov::kdb
