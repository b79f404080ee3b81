/*
 * Plays jobs in forked processes that draw job indices from a counter in shared memory and report
 * over one pipe each. A worker sends a start line before a run and a result line after it, so the
 * pool knows which job is lost if the process ends in between. One loop in the parent reads the
 * pipes, enforces the time limit, reaps ended workers and starts replacements while jobs remain.
 * Results reach the handler from that loop alone, so the handler needs no locking against the
 * workers.
 */
#include "WorkerPool.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <sstream>
#include <system_error>

#include "common/PlayTestLevel.h"
#include "engine/FileIo.h"

namespace Fondant::Bot {

namespace {

using Clock = std::chrono::steady_clock;

// Tabs separate the fields and a newline ends the message, so free text must hold neither. The
// replacement is not undone on decoding.
std::string Clean(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

// The child's whole life after the fork: it leaves through _exit and never returns into the pool's
// code. fd is the write end of its pipe.
[[noreturn]] void WorkerMain(int fd, std::atomic<size_t>* next, const JobList& jobs,
                             const PoolSettings& settings, const std::filesystem::path& scratch) {
    int status = 0;
    try {
        if (settings.level) {
            Game::Common::PlayTestLevel::Set(*settings.level);
        }
        // One runner serves all jobs of this worker; it is not built when the settings supply
        // their own play function.
        std::unique_ptr<BotRunner> runner;
        if (!settings.play) {
            runner = std::make_unique<BotRunner>(scratch);
        }
        // A result and the start of the next job go in one write: one wake of the pool per run.
        std::string message;
        // The atomic increment gives each index to one worker only. Each worker that runs out of
        // jobs also increments once more, so the counter can end above the job count.
        size_t index = next->fetch_add(1);
        while (index < jobs.size()) {
            message += "S\t" + std::to_string(index) + "\n";
            if (!Lumo::WriteAll(fd, message)) {
                break;
            }
            RunRequest request{jobs[index].level, jobs[index].seed, settings.strategy, settings.thinkSeconds};
            RunResult result;
            try {
                // An exception in one run becomes that job's failure result, and the worker
                // carries on with the next job.
                result = runner ? runner->Run(request) : settings.play(request);
            } catch (const std::exception& error) {
                result.level = request.level;
                result.seed = request.seed;
                result.failures.push_back(std::string("exception: ") + error.what());
            }
            // The result waits until the next index is known. If there is another job, the loop
            // adds its start line and sends both together; otherwise the result is sent alone
            // here, as no later write would carry it.
            message = WorkerPool::EncodeResult(index, result);
            index = next->fetch_add(1);
            if (index >= jobs.size() && !Lumo::WriteAll(fd, message)) {
                break;
            }
        }
    } catch (const std::exception& error) {
        // Reached by errors outside a run, such as a runner that cannot be built. The pool prints
        // this line but ties it to no job.
        Lumo::WriteAll(fd, "E\t" + Clean(error.what()) + "\n");
        status = 3;
    }
    ::close(fd);
    // No exit handlers: they belong to the parent's copy of the process.
    ::_exit(status);
}

// A scratch directory of its own for each worker, made and removed by the pool, so that even
// a killed worker leaves nothing behind.
std::filesystem::path MakeScratch(const std::filesystem::path& root) {
    std::string pattern = (root / "fondant-bot-XXXXXX").string();
    // mkdtemp writes the chosen name into its argument, so it needs a writable buffer with a
    // terminating zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot make a scratch directory under " + root.string());
    }
    return buffer.data();
}

// The pool's record of one child. pending holds bytes not yet ended by a newline, and current is
// -1 while no started job awaits its result.
struct Worker {
    pid_t pid = -1;
    std::filesystem::path scratch;
    int fd = -1;
    std::string pending;
    long current = -1;  // the job it is on
    Clock::time_point since;
    bool killed = false;
};

}  // namespace

// Thirteen fixed fields come first, the last being the number of open goals. The goals follow,
// then the number of failures and the failures themselves, so both lists can vary in length.
std::string WorkerPool::EncodeResult(size_t jobIndex, const RunResult& r) {
    std::ostringstream out;
    out << "R\t" << jobIndex << '\t' << r.level << '\t' << r.seed << '\t' << (r.won ? 1 : 0) << '\t'
        << r.stars << '\t' << r.score << '\t' << (r.timed ? 1 : 0) << '\t' << r.limitLeft << '\t'
        << r.movesMade << '\t' << r.gameSeconds << '\t' << r.frames << '\t' << r.openGoals.size();
    for (const auto& goal : r.openGoals) {
        out << '\t' << Clean(goal);
    }
    out << '\t' << r.failures.size();
    for (const auto& failure : r.failures) {
        out << '\t' << Clean(failure);
    }
    out << '\n';
    return out.str();
}

// When this returns false the outputs may already be partly filled, so they must not be used.
bool WorkerPool::DecodeResult(const std::string& line, size_t& jobIndex, RunResult& r) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line.size() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line);
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    // The shortest valid message has 14 fields: the thirteen fixed ones and a failure count of 0.
    if (fields.size() < 14 || fields[0] != "R") {
        return false;
    }
    try {
        jobIndex = std::stoul(fields[1]);
        r.level = std::stoi(fields[2]);
        r.seed = std::stoull(fields[3]);
        r.won = fields[4] == "1";
        r.stars = std::stoi(fields[5]);
        r.score = std::stoi(fields[6]);
        r.timed = fields[7] == "1";
        r.limitLeft = std::stoi(fields[8]);
        r.movesMade = std::stoi(fields[9]);
        r.gameSeconds = std::stod(fields[10]);
        r.frames = std::stoll(fields[11]);
        const size_t goals = std::stoul(fields[12]);
        if (fields.size() < 14 + goals) {
            return false;
        }
        // With 2 open goals, the goals are fields 13 and 14, the failure count is field 15 and the
        // failures start at field 16.
        r.openGoals.assign(fields.begin() + 13, fields.begin() + 13 + static_cast<long>(goals));
        const size_t failures = std::stoul(fields[13 + goals]);
        // An exact match refuses both a message cut short and one with extra fields.
        if (fields.size() != 14 + goals + failures) {
            return false;
        }
        r.failures.assign(fields.begin() + 14 + static_cast<long>(goals), fields.end());
    } catch (const std::exception&) {
        // The number conversions throw on text that is no number or is out of range; both count as
        // a malformed line.
        return false;
    }
    return true;
}

