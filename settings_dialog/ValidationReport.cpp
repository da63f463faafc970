/*
 * Reports settings validation and marks required fields. report_validation shows each notice as a
 * message box after bringing its field forward, find_tab brings a widget's tab page to the front,
 * and attachRequiredIndicator keeps a warning mark in step with a line edit's text.
 */
#include "settings_dialog/ValidationReport.h"

#include "widgets/VELOXMessageBox.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>

void find_tab(QTabWidget* tabs, QWidget* widget)
{
    // Walks up the widget's parents to the first one that is a page of `tabs`. The widget gets the
    // focus whether or not such a page is found.
    for (auto* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (tabs->indexOf(parent) != -1) {
            tabs->setCurrentWidget(parent);
            break;
        }
    }
    widget->setFocus(Qt::OtherFocusReason);
}

bool report_validation(ValidationResult const& result, QWidget* dialog,
                       std::function<void(ValidationField)> const& show_field)
{
    for (auto const& notice : result.notices) {
        // The field is brought forward before its box opens, so it is in view behind the box.
        if (notice.field != ValidationField::None)
            show_field(notice.field);
        if (notice.severity == ValidationNotice::Critical)
            VELOXMessageBox::critical_message(dialog, notice.text);
        else
            VELOXMessageBox::information_message(dialog, notice.text);
    }
    return result.accepted;
}

QAction* attachRequiredIndicator(QLineEdit* edit, QString const& tool_tip)
{
    auto* const mark = edit->addAction(edit->style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                       QLineEdit::TrailingPosition);
    mark->setToolTip(tool_tip);
    mark->setVisible(false);
    // Text of only spaces counts as blank. With `mark` as the context, both connections end when
    // the action is destroyed.
    auto const update = [edit, mark] { mark->setVisible(edit->text().trimmed().isEmpty()); };
    QObject::connect(edit, &QLineEdit::textChanged, mark, update);
    QObject::connect(edit, &QLineEdit::editingFinished, mark, update);
    // The first update shows the mark at once on an edit that starts blank.
    update();
    return mark;
}
