#pragma once

#include "text/l10n.h"
#include "modal_helpers.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace testsupport {

// Checks the open confirmation asking whether to cancel something, in `language`: its answers
// read the texts of `keepKey` (the default, also for Enter) and `cancelKey`, and neither
// borrows the words of a deletion or of leaving a dialog. Then dismisses it with Escape, which
// must answer "keep"; the caller checks that nothing changed.
inline void expectKeepOrCancelAndEscape(const QString &language, const char *keepKey, const char *cancelKey)
{
    auto *box = qobject_cast<QMessageBox *>(waitForWindow("confirmDialog"));
    ASSERT_NE(box, nullptr);
    auto *keep = box->findChild<QPushButton *>("confirmNo");
    auto *cancel = box->findChild<QPushButton *>("confirmYes");
    ASSERT_TRUE(keep && cancel);
    EXPECT_EQ(keep->text(), L10n::lookup(language, keepKey));
    EXPECT_EQ(cancel->text(), L10n::lookup(language, cancelKey));
    for (const char *key : {"cancel", "delete"}) {
        EXPECT_NE(keep->text(), L10n::lookup(language, key));
        EXPECT_NE(cancel->text(), L10n::lookup(language, key));
    }
    EXPECT_NE(keep->text(), cancel->text());
    EXPECT_EQ(box->defaultButton(), keep);
    // Once the box has the keyboard, as it does for a user.
    box->activateWindow();
    waitFor([&] { return QApplication::activeWindow() == box; }, 2000);
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(windowGone("confirmDialog"));
    QTest::qWait(30);
}

} // namespace testsupport
