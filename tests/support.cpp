/*
 * Does the tests' work outside their assertions: scratch files, a headless display inside the test
 * process, fields and a probe set by hand, picture reading and hashing, and runs of the built
 * program as a child process. The files made here live under one directory per process, created on
 * first use and removed at exit. The display helpers change global state of the test process
 * (stdin, the environment, the planet arrays, the probe), so what one test sets stays until
 * something replaces it. A program run is handed its input and gives back its output through files
 * in that same directory.
 */
#include "support.h"

#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/graphics.h"
#include "interaction/fieldfile.h"
#include "sim/field.h"
#include "sim/probe.h"

static pid_t baseowner;
static std::string basepath;

static void removebase()
{
    // Only the process that made it: a death test's child exits too.
    if (getpid() == baseowner && !basepath.empty()) {
        // The error_code form reports a failure instead of throwing, which inside an exit handler
        // would end the process through std::terminate.
        std::error_code error;
        std::filesystem::remove_all(basepath, error);
        if (error)
            std::fprintf(stderr, "cannot remove %s: %s\n", basepath.c_str(), error.message().c_str());
    }
}

// One fresh directory per test process, removed when it exits.
static std::string tempbase()
{
    if (basepath.empty()) {
        const char *t = std::getenv("TMPDIR");
        // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a
        // writable string.
        std::string pattern = std::string(t != nullptr && *t != '\0' ? t : "/tmp") + "/swingbytest.XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr)
            std::abort();
        basepath = pattern;
        baseowner = getpid();
        std::atexit(removebase);
    }
    return basepath;
}

std::string freshdir(const std::string &name)
{
    // The serial keeps repeated names apart: two calls with "chosen" give chosen.0 and chosen.1,
    // so an earlier directory stays readable.
    static int serial = 0;
    std::string dir = tempbase() + "/" + name + "." + std::to_string(serial++);
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    if (error || mkdir(dir.c_str(), 0700) != 0)
        std::abort();
    return dir;
}

std::string listing(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to make listings comparable.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto &name : names)
        out += name + "\n";
    return out;
}

