// typing: typing into an edit as a user does.
#pragma once

#include <QString>
#include <QtTest>

// Replaces an edit's text as a user does: focus, select all, then type (or delete for nothing).
template <typename Edit>
void TypeInto(Edit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(edit, text);
    }
}
