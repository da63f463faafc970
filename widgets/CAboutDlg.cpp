/*
 * Builds the Help menu's about box. Its label is filled with rich text from one translatable
 * template, with the program title and build date put into the template, and the dialog then sizes
 * itself to the wrapped text.
 */
#include "widgets/CAboutDlg.h"

#include "widgets/program_title.h"

#include "ui_CAboutDlg.h"

namespace {

// Month-day-year of this release's build.
constexpr auto build_date = "11-28-2026";

} // namespace

// ui is a unique_ptr to a type only forward-declared in the header. Because the destructor is
// defaulted here, where Ui::CAboutDlg is complete, the pointer can be deleted.
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog{parent}, ui{std::make_unique<Ui::CAboutDlg>()}
{
    ui->setupUi(this);
    // The window title passes through tr(), so translations can replace it.
    setWindowTitle(tr("About Skyloom"));
    ui->labelTxt->setText(aboutText());
    // The wrapped text decides the height.
    adjustSize();
}

CAboutDlg::~CAboutDlg() = default;

QString CAboutDlg::aboutText()
{
    // The template is HTML: &lt; and &gt; stand for angle brackets. The single arg() call fills %1
    // with the program title and %2 with the build date, so a translation must keep both markers.
    return tr("<h3>%1</h3>"
              "Built on %2<br />"
              "Maintained by the Skyloom developers &lt;skyloom-dev@skyloom.invalid&gt;<br />"
              "<h3>About Skyloom</h3>"
              "<p align=\"center\">Skyloom grew out of an earlier release of this program, "
              "rebuilt around a decoder library of its own. This build is not an official "
              "release and is not supported by the developers of the release it is based on. "
              "Its source code can be downloaded from "
              "<a href=\"https://skyloom.invalid/source\">skyloom.invalid/source</a>.<br />"
              "Spectra and decoding use FFTW (GNU GPL); the window and dialogs use Qt "
              "(GNU LGPL version 3); rig control uses Hamlib (GNU LGPL version 2.1).</p>"
              "<h3>Developers</h3>"
              "<p align=\"center\">Development is continued by the Skyloom working group: "
              "A. Operator (N0CALL), B. Listener (N1CALL) and C. Tinkerer (N2CALL). Their code "
              "is at <a href=\"https://skyloom.invalid/code\">skyloom.invalid/code</a>.<br />"
              "Releases link libraries of other projects under the GNU LGPL version 2.1.</p>"
              "<h3>What is Skyloom?</h3>"
              "<p align=\"center\">Skyloom is a weak-signal program restructured for passing "
              "messages between stations, keyboard to keyboard and store and forward. It is "
              "not supported or endorsed by the developers of the programs it learned from. "
              "Skyloom is licensed under the "
              "<a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">GNU GPL version 3</a>; "
              "its source modifications are public at "
              "<a href=\"https://skyloom.invalid/code\">skyloom.invalid/code</a>. It was "
              "inspired by the amateur-radio programs that came before it.<br /><br />"
              "Keep the band open, and keep the messages moving.<br /><br />"
              "Special thanks to N3CALL, N4CALL, N5CALL and every station that tested it on "
              "the air.</p>")
        .arg(program_title(), QString::fromLatin1(build_date));
}
