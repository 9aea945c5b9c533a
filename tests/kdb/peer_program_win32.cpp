#include <windows.h>

#include "kdb/peer_program.h"
#include "runtime/file_name.h"
#include "runtime/os.h"
#include "support/windows/program.h"

namespace kov::test {

struct PeerProgram::Process {
    PROCESS_INFORMATION info{};
};

void PeerProgram::ProcessCloser::operator()(Process* process) const {
    if (process->info.hProcess) CloseHandle(process->info.hProcess);
    if (process->info.hThread) CloseHandle(process->info.hThread);
    delete process;
}

PeerProgram::PeerProgram(const std::vector<std::string>& arguments) : process_(new Process) {
    std::string command_line = "\"" + join_path(os::program_directory(), "kdb_peer.exe") + "\"";
    for (const std::string& argument : arguments) command_line += " " + argument;
    if (start_process(command_line, false, 0, {}, process_->info) != 0) exit_code_ = -1;
}

std::optional<int> PeerProgram::wait_for_exit(std::chrono::milliseconds limit) {
    if (exit_code_) return exit_code_;
    DWORD code = 0;
    if (WaitForSingleObject(process_->info.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process_->info.hProcess, &code))
        exit_code_ = static_cast<int>(code);
    return exit_code_;
}

// As the system does for a program that is ended from outside.
void PeerProgram::kill() {
    if (exit_code_) return;
    TerminateProcess(process_->info.hProcess, EXIT_FAILURE);
    WaitForSingleObject(process_->info.hProcess, INFINITE);
    exit_code_ = -1;
}

}  // namespace kov::test
