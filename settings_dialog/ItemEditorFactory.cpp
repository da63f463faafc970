/*
 * Builds one QItemEditorFactory the first time it is asked for and returns that same instance on
 * every later call, with one editor registered per 64-bit cell type.
 */
#include "settings_dialog/ItemEditorFactory.h"

#include "settings_dialog/FrequencyLineEdit.h"

#include <QItemEditorFactory>
#include <QMetaType>

QItemEditorFactory* item_editor_factory()
{
    // A function-local static: C++ builds it once, even with concurrent first calls, and it is
    // never deleted.
    static auto* const factory = [] {
        auto* const made = new QItemEditorFactory;
        made->registerEditor(QMetaType::ULongLong,
                             new QStandardItemEditorCreator<FrequencyLineEdit>);
        made->registerEditor(QMetaType::LongLong,
                             new QStandardItemEditorCreator<FrequencyDeltaLineEdit>);
        return made;
    }();
    return factory;
}
