// Skyloom's entry point.

#include "app/Program.h"
#include "app/UI_Constructor.h"

int main(int argc, char** argv)
{
    return run_program(argc, argv,
                       [](QString const& program_version, QDir const& temporary_directory,
                          bool multiple_instances, MultiSettings& settings) {
                           return std::make_unique<UI_Constructor>(
                               program_version, temporary_directory, multiple_instances, &settings);
                       });
}
