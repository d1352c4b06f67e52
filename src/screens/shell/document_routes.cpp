/*
 * Free functions that create a document screen and push it over the shell holding `from`, so
 * callers need only these declarations.
 */
#include "screens/shell/document_routes.h"

#include "screens/documents/invoice_detail.h"
#include "screens/documents/invoice_editor.h"
#include "screens/documents/return_editor.h"
#include "data/settings.h"
#include "widgets/screen_stack.h"

QWidget *openDocumentDetail(QWidget *from, AppDb &db, ActiveStaffSession &session, qint64 invoiceId)
{
    QWidget *w = new InvoiceDetailScreen(db, session, invoiceId, AppSettings::instance());
    pushScreen(from, w);
    return w;
}

QWidget *openInvoiceEditor(QWidget *from, AppDb &db, ActiveStaffSession &session,
                           std::optional<qint64> invoiceId)
{
    // With an id the editor loads the stored document; without one it gets an empty optional
    // Invoice and starts a new one.
    QWidget *w = invoiceId ? new InvoiceEditorScreen(db, session, *invoiceId)
                           : new InvoiceEditorScreen(db, session, std::optional<Invoice>());
    pushScreen(from, w);
    return w;
}

QFuture<bool> openReturnEditor(QWidget *from, AppDb &db, ActiveStaffSession &session, const Invoice &doc)
{
    auto *screen = new ReturnEditorScreen(db, session, AppSettings::instance(), doc);
    // The future is taken before the push, while the screen is certainly still alive.
    QFuture<bool> answer = screen->result();
    pushScreen(from, screen);
    return answer;
}
