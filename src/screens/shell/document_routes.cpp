#include "screens/shell/document_routes.h"

#include "screens/shell/home_shell.h"
#include "screens/documents/invoice_detail.h"
#include "screens/documents/invoice_editor.h"
#include "screens/documents/return_editor.h"
#include "settings.h"

QWidget *openDocumentDetail(QWidget *from, AppDb &db, ActiveStaffSession &session, qint64 invoiceId)
{
    QWidget *w = new InvoiceDetailScreen(db, session, invoiceId, AppSettings::instance());
    HomeShell::pushScreen(from, w);
    return w;
}

QWidget *openInvoiceEditor(QWidget *from, AppDb &db, ActiveStaffSession &session,
                           std::optional<qint64> invoiceId)
{
    QWidget *w = invoiceId ? new InvoiceEditorScreen(db, session, *invoiceId)
                           : new InvoiceEditorScreen(db, session, std::optional<Invoice>());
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
