// Skyloom's entry point.

#include "app/Program.h"
#include "app/UI_Constructor.h"

#include <cstdio>
#include <cstdlib>

// Present in builds with LeakSanitizer only.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

int main(int argc, char** argv)
{
    int const result =
        run_program(argc, argv,
                    [](QString const& program_version, QDir const& temporary_directory,
                       bool multiple_instances, MultiSettings& settings) {
                        return std::make_unique<UI_Constructor>(
                            program_version, temporary_directory, multiple_instances, &settings);
                    });
    // Everything is saved and released, every window and thread is gone. Qt
    // Multimedia's PulseAudio backend can abort the process while its statics
    // are torn down at exit (libpulse asserts as its main loop is freed), so
    // the program ends without that teardown, its leak check made first.
    if (__lsan_do_leak_check)
        __lsan_do_leak_check();
    std::fflush(nullptr);
    std::_Exit(result);
}
