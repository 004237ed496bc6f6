// Start to first frame: the game started on its built data set until it
// reports its first presented frame, beside the smallest SDL2 + OpenGL
// program doing the same (this program started again with
// --first-frame-floor: window, context, one clear, one swap).  Each case is
// a whole process start, timed in wall-clock time from the launch to the
// "First frame presented" line on its output; the process ends afterwards,
// untimed.  Both use the display of DISPLAY (the figures are taken on a
// 1366x768 Xvfb screen, with ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy as
// for the tests).  The game runs with its own lock, per-user and shared
// folders in a scratch folder, so it neither meets a running copy nor
// touches the player's profiles, and starts in a folder of the scratch that
// links to the built data set's "assets" and "data.kca", so that its log
// and cache stay there too.
#include "benchmarks/FloorRatio.h"
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr const char* kFloorArgument = "--first-frame-floor";
constexpr const char* kMarker = "First frame presented";
constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr int kTimeoutMs = 60000;

std::string g_self;
std::string g_scratch;
// The game's working folder in the scratch.
std::string g_gameFolder;

int runFloorProgram()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("first frame floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                          kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        std::fprintf(stderr, "No OpenGL window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    using ClearColorFunction = void (*)(float, float, float, float);
    using ClearFunction = void (*)(unsigned);
    auto clearColor = reinterpret_cast<ClearColorFunction>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFunction>(SDL_GL_GetProcAddress("glClear"));
    if (clearColor && clear)
    {
        clearColor(1.0f, 1.0f, 1.0f, 1.0f);
        clear(0x00004000u); // the colour buffer
    }
    SDL_GL_SwapWindow(window);
    std::printf("%s\n", kMarker);
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// Seconds from the launch of the program to the marker line on its output;
// negative when it never came.  The process is waited for afterwards.
double timeToFirstFrame(const std::vector<std::string>& words, const char* folder, bool game)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1.0;
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, 2);
        if (folder && chdir(folder) != 0)
            _exit(126);
        if (game)
        {
            setenv("NIMBARA_QUIT_AFTER_FIRST_FRAME", "1", 1);
            setenv("KETRA_LOCK_DIR", g_scratch.c_str(), 1);
            setenv("KETRA_USER_DATA_HOME", g_scratch.c_str(), 1);
            setenv("KETRA_SHARED_DATA_HOME", g_scratch.c_str(), 1);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    if (child < 0)
    {
        close(pipeEnds[0]);
        return -1.0;
    }

    double seconds = -1.0;
    std::string seen;
    char buffer[4096];
    for (;;)
    {
        pollfd wait{pipeEnds[0], POLLIN, 0};
        if (poll(&wait, 1, kTimeoutMs) <= 0)
        {
            kill(child, SIGKILL);
            break;
        }
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        if (seconds >= 0.0)
            continue; // the rest of the output, read so the program can end
        seen.append(buffer, static_cast<size_t>(got));
        if (seen.find(kMarker) != std::string::npos)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        else if (seen.size() > 256)
            seen.erase(0, seen.size() - 64);
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return seconds;
}

void BM_GameFirstFrame(benchmark::State& state)
{
    const std::vector<std::string> words{NIMBARA_GAME};
    for (auto _ : state)
    {
        const double seconds = timeToFirstFrame(words, g_gameFolder.c_str(), true);
        if (seconds < 0.0)
        {
            state.SkipWithError("the game showed no frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_GameFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FloorFirstFrame(benchmark::State& state)
{
    const std::vector<std::string> words{g_self, kFloorArgument};
    for (auto _ : state)
    {
        const double seconds = timeToFirstFrame(words, nullptr, false);
        if (seconds < 0.0)
        {
            state.SkipWithError("the floor program showed no frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FloorFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
KETRA_FLOOR_RATIO("start to first frame (1366x768 desktop)", "BM_GameFirstFrame/iterations:1/manual_time",
                  "BM_FloorFirstFrame/iterations:1/manual_time", 0.9);
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kFloorArgument) == 0)
        return runFloorProgram();
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    g_self = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string(argv[0]);
    char scratch[] = "/tmp/ketra-first-frame-XXXXXX";
    if (!mkdtemp(scratch))
    {
        std::perror("mkdtemp");
        return 1;
    }
    g_scratch = scratch;
    g_gameFolder = g_scratch + "/game";
    std::error_code failed;
    std::filesystem::create_directory(g_gameFolder, failed);
    for (const char* name : {"assets", "data.kca"})
        if (!failed)
            std::filesystem::create_symlink(std::filesystem::path(NIMBARA_DATA_DIR) / name,
                                            std::filesystem::path(g_gameFolder) / name, failed);
    if (failed)
    {
        std::fprintf(stderr, "cannot make the game's folder in %s: %s\n", scratch, failed.message().c_str());
        std::filesystem::remove_all(g_scratch, failed);
        return 1;
    }
    const int result = ketra::bench::runWithRatios(argc, argv);
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
    return result;
}
