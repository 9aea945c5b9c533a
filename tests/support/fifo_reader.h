// A device of a test's own, on POSIX: a fifo whose reader takes in everything written into it, so that a test can
// save to a device and see what reached it, and whether it is still a device afterwards, without touching a real one.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace kov::test {

class FifoReader {
public:
    // Makes the fifo at `path` and opens it for reading, so that a writer's open does not wait.
    explicit FifoReader(std::string path) : path_(std::move(path)) {
        if (mkfifo(path_.c_str(), S_IRUSR | S_IWUSR) != 0) throw std::runtime_error("no fifo at " + path_);
        descriptor_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor_ < 0) throw std::runtime_error("fifo not opened: " + path_);
        reader_ = std::thread([this] { drain(); });
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    ~FifoReader() {
        stop();
        close(descriptor_);
    }

    // Everything written so far, once every writer has closed the fifo. Called once.
    std::string take() {
        stop();
        return std::move(bytes_);
    }

    // Whether the path still names a fifo, rather than something that took its place.
    bool still_a_fifo() const { return std::filesystem::is_fifo(std::filesystem::symlink_status(path_)); }

private:
    void stop() {
        stopping_ = true;
        if (reader_.joinable()) reader_.join();
    }

    // A read that finds nothing after the stop was asked for has emptied the fifo, since the writers had closed.
    void drain() {
        char buffer[4096];
        for (;;) {
            const bool last = stopping_;
            const ssize_t count = read(descriptor_, buffer, sizeof buffer);
            if (count > 0) {
                bytes_.append(buffer, static_cast<size_t>(count));
            } else if (last) {
                return;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    std::string path_;
    int descriptor_ = -1;
    std::atomic<bool> stopping_ = false;
    std::string bytes_;
    std::thread reader_;
};

}  // namespace kov::test
