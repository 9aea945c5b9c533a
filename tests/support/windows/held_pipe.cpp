#include "support/windows/held_pipe.h"

#include "support/windows/desktop.h"

namespace kov::test {

HeldPipe::HeldPipe()
    : name_("//./pipe/kovrun-test-" + std::to_string(GetCurrentProcessId())),
      pipe_(CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                             64, 64, 0, nullptr)),
      done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

HeldPipe::~HeldPipe() {
    CloseHandle(done_);
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
}

std::string HeldPipe::read_in_kpl() const {
    return "    vars pipe = sm_fio_open(\"" + name_ + "\", \"r\")\n    call sm_fio_gets(pipe, 10)\n" +
           "    call sm_fio_close(pipe)\n";
}

bool HeldPipe::waits() {
    if (pipe_ == INVALID_HANDLE_VALUE) return false;
    DisconnectNamedPipe(pipe_);
    ResetEvent(done_);
    operation_ = OVERLAPPED{.hEvent = done_};
    return !ConnectNamedPipe(pipe_, &operation_) && GetLastError() == ERROR_IO_PENDING;
}

bool HeldPipe::release() {
    ResetEvent(done_);
    operation_ = OVERLAPPED{.hEvent = done_};
    return (WriteFile(pipe_, "go\n", 3, nullptr, &operation_) || GetLastError() == ERROR_IO_PENDING) && ended();
}

bool HeldPipe::ended() const {
    return wait_until([&] { return WaitForSingleObject(done_, 0) == WAIT_OBJECT_0; });
}

}  // namespace kov::test