std::string readbytes(const std::string &path)
{
    // A file that cannot be opened reads as "", just like an empty one; a caller that cares must
    // check for it.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writebytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void startheadless(const std::string &keys, long stepsperkey)
{
    std::string path = tempbase() + "/keys";
    writebytes(path, keys);
    if (std::freopen(path.c_str(), "rb", stdin) == nullptr)
        std::abort();
    // These stay set in the test process, but runswingby drops inherited SWINGBY_ entries, so they
    // do not leak into the runs it starts.
    setenv("SWINGBY_VIDEO", "headless", 1);
    setenv("SWINGBY_STEPS_PER_KEY", std::to_string(stepsperkey).c_str(), 1);
    short driver = 9, mode = 2;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
}

void stopdisplay()
{
    closegraph();
    restorecrtmode();
}

void setfield(const std::vector<planet> &planets)
{
    planetcount = static_cast<int16_t>(planets.size());
    for (size_t i = 0; i < planets.size(); i++) {
        planetx[i] = static_cast<int16_t>(planets[i].x);
        planety[i] = static_cast<int16_t>(planets[i].y);
        planetgm[i] = static_cast<int16_t>(planets[i].gm);
    }
    // Comes last, when the count and all three arrays already hold the new field.
    planetschanged();
}

void fieldof(int startx, int starty, const std::vector<planet> &planets, fieldimage &image)
{
    image.startx = static_cast<int16_t>(startx);
    image.starty = static_cast<int16_t>(starty);
    image.count = static_cast<int16_t>(planets.size());
    for (size_t i = 0; i < planets.size() && i < maxplanets; i++) {
        image.x[i] = static_cast<int16_t>(planets[i].x);
        image.y[i] = static_cast<int16_t>(planets[i].y);
        image.gm[i] = static_cast<int16_t>(planets[i].gm);
    }
}

void placeprobe(int x, int y)
{
    probe.dt = 0.25;
    probe.startx = static_cast<int16_t>(x);
    probe.starty = static_cast<int16_t>(y);
    launchat();
}

static uint64_t fnv(const uint8_t *p, size_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; i++) {
        // The xor comes before the multiply, and the product wraps modulo 2^64; with n = 0 the
        // starting value comes back unchanged.
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t screenhash()
{
    std::vector<uint8_t> pixels;
    // Row by row, one byte a pixel, is also how readpicture lays out its pixels, so the two hashes
    // can be compared.
    for (int y = 0; y < screenheight; y++)
        for (int x = 0; x < screenwidth; x++)
            pixels.push_back(static_cast<uint8_t>(getpixel(x, y)));
    return picturehash(pixels);
}

uint64_t picturehash(const std::vector<uint8_t> &pixels)
{
    return fnv(pixels.data(), pixels.size());
}

bool readpicture(const std::string &path, std::vector<uint8_t> &pixels, std::vector<uint32_t> &palette)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to here. If that happens while rows are being read,
    // the caller gets false with palette and pixels already changed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // With 8-bit palette pixels a row is exactly 640 bytes, one index each, which is what the row
    // reads below count on.
    bool ok = png_get_image_width(png, info) == 640 && png_get_image_height(png, info) == 480 &&
              png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
    png_colorp colours = nullptr;
    int ncolours = 0;
    if (ok && png_get_PLTE(png, info, &colours, &ncolours) != 0) {
        palette.clear();
        // Packed as 0xRRGGBB: red 255, green 128, blue 0 becomes 0xff8000.
        for (int i = 0; i < ncolours; i++)
            palette.push_back((uint32_t(colours[i].red) << 16) | (uint32_t(colours[i].green) << 8) |
                              colours[i].blue);
        pixels.assign(640 * 480, 0);
        for (int y = 0; y < 480; y++)
            png_read_row(png, pixels.data() + y * 640, nullptr);
    } else {
        ok = false;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

std::string statswithoutclock(const outcome &r)
{
    // The last "steps=" starts the stats line, so anything printed before it is left out.
    size_t at = r.err.rfind("steps=");
    std::string line = at == std::string::npos ? r.err : r.err.substr(at);
    size_t from = line.find("seconds="), to = line.find("windowframes=");
    // "steps=9 seconds=1.5 windowframes=3" becomes "steps=9 windowframes=3". When either name is
    // missing, the line is returned whole.
    return from < to && to != std::string::npos ? line.erase(from, to - from) : line;
}

outcome runswingby(const std::vector<std::string> &env, const std::vector<std::string> &args,
                   const std::string &input, const std::string &dir)
{
    std::string base = tempbase() + "/run";
    std::string in = base + ".in", out = base + ".out", err = base + ".err";
    writebytes(in, input);

    std::vector<std::string> environment;
    for (char **e = environ; *e != nullptr; e++) {
        std::string entry = *e;
        if (entry.rfind("SWINGBY_", 0) == 0)
            continue; // every run states its own settings
        bool replaced = false;
        // Comparing with the "=" included keeps TMP from matching TMPDIR=. A bare name drops the
        // inherited entry here and is skipped by the loop below, which is how it removes a
        // variable.
        for (const std::string &x : env) {
            std::string name = x.substr(0, x.find('='));
            if (entry.compare(0, name.size() + 1, name + "=") == 0)
                replaced = true;
        }
        if (!replaced)
            environment.push_back(entry);
    }
    for (const std::string &x : env)
        if (x.find('=') != std::string::npos)
            environment.push_back(x);

    // A run that spins instead of ending (a hang) is ended by its limit of
    // processor time, and the test fails instead of holding the suite up.
    std::string script = "ulimit -t 120 && cd \"$1\" && shift && exec \"$@\" <\"$IN\" >\"$OUT\" 2>\"$ERR\"";
    // The paths travel as variables, so the script needs no quoting of their contents.
    environment.push_back("IN=" + in);
    environment.push_back("OUT=" + out);
    environment.push_back("ERR=" + err);
    // "sh" becomes $0 and dir $1; after the shift, "$@" is the program and its arguments. Because
    // of exec the program replaces the shell, keeps its processor limit, and its own exit or
    // signal is what waitpid sees.
    std::vector<std::string> argv = {"/bin/sh", "-c", script, "sh", dir, SWINGBY_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());

    // These point into the strings of argv and environment, so neither vector may change before
    // the spawn.
    std::vector<char *> cargv, cenv;
    for (std::string &a : argv)
        cargv.push_back(&a[0]);
    cargv.push_back(nullptr);
    for (std::string &e : environment)
        cenv.push_back(&e[0]);
    cenv.push_back(nullptr);

    outcome result;
    pid_t pid;
    // A failed spawn leaves status at -1, which no finished run can give.
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, cargv.data(), cenv.data()) != 0)
        return result;
    int status = 0;
    waitpid(pid, &status, 0);
    // A run ended by signal 11 gives 139.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readbytes(out);
    result.err = readbytes(err);
    return result;
}

std::string shell(const std::string &dir, const std::string &script)
{
    // Both dir and script sit inside single quotes, so neither may contain one.
    std::string command = "cd '" + dir + "' && bash -c '" + script + "' " SWINGBY_BINARY " 2>&1";
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr)
        return "popen failed";
    char line[400] = "";
    std::string out;
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    while (std::fgets(line, sizeof line, p) != nullptr)
        out += line;
    pclose(p);
    return out;
}

std::vector<std::string> with(std::vector<std::string> env, const std::vector<std::string> &more)
{
    env.insert(env.end(), more.begin(), more.end());
    return env;
}
