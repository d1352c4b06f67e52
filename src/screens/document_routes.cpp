/*
 * Opens document screens by pushing a page onto the home shell through HomeShell::pushScreen and
 * returns it to the caller. The detail and return routes build a simple page with a header and one
 * wrapped text. The editor route builds an InvoiceEditorScreen, either for an existing id or
 * empty.
 */
#include "screens/document_routes.h"

#include "l10n.h"
#include "screens/home_shell.h"
#include "screens/invoice_editor.h"
#include "widgets/screen_header.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPromise>
#include <QVBoxLayout>
#include <memory>

namespace {

// A screen of this build that is not there yet: its title and a back button.
QWidget *standIn(const QString &name, const QString &title, const QString &text)
{
    // The page is created without a parent; pushScreen receives it, and every child widget below
    // hangs off the page.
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

QWidget *openDocumentDetail(QWidget *from, AppDb &, ActiveStaffSession &, qint64 invoiceId)
{
    // The page's title is the localized invoices label, and its only text is the id after a hash
    // sign. For id 42 the text is "#42".
    QWidget *w = standIn(QStringLiteral("documentStandIn"), L10n::t(QStringLiteral("navInvoices")),
                         QStringLiteral("#%1").arg(invoiceId));
    HomeShell::pushScreen(from, w);
    return w;
}

QWidget *openInvoiceEditor(QWidget *from, AppDb &db, ActiveStaffSession &session,
                           std::optional<qint64> invoiceId)
{
    // Having an id selects the constructor that loads that invoice. Without one, an empty
    // std::optional<Invoice> selects the constructor for a new document.
    QWidget *w = invoiceId ? new InvoiceEditorScreen(db, session, *invoiceId)
                           : new InvoiceEditorScreen(db, session, std::optional<Invoice>());
    HomeShell::pushScreen(from, w);
    return w;
}

QFuture<bool> openReturnEditor(QWidget *from, AppDb &, ActiveStaffSession &, const Invoice &doc)
{
    QWidget *w = standIn(QStringLiteral("returnStandIn"), L10n::t(QStringLiteral("navInvoices")), doc.number);
    // The promise is shared with the lambda below, so it outlives this function and is kept until
    // the page is destroyed.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // qApp is the connection context, so the slot still runs as the page dies. In the code shown
    // the future only ever resolves to false.
    QObject::connect(w, &QObject::destroyed, qApp, [promise] {
        promise->addResult(false);
        promise->finish();
    });
    HomeShell::pushScreen(from, w);
    return promise->future();
}
