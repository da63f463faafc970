#pragma once

#include <QString>

// What the frame queue reads and changes of the compose box: its text, the
// count of leading characters already sent, the flag that the text changed
// since the unsent part was last framed, and the unsent part itself. The main
// window implements it over its transmit editor.
class ComposeBox
{
public:
    virtual ~ComposeBox() = default;

    // The compose text as it will be sent (upper case).
    virtual QString text() const = 0;
    virtual int charsSent() const = 0;
    virtual void setCharsSent(int n) = 0;
    // Whether the text changed since clearDirty.
    virtual bool isDirty() const = 0;
    virtual void clearDirty() = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    // Replaces everything after the sent part; with keepCursor the cursor keeps
    // its distance from the end.
    virtual void replaceUnsentText(QString const& text, bool keepCursor) = 0;
};
