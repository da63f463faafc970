#pragma once

class QItemEditorFactory;

// The editor factory of the settings tables, made on first use and kept until
// the program ends: 64-bit cells are edited as megahertz text, unsigned ones as
// frequencies and signed ones as frequency differences.
QItemEditorFactory* item_editor_factory();