void WorkerPool::Run(const JobList& jobs, const PoolSettings& settings,
                     const ResultHandler& onResult) {
    if (jobs.empty()) {
        return;
    }
    // The mapping must be shared and made before the first fork. In ordinary memory each child
    // would get its own copy of the counter, and every worker would play every job from the first
    // on.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        throw std::system_error(errno, std::generic_category(), "cannot share the job counter");
    }
    auto* next = new (shared) std::atomic<size_t>(0);
    std::vector<Worker> workers;
    size_t done = 0;
    // A worker that dies before taking a job would be replaced forever; this bounds it.
    int spawnsLeft = static_cast<int>(jobs.size()) + std::max(settings.workers, 1) * 2;

    // Starts one worker and records it. Each failing step first undoes the ones before it, so no
    // directory or descriptor of this attempt stays behind.
    const auto spawn = [&] {
        const std::filesystem::path scratch = MakeScratch(settings.scratchRoot);
        int fds[2];
        if (::pipe(fds) != 0) {
            std::filesystem::remove_all(scratch);
            throw std::system_error(errno, std::generic_category(), "cannot make a worker pipe");
        }
        // fork copies unwritten stdio buffers; emptying them first keeps a child from printing the
        // parent's text again.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            std::filesystem::remove_all(scratch);
            throw std::system_error(errno, std::generic_category(), "cannot start a worker");
        }
        if (pid == 0) {
            ::close(fds[0]);
            // The child inherits the read ends of the pipes opened earlier. Left open, they would
            // keep those pipes readable after the pool has closed its own ends, and the other
            // workers' writes would not fail.
            for (const Worker& other : workers) {
                if (other.fd >= 0) {
                    ::close(other.fd);
                }
            }
            WorkerMain(fds[1], next, jobs, settings, scratch);
        }
        ::close(fds[1]);
        // The parent has just given up its write end. A pipe reports end of file only when no
        // writer is left, and that is how the loop below learns that a worker has gone.
        Worker worker;
        worker.pid = pid;
        worker.fd = fds[0];
        worker.scratch = scratch;
        workers.push_back(worker);
        // For 10 jobs and 4 workers the budget is 10 + 8 = 18 starts, the first four included.
        --spawnsLeft;
    };

    // Turns the job a worker was on into a failure result and counts it as done. The caller must
    // have checked that current is not negative, since it is used as an index here.
    const auto lost = [&](Worker& worker, const std::string& why) {
        const size_t index = static_cast<size_t>(worker.current);
        RunResult result;
        result.level = jobs[index].level;
        result.seed = jobs[index].seed;
        result.failures.push_back(why);
        worker.current = -1;
        ++done;
        onResult(index, result);
    };

    const auto handleLine = [&](Worker& worker, const std::string& line) {
        if (line.rfind("S\t", 0) == 0) {
            // The time limit is measured from the moment the pool reads this line, separately for
            // each run.
            worker.current = std::stol(line.substr(2));
            worker.since = Clock::now();
        } else if (line.rfind("R\t", 0) == 0) {
            size_t index = 0;
            RunResult result;
            if (DecodeResult(line, index, result)) {
                worker.current = -1;
                ++done;
                onResult(index, result);
            }
        } else if (line.rfind("E\t", 0) == 0) {
            std::fprintf(stderr, "fondant-bot: worker %d: %s\n", static_cast<int>(worker.pid),
                         line.c_str() + 2);
        }
    };

    // At least one worker starts even if the setting is 0, and never more than there are jobs: 8
    // workers for 3 jobs become 3.
    const int wanted = std::max(1, std::min<int>(settings.workers, static_cast<int>(jobs.size())));
    for (int i = 0; i < wanted; ++i) {
        spawn();
    }

    const auto stopRequested = [&] { return settings.shouldStop && settings.shouldStop(); };
    bool stopped = false;
    while (!workers.empty()) {
        if (stopRequested()) {
            // Nothing more is reported: the workers go now, runs half played and all.
            for (Worker& worker : workers) {
                ::kill(worker.pid, SIGKILL);
                ::close(worker.fd);
                int status = 0;
                ::waitpid(worker.pid, &status, 0);
                // The directory is removed only after waitpid, when the process can no longer
                // create files in it. The error code keeps a failed removal from throwing.
                std::error_code ignored;
                std::filesystem::remove_all(worker.scratch, ignored);
            }
            workers.clear();
            stopped = true;
            break;
        }
        std::vector<pollfd> polls;
        for (const Worker& worker : workers) {
            polls.push_back({worker.fd, POLLIN, 0});
        }
        // The half-second limit wakes the loop even when all workers are silent, so hung runs and
        // stop requests are still noticed. A signal may interrupt the wait; revents then stays 0
        // and no pipe is read.
        const int ready = ::poll(polls.data(), polls.size(), 500);
        if (ready < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot wait for the workers");
        }
        std::vector<size_t> ended;
        for (size_t i = 0; i < workers.size(); ++i) {
            Worker& worker = workers[i];
            if (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char chunk[4096];
                // Called only on a pipe that poll has flagged, so one quiet worker cannot block
                // the loop. A read may end in the middle of a line; the rest stays in pending
                // until its newline arrives.
                const ssize_t n = ::read(worker.fd, chunk, sizeof chunk);
                if (n > 0) {
                    worker.pending.append(chunk, static_cast<size_t>(n));
                    size_t end;
                    // The stop request is asked again before each line, so a handler that causes
                    // it gets no further results from the same chunk.
                    while ((end = worker.pending.find('\n')) != std::string::npos && !stopRequested()) {
                        const std::string line = worker.pending.substr(0, end);
                        worker.pending.erase(0, end + 1);
                        handleLine(worker, line);
                    }
                } else if (n == 0 || errno != EINTR) {
                    // End of file comes only after the buffered bytes have been read, so results
                    // sent before the worker ended are handled before its current job is judged
                    // lost.
                    ended.push_back(i);
                    continue;
                }
            }
            // The flag prevents a second kill and later selects the timeout message. The worker is
            // not removed here: its closed pipe brings it to the cleanup below.
            if (worker.current >= 0 && !worker.killed &&
                std::chrono::duration<double>(Clock::now() - worker.since).count() >
                    settings.runTimeoutSeconds) {
                worker.killed = true;
                ::kill(worker.pid, SIGKILL);
            }
        }
        // The indices were gathered in ascending order, so erasing from the back keeps the
        // remaining ones valid. Replacements are appended at the end and do not shift them either.
        for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
            // A copy, because the entry is erased before its descriptor, process and directory are
            // dealt with.
            Worker worker = workers[*it];
            workers.erase(workers.begin() + static_cast<long>(*it));
            ::close(worker.fd);
            int status = 0;
            ::waitpid(worker.pid, &status, 0);
            std::error_code ignored;
            std::filesystem::remove_all(worker.scratch, ignored);
            // A worker that left after its last result has current at -1 and adds no failure; only
            // one that ended during a run does.
            if (worker.current >= 0 && !stopRequested()) {
                std::string why;
                if (worker.killed) {
                    // "--timeout 0.5" must not read as "within 0 s".
                    std::ostringstream limit;
                    limit << settings.runTimeoutSeconds;
                    why = "the run did not finish within " + limit.str() + " s of real time (killed)";
                } else if (WIFSIGNALED(status)) {
                    why = std::string("the run crashed: ") + ::strsignal(WTERMSIG(status));
                } else {
                    why =
                        "the worker exited during the run with status " + std::to_string(WEXITSTATUS(status));
                }
                lost(worker, why);
            }
            // A replacement is worthwhile only while the counter shows untaken jobs, and the
            // budget ends the cycle if workers keep dying early.
            if (!stopRequested() && next->load() < jobs.size() && spawnsLeft > 0) {
                spawn();
            }
        }
    }
    // Jobs no worker took (every worker failed to start).
    for (size_t index = next->load(); !stopped && index < jobs.size() && done < jobs.size(); ++index) {
        // The loop begins at the counter because lower indices were already handed to workers.
        // Each remaining job still gets a result, unless the pool was stopped.
        RunResult result;
        result.level = jobs[index].level;
        result.seed = jobs[index].seed;
        result.failures.push_back("no worker could run this job");
        ++done;
        onResult(index, result);
    }
    // An object made by placement new needs an explicit destructor call before its memory is
    // unmapped. By now all workers have been reaped, so none can still use the counter.
    next->~atomic();
    ::munmap(shared, sizeof(std::atomic<size_t>));
}

}  // namespace Fondant::Bot
