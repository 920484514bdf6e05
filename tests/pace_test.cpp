// The pace and the keyboard's step budget, seen from outside the program:
// headless keys come after exactly their steps however the steps are
// batched and paced, and time spent at a prompt buys no burst of steps.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

using clock = std::chrono::steady_clock;

long long statsteps(const std::string &err)
{
    long long steps = -1;
    std::sscanf(err.c_str(), "steps=%lld", &steps);
    return steps;
}

// The program on the headless display with its input from a pipe that the
// test writes as it goes.
struct piped {
    pid_t pid = -1;
    int in = -1;
    std::string errpath;

    explicit piped(const std::vector<std::string> &settings)
    {
        std::string dir = freshdir("piped");
        errpath = dir + "/err";
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
        env.insert(env.end(), settings.begin(), settings.end());
        std::vector<char *> cenv;
        cenv.reserve(env.size() + 1);
        for (std::string &e : env)
            cenv.push_back(&e[0]);
        cenv.push_back(nullptr);
        std::string binary = SWINGBY_BINARY;
        char *argv[] = {&binary[0], nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, cenv.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        in = fds[1];
    }
    void write(const std::string &bytes) const
    {
        ASSERT_EQ(::write(in, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void endinput()
    {
        close(in);
        in = -1;
    }
    // The exit status, and what went to standard error.
    int wait(std::string &err)
    {
        if (in >= 0)
            endinput();
        int status = 0;
        waitpid(pid, &status, 0);
        err = readbytes(errpath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

} // namespace

TEST(Pace, HeadlessKeysComeAfterExactlyTheirStepsHoweverTheyArePaced)
{
    // Across the keyboard's batches of 8192 steps and the time-lapse's,
    // unpaced, paced below the machine's rate and far above it: the stats
    // line counts every step, each of the three keys (the end of input is
    // one too) comes after exactly its steps, and the pictures agree.
    struct {
        const char *stepsperkey, *speed;
        long long framesteps;
    } cases[] = {
        {"0", "0", 0},
        {"1", "0", 0},
        {"8191", "0", 0},
        {"8192", "0", 0},
        {"8193", "0", 5000},
        {"30000", "0", 0},
        {"30000", "1000000000000", 0},
        {"2000", "0", 0},
        {"2000", "40000", 0},
        {"2000", "40000", 300},
    };
    std::map<std::string, std::string> pictures;
    for (const auto &c : cases) {
        std::string dir = freshdir("budget");
        std::vector<std::string> env = {"SWINGBY_VIDEO=headless",
                                        "SWINGBY_SEED=99",
                                        "SWINGBY_STATS=1",
                                        "SWINGBY_SCREENSHOT=shot.png",
                                        std::string("SWINGBY_STEPS_PER_KEY=") + c.stepsperkey,
                                        std::string("SWINGBY_SPEED=") + c.speed};
        if (c.framesteps > 0) {
            ASSERT_EQ(mkdir((dir + "/frames").c_str(), 0700), 0);
            env.emplace_back("SWINGBY_FRAMES=frames");
            env.push_back("SWINGBY_FRAME_STEPS=" + std::to_string(c.framesteps));
        }
        std::string what = std::string(c.stepsperkey) + " steps a key at " + c.speed + " a second";
        outcome r = runswingby(env, {"7"}, "6 ", dir);
        EXPECT_EQ(r.status, 0) << what;
        long long steps = 3 * std::stoll(c.stepsperkey);
        EXPECT_EQ(statsteps(r.err), steps) << what << ": " << r.err;
        if (c.framesteps > 0) {
            // A frame after every framesteps steps, each one whole.
            auto frame = [&](long long n) {
                return dir + "/frames/frame" + std::to_string(1000000 + n).substr(1) + ".png";
            };
            long long frames = steps / c.framesteps;
            EXPECT_FALSE(readbytes(frame(frames)).empty()) << what << ": " << frames << " frames";
            EXPECT_TRUE(readbytes(frame(frames + 1)).empty()) << what << ": " << frames << " frames";
        }
        std::string shot = readbytes(dir + "/shot.png");
        ASSERT_FALSE(shot.empty()) << what;
        auto earlier = pictures.emplace(c.stepsperkey, shot);
        EXPECT_TRUE(earlier.first->second == shot) << what << ": another picture than unpaced";
    }
}

TEST(Pace, APromptHeldForTwoSecondsBuysNoBurst)
{
    // At 1,000 steps a second, with a millisecond's worth of slack: the 300
    // steps after the prompt take at least 0.298 s however long it was
    // held, where a reference kept from before it would allow them at once.
    piped run({"SWINGBY_VIDEO=headless", "SWINGBY_SEED=5", "SWINGBY_STATS=1", "SWINGBY_SPEED=1000",
               "SWINGBY_STEPS_PER_KEY=300"});
    ASSERT_GT(run.pid, 0);
    run.write("l"); // read after the first 300 steps
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    auto answered = clock::now();
    run.write("\n"); // an empty name: the load is cancelled
    std::string err;
    EXPECT_EQ(run.wait(err), 0);
    double after = std::chrono::duration<double>(clock::now() - answered).count();
    EXPECT_EQ(statsteps(err), 600) << err;
    EXPECT_GE(after, 0.298) << "the steps after the prompt came in a burst";
}

TEST(Pace, ARequestToEndEndsAWait)
{
    // One step a second, so the run would take 1,000 s to reach its key;
    // SIGTERM ends it through the quit as soon as it comes.
    piped run({"SWINGBY_VIDEO=headless", "SWINGBY_SEED=5", "SWINGBY_STATS=1", "SWINGBY_SPEED=1",
               "SWINGBY_STEPS_PER_KEY=1000"});
    ASSERT_GT(run.pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto sent = clock::now();
    kill(run.pid, SIGTERM);
    std::string err;
    EXPECT_EQ(run.wait(err), 0);
    EXPECT_LT(std::chrono::duration<double>(clock::now() - sent).count(), 30) << "the wait went on";
    EXPECT_EQ(statsteps(err), 2) << "one step at once and one a second later: " << err;
}
