#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kov::test {

// The program kdb_peer, which lies beside the tests, started with `arguments` in the current directory and with this
// program's environment. It is killed with the object, if it still runs.
class PeerProgram {
public:
    explicit PeerProgram(const std::vector<std::string>& arguments);
    PeerProgram(const PeerProgram&) = delete;
    PeerProgram& operator=(const PeerProgram&) = delete;
    ~PeerProgram() { kill(); }

    // Its exit code once it has ended, within `limit`; nothing while it runs.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
    // As the system ends a program that is killed: it closes nothing itself. Waits for the end.
    void kill();

private:
    struct Process;
    struct ProcessCloser {
        void operator()(Process* process) const;
    };
    std::unique_ptr<Process, ProcessCloser> process_;
    std::optional<int> exit_code_;
};

// Runs `ready` until it answers true, for at most `limit`. Answers its last answer.
bool within(std::chrono::milliseconds limit, const std::function<bool()>& ready);

}  // namespace kov::test
