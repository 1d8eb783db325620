#pragma once
// Named pipes given as files. Opening one for reading waits for a writer, so a
// reader that fails to refuse it would hang its test for ever: the rescue
// opens every pipe for writing once its time is up, which ends such a wait,
// and records that it had to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quelta::testing {

class PipeRescue {
public:
    // Makes the pipes (named by full path) and starts the clock.
    explicit PipeRescue(std::vector<std::string> pipes, std::chrono::seconds patience = std::chrono::seconds(20))
        : pipes_(std::move(pipes)) {
        for (const auto& p : pipes_) made_ = made_ && ::mkfifo(p.c_str(), 0600) == 0;
        thread_ = std::thread([this, patience] {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto deadline = std::chrono::steady_clock::now() + patience;
            while (!done_) {
                if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && !done_) {
                    rescued_ = true;
                    for (const auto& p : pipes_) {
                        const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
                        if (fd >= 0) ::close(fd);
                    }
                    cv_.wait_for(lock, std::chrono::milliseconds(200));
                }
            }
        });
    }
    ~PipeRescue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
        for (const auto& p : pipes_) ::unlink(p.c_str());
    }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;

    bool made() const { return made_; }
    // True once a reader had to be freed from a pipe it opened.
    bool rescued() const { return rescued_; }

private:
    std::vector<std::string> pipes_;
    bool made_ = true;
    std::atomic<bool> rescued_{false};
    bool done_ = false;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::thread thread_;
};

}  // namespace quelta::testing
