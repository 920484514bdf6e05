// What saves do to the files already there, across runs of the built
// program: earlier runs' files kept as numbered backups, runs at the same
// time, a run killed while it saves, and links at a save's name.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support.h"
#include "system/backup.h"

namespace {

// A run that saves as often as keys says, with nothing else going on.
outcome saving(const std::string &dir, int seed, const std::string &keys)
{
    return runswingby(
        {"SWINGBY_VIDEO=headless", "SWINGBY_STEPS_PER_KEY=0", "SWINGBY_SEED=" + std::to_string(seed)}, {}, keys,
        dir);
}

} // namespace

TEST(Saves, AnEarlierRunsFileIsKeptAsANumberedBackupByteForByte)
{
    std::string dir = freshdir("backups");
    std::vector<std::string> firsts; // each run's orbsnapA
    for (int run = 1; run <= 3; run++) {
        outcome r = saving(dir, run, "SS");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << "a save says nothing headless";
        firsts.push_back(readbytes(dir + "/orbsnapA"));
    }
    ASSERT_NE(firsts[0], firsts[1]) << "the seeds make different fields";
    EXPECT_EQ(readbytes(dir + "/orbsnapA.~1~"), firsts[0]);
    EXPECT_EQ(readbytes(dir + "/orbsnapA.~2~"), firsts[1]);
    EXPECT_EQ(listing(dir), "orbsnapA\norbsnapA.~1~\norbsnapA.~2~\norbsnapB\norbsnapB.~1~\norbsnapB.~2~\n");

    // The number is one above the highest there is, so a gap that the user
    // made is not filled with a newer file.
    unlink((dir + "/orbsnapA.~1~").c_str());
    saving(dir, 4, "S");
    EXPECT_EQ(readbytes(dir + "/orbsnapA.~3~"), firsts[2]);
    EXPECT_FALSE(readbytes(dir + "/orbsnapA.~1~").size() > 0);

    // A file of the user's own at a save's name is kept just the same.
    writebytes(dir + "/orbsnapC", "the user's notes");
    saving(dir, 5, "SSS");
    EXPECT_EQ(readbytes(dir + "/orbsnapC.~1~"), "the user's notes");
}

TEST(Saves, RunsSavingAtTheSameTimeLoseNothing)
{
    std::string dir = freshdir("together");
    writebytes(dir + "/orbsnapA", "from before");
    // Four runs of forty saves each, started together: every name ends up
    // with one file of each run (and the one from before), none lost.
    std::string out = shell(dir, "for seed in 1 2 3 4; do printf \"%040d\" 0 | tr 0 S | SWINGBY_VIDEO=headless "
                                 "SWINGBY_STEPS_PER_KEY=0 SWINGBY_SEED=$seed \"$0\" & done; wait");
    EXPECT_EQ(out, "");
    std::map<std::string, std::multiset<std::string>> versions; // name: contents
    std::set<std::string> contents;
    std::string names = listing(dir);
    size_t at = 0;
    int files = 0;
    while (at < names.size()) {
        size_t end = names.find('\n', at);
        std::string name = names.substr(at, end - at);
        at = end + 1;
        files++;
        ASSERT_EQ(name.compare(0, 7, "orbsnap"), 0) << "a file left behind: " << name;
        std::string series = name.substr(0, name.find(".~"));
        std::string path = dir + "/";
        path += name;
        std::string bytes = readbytes(path);
        versions[series].insert(bytes);
        if (bytes != "from before")
            contents.insert(bytes);
    }
    // (Two runs that keep the same file at the same moment may each keep
    // it; that is the most there can be of one.)
    EXPECT_GE(files, 4 * 40 + 1);
    EXPECT_LE(files, 4 * 40 * 2);
    EXPECT_EQ(contents.size(), 4u) << "each run saves its own field";
    ASSERT_EQ(versions.size(), 40u);
    for (const auto &v : versions) {
        std::set<std::string> distinct(v.second.begin(), v.second.end());
        EXPECT_EQ(distinct.size(), v.first == "orbsnapA" ? 5u : 4u) << v.first << ": one of each run";
    }
}

