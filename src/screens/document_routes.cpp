#include "screens/document_routes.h"

#include "l10n.h"
#include "screens/home_shell.h"
#include "screens/invoice_detail.h"
#include "screens/return_editor.h"
#include "settings.h"
#include "widgets/screen_header.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// A screen of this build that is not there yet: its title and a back button.
QWidget *standIn(const QString &name, const QString &title, const QString &text)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->addWidget(new ScreenHeader(title, page, name));
    auto *label = new QLabel(text, page);
    label->setObjectName(name + QStringLiteral("Text"));
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch();
    return page;
}

} // namespace

QWidget *openDocumentDetail(QWidget *from, AppDb &db, ActiveStaffSession &session, qint64 invoiceId)
{
    QWidget *w = new InvoiceDetailScreen(db, session, invoiceId, AppSettings::instance());
    HomeShell::pushScreen(from, w);
    return w;
}

QWidget *openInvoiceEditor(QWidget *from, AppDb &, ActiveStaffSession &, std::optional<qint64> invoiceId)
{
    QWidget *w = standIn(QStringLiteral("editorStandIn"), L10n::t(QStringLiteral("navInvoices")),
                         invoiceId ? QStringLiteral("#%1").arg(*invoiceId) : QString());
    HomeShell::pushScreen(from, w);
    return w;
}

QFuture<bool> openReturnEditor(QWidget *from, AppDb &db, ActiveStaffSession &session, const Invoice &doc)
{
    auto *screen = new ReturnEditorScreen(db, session, AppSettings::instance(), doc);
    QFuture<bool> answer = screen->result();
    HomeShell::pushScreen(from, screen);
    return answer;
}
