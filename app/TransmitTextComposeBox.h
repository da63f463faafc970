/*
 * Adapts the main window's transmit editor to the ComposeBox interface the frame queue uses. Each
 * method forwards straight to the TransmitTextEdit held by reference, so the editor must outlive
 * this object. The dirty flag is the editor's text-changed flag.
 */
#pragma once

#include "engine/ComposeBox.h"
#include "widgets/TransmitTextEdit.h"

// The main window's compose box, the transmit editor, as the frame queue sees
// it.
class TransmitTextComposeBox : public ComposeBox
{
public:
    explicit TransmitTextComposeBox(TransmitTextEdit& edit) : edit_{edit} {}

    QString text() const override { return edit_.toPlainText(); }
    int charsSent() const override { return edit_.charsSent(); }
    void setCharsSent(int n) override { edit_.setCharsSent(n); }
    bool isDirty() const override { return edit_.textChanged(); }
    void clearDirty() override { edit_.clearTextChanged(); }
    void setReadOnly(bool readOnly) override { edit_.setReadOnly(readOnly); }
    void replaceUnsentText(QString const& text, bool keepCursor) override
    {
        edit_.replaceUnsentText(text, keepCursor);
    }

private:
    TransmitTextEdit& edit_;
};
