/*
 * A dialog that edits a list of colours, shown as a one-column table whose cells are painted in
 * each colour. Every edit changes m_colours and the table row at the same index together, so row
 * numbers stay valid as indices into the list; import replaces both. A context menu deletes or
 * inserts rows, double-clicking a cell picks a new colour, and Import/Export read and write ".pal"
 * files. Every sub-dialog runs through DialogPresenter::current().
 */
#include "waterfall/PaletteDesigner.h"

#include "ui_PaletteDesigner.h"

#include "widgets/DialogPresenter.h"
#include "widgets/VELOXMessageBox.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidgetItem>

#include <stdexcept>

namespace WF {
namespace {

// A file chosen with the file dialog, run through the presenter; empty when
// none was chosen.
QString chooseFile(QWidget* parent, QFileDialog::AcceptMode mode, QString const& title)
{
    // Starts in the user's documents folder and lists ".pal" files.
    QFileDialog dialog{parent, title,
                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       PaletteDesigner::tr("Palettes (*.pal)")};
    dialog.setAcceptMode(mode);
    // Opening needs an existing file; saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // The designer asks about replacing a file itself, once the suffix is settled.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (DialogPresenter::current().run(dialog) != QDialog::Accepted)
        return {};
    auto const files = dialog.selectedFiles();
    return files.isEmpty() ? QString{} : files.first();
}

} // namespace

// The added buttons use ActionRole, so pressing them neither accepts nor rejects the dialog.
PaletteDesigner::PaletteDesigner(Palette::Colours const& colours, QWidget* parent)
    : QDialog{parent}, m_ui{std::make_unique<Ui::wf_palette_design_dialog>()}, m_colours{colours}
{
    m_ui->setupUi(this);
    auto* const importButton =
        m_ui->button_box->addButton(tr("&Import..."), QDialogButtonBox::ActionRole);
    auto* const exportButton =
        m_ui->button_box->addButton(tr("&Export..."), QDialogButtonBox::ActionRole);
    connect(importButton, &QPushButton::clicked, this, &PaletteDesigner::importPalette);
    connect(exportButton, &QPushButton::clicked, this, &PaletteDesigner::exportPalette);
    connect(m_ui->colour_table_widget, &QWidget::customContextMenuRequested, this,
            &PaletteDesigner::showContextMenu);
    loadTable();
}

PaletteDesigner::~PaletteDesigner() = default;

void PaletteDesigner::loadRow(int row)
{
    auto* const item = new QTableWidgetItem;
    item->setBackground(QBrush{m_colours[row]});
    // Enabled only, so the cell is neither selectable nor editable in place; colours change
    // through the double-click colour dialog.
    item->setFlags(Qt::ItemIsEnabled);
    m_ui->colour_table_widget->setItem(row, 0, item);
}

void PaletteDesigner::loadTable()
{
    auto* const table = m_ui->colour_table_widget;
    // Drops every item, then rebuilds one row per colour.
    table->clear();
    table->setRowCount(static_cast<int>(m_colours.size()));
    for (int row = 0; row < table->rowCount(); ++row)
        loadRow(row);
}

QColor PaletteDesigner::chooseColour(QColor const& initial)
{
    QColorDialog dialog{initial, this};
    dialog.setWindowTitle(QString{});
    // A cancelled dialog returns an invalid QColor, which callers test with isValid().
    if (DialogPresenter::current().run(dialog) != QDialog::Accepted)
        return {};
    return dialog.currentColor();
}

void PaletteDesigner::showMessage(QMessageBox::Icon icon, QString const& title, QString const& text)
{
    QMessageBox box{icon, title, text, QMessageBox::Ok, this};
    DialogPresenter::current().run(box);
}

void PaletteDesigner::on_colour_table_widget_itemDoubleClicked(QTableWidgetItem* item)
{
    auto const colour = chooseColour(item->background().color());
    if (!colour.isValid())
        return;
    item->setBackground(QBrush{colour});
    // The table row is also the colour's index, since edits keep the two in step.
    m_colours[item->row()] = colour;
}

QMenu* PaletteDesigner::contextMenuAt(QPoint const& point)
{
    // The one menu is reused each time. The point is stored because the actions run later and must
    // find the row the menu was opened over, not where the pointer is now.
    m_menu.clear();
    m_menuPoint = point;
    if (rowUnderMenu() >= 0)
        m_menu.addAction(tr("&Delete"), this, &PaletteDesigner::deleteRow);
    m_menu.addAction(tr("&Insert ..."), this, [this] {
        auto const row = rowUnderMenu();
        // Over a row this inserts before it; below the last row it appends. The dialog starts from
        // the colour just before the insert point, or black at index 0.
        insertColour(row >= 0 ? row : static_cast<int>(m_colours.size()), QColor{Qt::black});
    });
    m_menu.addAction(tr("Insert &after ..."), this, [this] {
        auto const row = rowUnderMenu();
        // Over a row this inserts after it, otherwise at the end; the dialog starts from the
        // colour before the insert point, or white at index 0.
        insertColour(row >= 0 ? row + 1 : static_cast<int>(m_colours.size()), QColor{Qt::white});
    });
    return &m_menu;
}

void PaletteDesigner::showContextMenu(QPoint const& point)
{
    // The menu request comes in viewport coordinates, so it is mapped from the viewport to place
    // the popup.
    contextMenuAt(point)->popup(m_ui->colour_table_widget->viewport()->mapToGlobal(point));
}

int PaletteDesigner::rowUnderMenu() const
{
    // rowAt gives -1 over the empty area below the last row.
    return m_ui->colour_table_widget->rowAt(m_menuPoint.y());
}

void PaletteDesigner::deleteRow()
{
    auto const row = rowUnderMenu();
    if (row < 0)
        return;
    m_ui->colour_table_widget->removeRow(row);
    m_colours.removeAt(row);
}

void PaletteDesigner::insertColour(int index, QColor const& fallback)
{
    // Limited to Palette::maxColours so an exported file reads back through Palette.
    if (m_colours.size() >= Palette::maxColours) {
        showMessage(QMessageBox::Warning, tr("Palette Full"),
                    tr("A palette cannot exceed %1 colours.").arg(Palette::maxColours));
        return;
    }
    auto const colour = chooseColour(index > 0 ? m_colours[index - 1] : fallback);
    if (!colour.isValid())
        return;
    m_ui->colour_table_widget->insertRow(index);
    m_colours.insert(index, colour);
    loadRow(index);
}

void PaletteDesigner::importPalette()
{
    auto const path = chooseFile(this, QFileDialog::AcceptOpen, tr("Import Palette"));
    if (path.isEmpty())
        return;
    try {
        m_colours = Palette{path}.colours();
    } catch (std::runtime_error const& error) {
        showMessage(QMessageBox::Critical, tr("Import Failed"),
                    QString::fromLocal8Bit(error.what()));
        return;
    }
    loadTable();
}

void PaletteDesigner::exportPalette()
{
    auto path = chooseFile(this, QFileDialog::AcceptSave, tr("Export Palette"));
    if (path.isEmpty())
        return;
    // Only a new name with no dot anywhere in its path gets ".pal" added.
    if (!QFile::exists(path) && !path.contains('.'))
        path += QStringLiteral(".pal");
    // The file dialog was told not to confirm, so the replacement is asked about here; the default
    // answer is No.
    if (QFile::exists(path) &&
        VELOXMessageBox::query_message(
            this, tr("The file \"%1\" exists.").arg(path), tr("Do you want to replace it?"),
            QString{}, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;

    // Written beside the target and put in its place only when complete, so a
    // failed export leaves any earlier file as it was.
    QSaveFile file{path};
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        for (auto const& colour : m_colours)
            file.write(QStringLiteral("%1;%2;%3\n")
                           .arg(colour.red())
                           .arg(colour.green())
                           .arg(colour.blue())
                           .toUtf8());
        // commit() is true only once the complete file has replaced the target; any failure falls
        // through to the message with the file's error text.
        if (file.commit())
            return;
    }
    showMessage(
        QMessageBox::Critical, tr("Export Failed"),
        tr("Error writing waterfall palette file \"%1\": %2.").arg(path, file.errorString()));
}

} // namespace WF
