// Skyloom's entry point.

#include "app/Program.h"
#include "settings/MultiSettings.h"
#include "widgets/program_title.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

namespace {

// Stands in for the main window until it exists: the program title and the
// configurations menu, so that the program starts, switches configurations and
// ends as it will with the real window.
std::unique_ptr<QWidget> make_placeholder_window(QString const&, QDir const&, bool,
                                                 MultiSettings& settings)
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(program_title());
    window->setCentralWidget(new QLabel{program_title(), window.get()});
    settings.create_menu_actions(window.get(), window->menuBar()->addMenu("&Configurations"));
    window->resize(480, 240);
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    return run_program(argc, argv, make_placeholder_window);
}
