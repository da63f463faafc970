#pragma once

#include "waterfall/Palette.h"

#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPoint>

#include <memory>

class QTableWidgetItem;
namespace Ui {
class wf_palette_design_dialog;
}

namespace WF {

// The palette designer: a column of colour swatches, the weakest signal's at
// the top, edited by double-click, extended and shortened from a context menu,
// imported from and exported to ".pal" files. It edits its own copy of a
// palette's colours; Palette::design takes them over only on OK. Every dialog
// it opens (colour, file, message) runs through the DialogPresenter.
class PaletteDesigner : public QDialog
{
    Q_OBJECT

public:
    explicit PaletteDesigner(Palette::Colours const& colours, QWidget* parent = nullptr);
    ~PaletteDesigner() override;

    Palette::Colours const& colours() const { return m_colours; }

    // The context menu for a request at `point` (in the table's viewport),
    // filled but not shown; its actions act on the row under that point.
    QMenu* contextMenuAt(QPoint const& point);

    void importPalette();
    void exportPalette();

private slots:
    void on_colour_table_widget_itemDoubleClicked(QTableWidgetItem* item);

private:
    void showContextMenu(QPoint const& point);
    void deleteRow();
    void insertColour(int index, QColor const& fallback);
    int rowUnderMenu() const;
    void loadRow(int row);
    void loadTable();
    QColor chooseColour(QColor const& initial);
    void showMessage(QMessageBox::Icon icon, QString const& title, QString const& text);

    std::unique_ptr<Ui::wf_palette_design_dialog> m_ui;
    Palette::Colours m_colours;
    QMenu m_menu;
    QPoint m_menuPoint;
};

} // namespace WF
