#pragma once

// Marks the directed-message parts of the transmit text as pills. For every
// token of a block it leaves a character format carrying the pill's colours,
// its tooltip and the token's number within the block (so that the pill
// renderer knows which stretches form one pill), and makes the final recipient
// of a relay path bold. It paints nothing itself.

#include "codec/PillColorScheme.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class DirectedMessageHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    // Character-format properties that the pill renderer reads.
    static constexpr int PillColorProperty = QTextFormat::UserProperty + 1;
    static constexpr int TokenNumberProperty = QTextFormat::UserProperty + 2;

    explicit DirectedMessageHighlighter(QTextDocument* document);

    // Each setter only stores its value: the owner re-highlights afterwards.
    void setEnabled(bool enabled);
    void setPillColors(const PillColorScheme& colors);
    void setSelectedCallsign(const QString& callsign);

    QTextCharFormat makePillFormat(const QColor& pillColor, const QColor& textColor,
                                   const QColor& backgroundColor, int tokenNumber,
                                   const QString& toolTip, bool bold) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    PillColorScheme m_colors;
    QString m_selectedCallsign; // upper case
    bool m_enabled = true;
};
