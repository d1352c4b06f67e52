#pragma once

#include "data/models.h"

#include <QFuture>
#include <optional>

class AppDb;
class ActiveStaffSession;
class QWidget;

// How screens open the document screens without depending on them: after a sale the register
// opens the new document's detail screen, the document list opens the editor for a new
// document, the detail screen the editor and the return editor, the customer page a document.
// Each pushes its screen over the shell that holds `from` and returns that screen, so callers
// can reload when it is destroyed (closed).

// The detail screen of a stored document.
QWidget *openDocumentDetail(QWidget *from, AppDb &db, ActiveStaffSession &session, qint64 invoiceId);

// The invoice editor: a new document without an id, else the stored document of that id.
QWidget *openInvoiceEditor(QWidget *from, AppDb &db, ActiveStaffSession &session,
                           std::optional<qint64> invoiceId = std::nullopt);

// The return editor for a loaded document. Answers true once the screen closes when a return
// was written, false otherwise.
QFuture<bool> openReturnEditor(QWidget *from, AppDb &db, ActiveStaffSession &session, const Invoice &doc);
