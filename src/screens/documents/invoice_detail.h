#pragma once

#include "data/models.h"
#include "widgets/screen_base.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ScreenHeader;

// One stored document (an invoice, a receipt or a return) with every action on it: edit,
// return, delete, share or print the PDF, print the receipt (with the drawer pulse and, in
// restaurant mode, the kitchen ticket), the payment QR code, the e-invoice and the Mushak 6.3
// export. Pushed over the shell with the document's id. The buttons follow the saved settings
// as they are when the document is drawn.
class InvoiceDetailScreen : public ScreenBase
{
    Q_OBJECT
public:
    InvoiceDetailScreen(AppDb &db, ActiveStaffSession &session, qint64 invoiceId, AppSettings &settings,
                        QWidget *parent = nullptr);

    qint64 invoiceId() const { return _id; }
    const std::optional<Invoice> &document() const { return _doc; }
    const std::optional<Customer> &customer() const { return _customer; }
    const QList<Invoice> &returns() const { return _returns; }
    // How many reads have been shown since the screen was built.
    int loadCount() const { return _loads; }

    // A loaded invoice (not a receipt or a return) for a customer on file who is not the
    // walk-in customer and has a name and an address.
    bool canExportEInvoice() const;

    // Reads the document, its customer and its returns, then shows them; while a document is
    // shown, it stays until the new read replaces it.
    void load();

    // The actions, as their buttons run them.
    void edit();
    void startReturn();
    void deleteDocument();
    void sharePdf();
    void print();
    void printReceipt();
    void showPaymentQr();
    void exportEInvoice();
    void exportMushak();

    // loaded(): a read has been shown (or found no document).

private:
    void showDocument();
    void showMissing();
    void showLoadError(const QString &text);
    void rebuildInfo();
    void updateActions();
    void loadLinePhotos();
    void loadNextPhoto(QList<qint64> ids, quint64 generation);
    // Offers `bytes` in the save dialog under `fileName` and writes them whole; `done` hears
    // whether a file was written. A failed write says why.
    void offerFile(const QString &titleKey, const QString &fileName, const QString &extension,
                   const QByteArray &bytes, std::function<void(bool)> done);
    void toast(const QString &text);

    qint64 _id;

    std::optional<Invoice> _doc;
    std::optional<Customer> _customer;
    QList<Invoice> _returns;
    QHash<qint64, QString> _photoTexts;
    QHash<qint64, QPixmap> _photos;
    QMultiHash<qint64, QLabel *> _photoLabels;
    quint64 _generation = 0;
    int _loads = 0;

    // The runs that ignore a second press while they are busy (a deletion: busy()).
    bool _sharing = false;
    bool _exportingMushak = false;
    bool _exportingEInvoice = false;

    ScreenHeader *_header;
    QToolButton *_editButton;
    QToolButton *_returnButton;
    QToolButton *_deleteButton;
    QStackedWidget *_stack;
    QWidget *_loadingPage;
    QWidget *_loadingBar;
    QLabel *_loadError;
    QScrollArea *_scroll;
    QWidget *_info = nullptr;
    QVBoxLayout *_column;
    QPushButton *_shareButton;
    QPushButton *_printButton;
    QPushButton *_receiptButton;
    QPushButton *_qrButton;
    QPushButton *_eInvoiceButton;
    QPushButton *_mushakButton;
};
