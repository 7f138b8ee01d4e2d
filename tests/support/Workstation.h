#pragma once

#include "db/Database.h"
#include "db/Statement.h"
#include "support/TestDatabase.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace quorvane::test {

// A second workstation on the same database: a connection of its own, made and used on a thread
// of its own (a connection belongs to the thread that made it). It does one piece of work and
// keeps what the work returned, or the text of what it threw.
template <typename Outcome>
class Workstation {
public:
    Workstation(ScratchDatabase& scratch, std::function<Outcome(Database&)> work)
        : thread_([this, &scratch, work = std::move(work)] {
              try {
                  std::unique_ptr<Database> db = scratch.connect();
                  db->ConnOpen();  // connected before the work is timed
                  db->ConnClose();
                  started_ = true;
                  outcome_ = work(*db);
              } catch (const std::exception& failure) {
                  error_ = failure.what();
              }
              done_ = true;
          }) {}
    ~Workstation() { join(); }
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool started() const { return started_; }
    bool done() const { return done_; }
    // After join().
    const Outcome& outcome() const { return outcome_; }
    const std::string& error() const { return error_; }

private:
    std::atomic<bool> started_{false};
    std::atomic<bool> done_{false};
    Outcome outcome_{};
    std::string error_;
    // Last: the thread starts once everything it writes to is in place.
    std::thread thread_;
};

// Waits until `other`'s work waits for a lock this side holds. False when it finished instead:
// it did not wait at all.
template <typename Outcome>
bool WaitsForTheLock(ScratchDatabase& scratch, const Workstation<Outcome>& other) {
    using namespace std::chrono_literals;
    while (!other.started()) {
        std::this_thread::sleep_for(1ms);
    }
    if (scratch.backend() == Backend::Postgres) {
        std::unique_ptr<Database> probe = scratch.connect();
        const Statement waiting(QStringLiteral(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
            "AND wait_event_type = 'Lock'"));
        while (!other.done() && probe->LookupLong(waiting) == 0) {
            std::this_thread::sleep_for(5ms);
        }
    } else {
        // SQLite shows no waiting writer; give it the time to reach its BEGIN IMMEDIATE.
        std::this_thread::sleep_for(300ms);
    }
    return !other.done();
}

}  // namespace quorvane::test
