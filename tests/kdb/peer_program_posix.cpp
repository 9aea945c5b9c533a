#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "kdb/peer_program.h"
#include "runtime/file_name.h"
#include "runtime/os.h"

extern char** environ;

namespace kov::test {

struct PeerProgram::Process {
    pid_t id = -1;
};

void PeerProgram::ProcessCloser::operator()(Process* process) const { delete process; }

PeerProgram::PeerProgram(const std::vector<std::string>& arguments) : process_(new Process) {
    const std::string path = join_path(os::program_directory(), "kdb_peer");
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&process_->id, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) exit_code_ = -1;
}

std::optional<int> PeerProgram::wait_for_exit(std::chrono::milliseconds limit) {
    within(limit, [&] {
        int status = 0;
        if (!exit_code_ && waitpid(process_->id, &status, WNOHANG) == process_->id)
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exit_code_.has_value();
    });
    return exit_code_;
}

void PeerProgram::kill() {
    if (exit_code_) return;
    ::kill(process_->id, SIGKILL);
    int status = 0;
    waitpid(process_->id, &status, 0);
    exit_code_ = -1;
}

}  // namespace kov::test
