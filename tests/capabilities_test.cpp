// The save path on file systems that offer less: the calls that some lack
// (an exchange of names, a rename that never replaces, links, unnamed
// files) are taken away in turn from the table the save path makes them
// through, and runs that save at once, or are killed in the middle of a
// save, must still lose nothing and leave nothing behind.  Each run is a
// process of its own that saves as the program does, through replacefile
// with a backup wanted.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support.h"
#include "system/filecalls.h"
#include "system/files.h"

namespace {

struct capabilities {
    bool exchange, noreplace, links, unnamed;
};

const filecalls real = filesystem;
capabilities narrowed;

// What each file system says when it lacks the call.
int narrowrename(const char *from, const char *to, unsigned int flags)
{
    if (((flags & renameexchange) != 0 && !narrowed.exchange) ||
        ((flags & renamenoreplace) != 0 && !narrowed.noreplace)) {
        errno = EINVAL;
        return -1;
    }
    return real.renameflags(from, to, flags);
}

int narrowlink(const char *from, const char *to, int flags)
{
    if (!narrowed.links) {
        errno = EPERM;
        return -1;
    }
    return real.link(from, to, flags);
}

int narrowopen(const char *dir, mode_t mode)
{
    if (!narrowed.unnamed) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real.openunnamed(dir, mode);
}

std::string savename(const std::string &dir, int series)
{
    return dir + "/orbsnap" + std::to_string(series);
}

// The bytes of one save, different for every save of every run.
std::string savebytes(int run, int save)
{
    return "run " + std::to_string(run) + " save " + std::to_string(save);
}

// One save as the program makes it: true when replacefile says it is done.
bool save(const std::string &dir, int run, int save, int series)
{
    std::string bytes = savebytes(run, save);
    char why[200], kept[300];
    return replacefile(savename(dir, series).c_str(), reinterpret_cast<const unsigned char *>(bytes.data()),
                       static_cast<long>(bytes.size()), why, sizeof why, kept, sizeof kept);
}

struct found {
    std::multiset<std::string> saves; // the bytes of every orbsnap file
    std::vector<std::string> strays;  // names that are no save nor backup
    int empty = 0;                    // saves and backups of no bytes
};

found lookat(const std::string &dir)
{
    found f;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        std::string bytes = readbytes(entry.path().string());
        if (name.compare(0, 7, "orbsnap") != 0) {
            f.strays.push_back(name);
            continue;
        }
        f.saves.insert(bytes);
        if (bytes.empty())
            f.empty++;
    }
    return f;
}

class Capabilities : public testing::TestWithParam<capabilities> {
  protected:
    void SetUp() override
    {
        narrowed = GetParam();
        filesystem = {narrowrename, narrowlink, narrowopen};
    }
    void TearDown() override
    {
        filesystem = real;
    }
};

std::string describe(const testing::TestParamInfo<capabilities> &info)
{
    const capabilities &c = info.param;
    if (c.exchange && c.noreplace && c.links && c.unnamed)
        return "all";
    std::string name = "without";
    if (!c.exchange)
        name += "exchange";
    if (!c.noreplace)
        name += "noreplace";
    if (!c.links)
        name += "links";
    if (!c.unnamed)
        name += "unnamed";
    return name;
}

std::vector<capabilities> everyset()
{
    std::vector<capabilities> sets;
    for (int bits = 15; bits >= 0; bits--)
        sets.push_back({(bits & 8) != 0, (bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0});
    return sets;
}

} // namespace

TEST_P(Capabilities, RunsSavingAtOnceLoseNothingAndKeepEachFileOnce)
{
    std::string dir = freshdir("together");
    const int runs = 8, saves = 12;
    std::vector<pid_t> children;
    for (int run = 0; run < runs; run++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0;
            for (int s = 0; s < saves; s++)
                failed += save(dir, run, s, s) ? 0 : 1;
            _exit(failed);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saves that failed: " << WEXITSTATUS(status);
    }
    found f = lookat(dir);
    int lost = 0;
    for (int run = 0; run < runs; run++)
        for (int s = 0; s < saves; s++)
            lost += f.saves.count(savebytes(run, s)) == 0 ? 1 : 0;
    EXPECT_EQ(lost, 0) << "saves lost of " << runs * saves;
    EXPECT_EQ(f.saves.size(), static_cast<size_t>(runs * saves)) << "every save once, none twice";
    EXPECT_EQ(f.strays, std::vector<std::string>()) << "temporary files or a lock left";
}

TEST_P(Capabilities, RunsKilledInTheMiddleOfSavesLeaveNoEmptyOrTemporaryFile)
{
    std::string dir = freshdir("killed");
    std::mt19937 random(7);
    std::set<std::string> done; // the saves that said they were done
    for (int round = 0; round < 12; round++) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(report[0]);
            for (int s = 0;; s++)
                if (save(dir, round, s, s) && write(report[1], &s, sizeof s) != sizeof s)
                    _exit(1);
        }
        close(report[1]);
        // Killed at a moment of its stream of saves, once it has begun.
        int s;
        if (read(report[0], &s, sizeof s) == sizeof s)
            done.insert(savebytes(round, s));
        usleep(static_cast<useconds_t>(random() % 5000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        while (read(report[0], &s, sizeof s) == sizeof s)
            done.insert(savebytes(round, s));
        close(report[0]);
    }
    found before = lookat(dir);
    EXPECT_EQ(before.empty, 0) << "a kill left an empty file";
    // The next save in the directory clears what the killed runs left.
    ASSERT_TRUE(save(dir, 99, 0, 0));
    found f = lookat(dir);
    EXPECT_EQ(f.empty, 0);
    EXPECT_EQ(f.strays, std::vector<std::string>());
    int lost = 0;
    for (const std::string &bytes : done)
        lost += f.saves.count(bytes) == 0 ? 1 : 0;
    EXPECT_EQ(lost, 0) << "saves lost of " << done.size() << " done";
    EXPECT_GE(done.size(), 12u) << "each run saved before it was killed";
}

INSTANTIATE_TEST_SUITE_P(EverySet, Capabilities, testing::ValuesIn(everyset()), describe);

// A lock file that a killed run left is taken over, and a temporary file
// of a writer that has ended (reaped or not) is removed, but not one of a
// writer that runs, nor a file of the user's that only looks like one.
TEST(Capabilities, WhatAKilledRunLeftIsClearedAndNothingElse)
{
    std::string dir = freshdir("leftovers");
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    pid_t zombie = fork(); // ended, and not reaped until the save is done
    if (zombie == 0)
        _exit(0);
    usleep(100000);
    std::string dead = "/.orbsnapA." + std::to_string(gone) + ".AbCdEfGh";
    std::string unreaped = "/.orbsnapB." + std::to_string(zombie) + ".AbCdEfGh";
    std::string alive = "/.orbsnapA." + std::to_string(getppid()) + ".AbCdEfGh";
    for (const std::string &name :
         {dead, unreaped, alive, std::string("/.swingby.lock"), std::string("/.orbsnapA.x.AbCdEfGh"),
          std::string("/notes." + std::to_string(gone) + ".AbCdEfGh")})
        writebytes(dir + name, "left");
    filesystem = {narrowrename, narrowlink, narrowopen};
    narrowed = {false, false, false, false};
    EXPECT_TRUE(save(dir, 1, 0, 0));
    filesystem = real;
    waitpid(zombie, nullptr, 0);
    EXPECT_EQ(listing(dir),
              alive.substr(1) + "\n.orbsnapA.x.AbCdEfGh\nnotes." + std::to_string(gone) + ".AbCdEfGh\norbsnap0\n");
}
