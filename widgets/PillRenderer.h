#pragma once

#include "codec/PillColorScheme.h"

#include <QObject>
#include <QRectF>
#include <QTextBlockFormat>

#include <vector>

class DirectedMessageHighlighter;
class QHelpEvent;
class QPaintEvent;
class QTextBlock;
class TransmitTextEdit;

// Draws the tokens of a directed message in the compose box as rounded,
// coloured pills. DirectedMessageHighlighter decides which characters form a
// token, its colours, its pill id and its tooltip; this class adds the room the
// pills need (document margin, line height, letter spacing after a pill), the
// pill rectangles under the text, and the tooltip lookup. Switched off, the
// document gets back the margin and line height it had before.
class PillRenderer : public QObject
{
    Q_OBJECT

public:
    // One pill as painted: the rectangle of its text and the pill around it,
    // in viewport coordinates.
    struct Pill
    {
        QRectF text;
        QRectF pill;
        QColor color;
        int line;
    };

    PillRenderer(TransmitTextEdit* edit, QObject* parent);

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Takes effect at the editor's next highlight().
    void setPillColors(PillColorScheme const& colors);
    void setSelectedCallsign(QString const& callsign);

    // Margin, line height, token marks and letter spacing; run by the editor's
    // highlight() inside its internal-mutation bracket.
    void applyPillHighlighting();
    void refreshPillState();

    void paintPills(QPaintEvent* event);
    bool handleTooltip(QHelpEvent* event);

    // The pills of the current view, in painting order.
    std::vector<Pill> pillGeometry() const;

    // Sorts the pills of one line by their left edges and moves neighbours
    // apart to a gap of 5 px, by half the overlap each, but never closer than
    // 5 px to their own text; no pill starts left of x = 1.
    static void separatePills(std::vector<Pill>& pills);

    // Corner radius of a pill of this height.
    static double cornerRadius(double height);

private:
    void applyLineHeight(bool on);
    void clearPillLetterSpacing();
    void applyPillLetterSpacing();

    TransmitTextEdit* m_edit;
    DirectedMessageHighlighter* m_highlighter;
    double m_savedMargin;
    QTextBlockFormat m_savedBlockFormat;
    bool m_enabled = true;
    QString m_selectedCallsign;
};