// Where a save takes the directory's lock (a file system whose renames take
// no flags), the earlier file is kept by a link made before it is
// replaced; a run killed between the two leaves that link behind.  The
// next save, which finds the file kept already under a lower number, takes
// its own link back: the file is kept once.
TEST(Saves, AFileKeptByAKilledRunIsKeptOnce)
{
    const struct {
        const char *what;
        std::vector<std::string> before; // backups there: "=" a link to the file, else their bytes
        std::string kept;                // the backup the save reports
        std::string after;
    } cases[] = {
        {"no backup yet", {}, "f.~1~", "f\nf.~1~\n"},
        {"kept by a killed run", {"="}, "f.~1~", "f\nf.~1~\n"},
        {"kept by a killed run after an older backup", {"older", "="}, "f.~2~", "f\nf.~1~\nf.~2~\n"},
        {"an older backup only", {"older"}, "f.~2~", "f\nf.~1~\nf.~2~\n"},
    };
    for (const auto &c : cases) {
        std::string dir = freshdir("keptonce");
        std::string name = dir + "/f";
        writebytes(name, "from before");
        for (size_t i = 0; i < c.before.size(); i++) {
            std::string backup = name + ".~" + std::to_string(i + 1) + "~";
            if (c.before[i] == "=")
                ASSERT_EQ(link(name.c_str(), backup.c_str()), 0) << c.what;
            else
                writebytes(backup, c.before[i]);
        }
        char backup[4200];
        placing p = {name.c_str(), dir.c_str(), {}};
        ASSERT_EQ(keepbackup(p, backup, sizeof backup), 0) << c.what;
        droplock(p.lock);
        EXPECT_EQ(backup, dir + "/" + c.kept) << c.what;
        EXPECT_EQ(listing(dir), c.after) << c.what;
        EXPECT_EQ(readbytes(dir + "/" + c.kept), "from before") << c.what;
    }
}

TEST(Saves, ARunKilledWhileItSavesLeavesNoTemporaryFile)
{
    std::string dir = freshdir("killed");
    // Where the file system cannot make unnamed files, a kill can still
    // catch a temporary name; this file system must be able to.
    int probe = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        GTEST_SKIP() << "the file system here makes no unnamed files";
    close(probe);
    // Twenty runs that save as fast as they can, each killed at a
    // different moment, over the files of the runs before.
    std::string out = shell(dir, "for i in $(seq 20); do yes S | tr -d '\\n' | SWINGBY_VIDEO=headless "
                                 "SWINGBY_STEPS_PER_KEY=0 SWINGBY_SEED=$i \"$0\" & pid=$!; "
                                 "sleep 0.0$((i % 10))$i; kill -KILL $pid; wait $pid 2>/dev/null; done");
    std::string names = listing(dir);
    EXPECT_NE(names.find("orbsnapA\n"), std::string::npos) << "the runs saved";
    EXPECT_EQ(names.find("\n."), std::string::npos) << names;
    EXPECT_NE(names[0], '.') << names;
}

TEST(Saves, LinksAtASavesNameAreReplacedOrWrittenThrough)
{
    std::string dir = freshdir("links");
    // A link of the user's own is replaced, whatever it points at; its
    // target stays as it was.  (As root every file is writable; the same
    // case runs as an ordinary user too.)
    writebytes(dir + "/theirs", "not yours");
    chmod((dir + "/theirs").c_str(), 0444);
    ASSERT_EQ(symlink("theirs", (dir + "/orbsnapA").c_str()), 0);
    // A link to a pipe or to a device is written through and stays a link.
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("pipe", (dir + "/orbsnapB").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (dir + "/orbsnapC").c_str()), 0);
    int reader = open((dir + "/pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    outcome r = saving(dir, 7, "SSS");
    EXPECT_EQ(r.err, "");
    struct stat st;
    ASSERT_EQ(lstat((dir + "/orbsnapA").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readbytes(dir + "/orbsnapA").size(), 36u);
    EXPECT_EQ(readbytes(dir + "/theirs"), "not yours");
    EXPECT_EQ(readbytes(dir + "/orbsnapA.~1~"), "not yours") << "the link kept as a backup, as a link";
    char piped[100];
    EXPECT_EQ(read(reader, piped, sizeof piped), 36) << "the save went into the pipe";
    close(reader);
    for (const char *name : {"/orbsnapB", "/orbsnapC"}) {
        ASSERT_EQ(lstat((dir + name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
    EXPECT_EQ(listing(dir), "orbsnapA\norbsnapA.~1~\norbsnapB\norbsnapC\npipe\ntheirs\n");
}

TEST(Saves, AScreenshotGoesToStandardOutputForADash)
{
    std::string dir = freshdir("stdout");
    std::vector<std::string> env = {"SWINGBY_VIDEO=headless", "SWINGBY_STEPS_PER_KEY=0", "SWINGBY_SEED=3"};
    env.push_back("SWINGBY_SCREENSHOT=shot.png");
    runswingby(env, {}, "", dir);
    std::string picture = readbytes(dir + "/shot.png");
    ASSERT_EQ(picture.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    for (const char *path : {"-", "/dev/stdout"}) {
        env.back() = std::string("SWINGBY_SCREENSHOT=") + path;
        outcome r = runswingby(env, {}, "", dir);
        EXPECT_EQ(r.status, 0) << path;
        EXPECT_EQ(r.err, "") << path;
        EXPECT_EQ(r.out, picture) << path;
    }
    struct stat st;
    ASSERT_EQ(lstat("/dev/stdout", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the system's /dev/stdout stays a link";
    EXPECT_EQ(listing(dir), "shot.png\n");
}
