// Helpers shared by the tests: the headless display with a key script, a
// field set by hand, pictures, and runs of the built program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starts the headless display with stdin reading the given key bytes; a key
// becomes waiting after stepsperkey steps.
void startheadless(const std::string &keys, long stepsperkey = 0);
void stopdisplay();

struct planet {
    int x, y, gm;
};
void setfield(const std::vector<planet> &planets);

// A field file's contents: a start point and the planets.
struct fieldimage;
void fieldof(int startx, int starty, const std::vector<planet> &planets, fieldimage &image);

// The probe at rest at (x, y), launched there as a load would.
void placeprobe(int x, int y);

// FNV-1a over the screen's colour indices, row by row.
uint64_t screenhash();

// A PNG's pixels as colour indices, with its palette; false if it is not a
// 640 x 480 palette PNG.
bool readpicture(const std::string &path, std::vector<uint8_t> &pixels, std::vector<uint32_t> &palette);
uint64_t picturehash(const std::vector<uint8_t> &pixels);

struct outcome {
    int status = -1; // exit status, or 128 + signal
    std::string out, err;
};

// env with the entries of more after its own.
std::vector<std::string> with(std::vector<std::string> env, const std::vector<std::string> &more);

// Runs the built program with extra environment entries ("NAME=value"; a
// bare "NAME" removes it), the given arguments and standard input, in dir.
outcome runswingby(const std::vector<std::string> &env, const std::vector<std::string> &args,
                   const std::string &input, const std::string &dir = ".");

// The stats line of a run (SWINGBY_STATS=1) but its clock: the steps, the
// frames and the seed; what it said when it gave none.
std::string statswithoutclock(const outcome &r);

// A fresh empty directory under the test's temporary directory.
std::string freshdir(const std::string &name);

// The names in dir, hidden ones too, one a line in byte order.
std::string listing(const std::string &dir);

std::string readbytes(const std::string &path);
void writebytes(const std::string &path, const std::string &bytes);

// Runs a bash script in dir with the program's path as $0; its output and
// its errors.
std::string shell(const std::string &dir, const std::string &script);
